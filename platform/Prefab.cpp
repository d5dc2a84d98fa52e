/*
 * Turns a loaded Prefab, a flat list of nodes with parents first, into live objects in a World.
 * Each Instantiate function runs the same stages: build creates the objects detached and then
 * reads their field values, checkPlacement multiplies the poses down the tree, and only then does
 * Attach join the roots to the world. Objects and nodes share one numbering, so a reference that
 * the loader resolved to a node index finds its object directly. A failure while building or
 * checking discards the detached roots before the exception leaves.
 */
#include "platform/Prefab.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/DataFile.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace cc {

// A scene can have several roots, and only the first is looked at; a scene with no objects gives
// an empty list.
std::vector<std::string> Prefab::rootComponentTypes() const {
    std::vector<std::string> out;
    if (roots_.empty()) return out;
    for (auto& c : nodes_[static_cast<size_t>(roots_.front())].components)
        out.push_back(c.type->name);
    return out;
}

// The value must lie inside the document of that same scope, which is why nodes and fields carry a
// scope number beside their JSON pointer. Without a document or a value the result is empty.
std::string Prefab::pointerOf(int scope, const nlohmann::json* value) const {
    const Scope& s = scopes_[static_cast<size_t>(scope)];
    return s.doc && value ? PointerTo(*s.doc, *value) : "";
}

void Codec<TemplateRef>::read(const nlohmann::json& j, TemplateRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = TemplateRef();
        return;
    }
    if (!j.is_string())
        throw DataError(R"(expected a template path such as "Pickups/Coin", or null)");
    // The path is looked up by the context: while a file is checked that loads the template, while
    // an instance is built it only finds what the check recorded.
    v = TemplateRef(ctx.templateAt(j.get<std::string>()));
}

nlohmann::json Codec<TemplateRef>::write(const TemplateRef& v) {
    return v ? nlohmann::json(v->path()) : nlohmann::json(nullptr);
}

namespace {

// Answers references while the fields of one new instance are set.
class InstanceContext : public LoadContext {
  public:
    // Both arguments are kept as references, so the object list must outlive the context and be
    // filled before the first lookup.
    InstanceContext(const Prefab& p, const std::vector<GameObject*>& objs) : p_(p), objs_(objs) {}
    // Set before each field is read: the same reference text can mean different objects in
    // different files, so it is looked up in the file that wrote the field.
    int scope = 0;

    GameObject* refObject(const std::string& ref) override {
        const auto& refs = p_.scopes()[static_cast<size_t>(scope)].refs;
        auto it = refs.find(ref);
        if (it == refs.end()) throw DataError("unresolved reference \"" + ref + "\"");
        // The stored number is a node index of the flattened tree, and objs_ has one object per
        // node in the same order.
        return objs_[static_cast<size_t>(it->second)];
    }
    Component* refComponent(const std::string& ref, bool (*match)(const Component&),
                            std::type_index) override {
        GameObject* o = refObject(ref);
        // With several matches the first one in component order wins.
        for (auto& c : o->components())
            if (match(*c)) return c.get();
        throw DataError("no matching component on \"" + ref + "\"");
    }
    std::shared_ptr<const Prefab> templateAt(const std::string& path) override {
        auto it = p_.templates().find(path);
        if (it == p_.templates().end()) throw DataError("unresolved template \"" + path + "\"");
        return it->second;
    }

  private:
    const Prefab& p_;
    const std::vector<GameObject*>& objs_;
};

struct Built {
    std::vector<GameObject*> objs;  // one per node
    std::vector<GameObject*> roots;
};

// Builds every node detached, then sets the fields.
Built build(World& world, const Prefab& p) {
    const auto& nodes = p.nodes();
    std::vector<GameObject*> objs(nodes.size(), nullptr);
    std::vector<GameObject*> roots;
    // Stays null while the objects are created, so an error there is reported against the prefab's
    // file as a whole, with no pointer.
    const Prefab::Field* current = nullptr;
    try {
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Prefab::Node& n = nodes[i];
            GameObject& o = world.CreateDetached(n.name);
            objs[i] = &o;
            // Parents come before their children in the list, so the parent's entry in objs is
            // already filled in.
            if (n.parent < 0)
                roots.push_back(&o);
            else
                o.SetParent(objs[static_cast<size_t>(n.parent)], false);
            if (n.tag != o.tag()) o.setTag(n.tag);
            if (!n.active) o.SetActive(false);
            if (n.keepAlive) o.setKeepAlive(true);
            o.setLocalPosition(n.position);
            o.setLocalEulerAngles(n.euler);
            o.setLocalScale(n.scale);
            for (const auto& spec : n.components) {
                Component& c = o.addComponent(spec.type->create());
                if (!spec.enabled) c.setEnabled(false);
            }
        }
        // Fields wait for this second pass because a reference may point to an object later in the
        // list, or to one of its components.
        InstanceContext ctx(p, objs);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto& comps = objs[i]->components();
            // Component k of the object is paired with spec k, so this relies on the components
            // standing in the order they were added above.
            for (size_t k = 0; k < nodes[i].components.size(); ++k)
                for (const auto& f : nodes[i].components[k].fields) {
                    // Recorded before the read, so that the handler below can name the field that
                    // failed.
                    current = &f;
                    ctx.scope = f.scope;
                    f.info->read(*comps[k], *f.value, ctx);
                }
        }
    } catch (const DataError& e) {
        for (GameObject* r : roots) world.DiscardDetached(*r);
        // A field copied from a nested template was written in another file, so both the file name
        // and the pointer come from the field's scope.
        const std::string& file =
            current ? p.scopes()[static_cast<size_t>(current->scope)].file : p.file();
        throw e.in(file, current ? p.pointerOf(current->scope, current->value) : "");
    } catch (...) {
        // Other exceptions, such as one thrown by a component's creation, need the same cleanup
        // but pass on unchanged.
        for (GameObject* r : roots) world.DiscardDetached(*r);
        throw;
    }
    return {std::move(objs), std::move(roots)};
}

std::string shown(float x, float y) {
    std::ostringstream s;
    s << "(" << x << ", " << y << ")";
    return s.str();
}

// The world pose each new object will have under `parent`, before anything is attached: the
// physics cannot simulate positions and scales beyond the limits, and a tree multiplies them (a
// scale of 1e20 above a position of 1e20). Refusing leaves nothing behind.
void checkPlacement(World& world, const Prefab& p, const Built& b, const GameObject* parent) {
    const auto& nodes = p.nodes();
    // Without a parent the roots start from a default Affine2.
    const Affine2 top = parent ? parent->worldMatrix() : Affine2{};
    std::vector<Affine2> pose(nodes.size());
    auto within = [](float v, double bound) { return std::fabs(v) <= bound; };  // NaN: false
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& o = *b.objs[i];
        // Only x, y, the turn about z and the x and y scales enter the pose; z is not checked
        // here.
        const Affine2 local = Affine2::trs(o.localPosition().xy(), o.localEulerAngles().z,
                                           {o.localScale().x, o.localScale().y});
        const int up = nodes[i].parent;
        // The parent's pose is already computed, as parents come first. Below an unrotated parent
        // at x = 100 with scale 10, a child at x = 5 lands at 150.
        pose[i] = (up < 0 ? top : pose[static_cast<size_t>(up)]) * local;
        const Affine2& m = pose[i];
        std::string why;
        if (!within(m.tx, limits::kWorldCoordinate) || !within(m.ty, limits::kWorldCoordinate))
            why = "would be placed at " + shown(m.tx, m.ty) + ", beyond " +
                  detail::shown(limits::kWorldCoordinate) +
                  " units from the origin (positions multiply by the scales above them)";
        else if (!within(std::hypot(m.a, m.b), limits::kScale) ||
                 !within(std::hypot(m.c, m.d), limits::kScale))
            why = "would have a world scale of " +
                  shown(std::hypot(m.a, m.b), std::hypot(m.c, m.d)) + ", beyond " +
                  detail::shown(limits::kScale) + " (scales multiply down the tree)";
        if (why.empty()) continue;
        // The message below reads only the prefab, so the objects can be discarded before it is
        // put together.
        for (GameObject* r : b.roots) world.DiscardDetached(*r);
        const Prefab::Node& n = nodes[i];
        const auto& scope = p.scopes()[static_cast<size_t>(n.scope)];
        // An object of a placed template: say where it was placed too.
        if (scope.root >= 0) {
            // The loader gives a placed root the scope of the file that places it, so a scope
            // different from the node's own means that this file was placed by another.
            const Prefab::Node& placed = nodes[static_cast<size_t>(scope.root)];
            if (placed.scope != n.scope)
                why += " (placed by " + p.scopes()[static_cast<size_t>(placed.scope)].file +
                       " at " + p.pointerOf(placed.scope, placed.source) + ")";
        }
        throw DataError(scope.file, p.pointerOf(n.scope, n.source),
                        "the object \"" + n.name + "\" " + why);
    }
}

// Runs before build, so a refusal has nothing to undo. A scene is reported as a data error, a
// parent from another world as a mistake of the caller.
const Prefab& requireTemplate(const Prefab& p, GameObject* parent, World& world) {
    if (p.isScene())
        throw DataError(p.file(), "", "is a scene, not a template (load it with LoadScene)");
    if (parent && &parent->world() != &world)
        throw std::logic_error("Instantiate: the parent belongs to another world");
    return p;
}

}  // namespace

GameObject& Instantiate(World& world, const Prefab& prefab, GameObject* parent) {
    requireTemplate(prefab, parent, world);
    Built b = build(world, prefab);
    checkPlacement(world, prefab, b, parent);
    // A template is parsed from a single top object, so it has exactly one root.
    GameObject& root = *b.roots.front();
    world.Attach(root, parent);
    return root;
}

GameObject& Instantiate(World& world, const Prefab& prefab, Vec3 position, float rotation,
                        GameObject* parent) {
    requireTemplate(prefab, parent, world);
    Built b = build(world, prefab);
    GameObject& root = *b.roots.front();
    // The same arithmetic as GameObject::setPosition / setRotation, done before the
    // root joins its parent so that Awake already sees the final pose.
    Vec3 local = position;
    // Only the z angle is replaced below; the x and y angles stay as authored.
    Vec3 euler = root.localEulerAngles();
    if (parent) {
        // Undoes the parent's pose: under an unrotated parent at x = 10 with scale 2, world x = 14
        // becomes local x = 2.
        Vec2 xy = parent->worldMatrix().inverse().point(position.xy());
        float z = position.z;
        // Depth adds up along the chain without scaling: for world z = 5 below parents at z = 1
        // and z = 2, the local z is 2.
        for (GameObject* o = parent; o; o = o->parent()) z -= o->localPosition().z;
        local = {xy.x, xy.y, z};
        // A negative determinant means the parent mirrors its children, which reverses the sense
        // of turning. For a world rotation of 30 under a parent at 10 the local angle is 20, or
        // -20 when mirrored.
        float mirror = parent->worldMatrix().det() < 0 ? -1.f : 1.f;
        euler.z = mirror * (rotation - parent->rotation());
    } else {
        euler.z = rotation;
    }
    root.setLocalPosition(local);
    root.setLocalEulerAngles(euler);
    // Has to follow the two setters, because the check reads the pose from the built objects and
    // not from the nodes.
    checkPlacement(world, prefab, b, parent);
    world.Attach(root, parent);
    return root;
}

std::vector<GameObject*> InstantiateScene(World& world, const Prefab& scene) {
    Built b = build(world, scene);
    checkPlacement(world, scene, b, nullptr);
    // Every root has been checked by now, so a badly placed object late in the file stops the
    // scene before its first root is attached.
    for (GameObject* r : b.roots) world.Attach(*r, nullptr);
    return b.roots;
}

}  // namespace cc
