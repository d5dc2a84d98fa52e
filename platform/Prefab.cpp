#include "platform/Prefab.h"

#include <stdexcept>

#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace cc {

std::vector<std::string> Prefab::rootComponentTypes() const {
    std::vector<std::string> out;
    if (roots_.empty()) return out;
    for (auto& c : nodes_[static_cast<size_t>(roots_.front())].components)
        out.push_back(c.type->name);
    return out;
}

void Codec<TemplateRef>::read(const nlohmann::json& j, TemplateRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = TemplateRef();
        return;
    }
    if (!j.is_string())
        throw DataError(R"(expected a template path such as "Pickups/Coin", or null)");
    v = TemplateRef(ctx.templateAt(j.get<std::string>()));
}

nlohmann::json Codec<TemplateRef>::write(const TemplateRef& v) {
    return v ? nlohmann::json(v->path()) : nlohmann::json(nullptr);
}

namespace {

// Answers references while the fields of one new instance are set.
class InstanceContext : public LoadContext {
  public:
    InstanceContext(const Prefab& p, const std::vector<GameObject*>& objs) : p_(p), objs_(objs) {}
    int scope = 0;

    GameObject* refObject(const std::string& ref) override {
        const auto& refs = p_.scopes()[static_cast<size_t>(scope)].refs;
        auto it = refs.find(ref);
        if (it == refs.end()) throw DataError("unresolved reference \"" + ref + "\"");
        return objs_[static_cast<size_t>(it->second)];
    }
    Component* refComponent(const std::string& ref, bool (*match)(const Component&),
                            std::type_index) override {
        GameObject* o = refObject(ref);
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

// Builds every node detached, then sets the fields. Returns the roots.
std::vector<GameObject*> build(World& world, const Prefab& p) {
    const auto& nodes = p.nodes();
    std::vector<GameObject*> objs(nodes.size(), nullptr);
    std::vector<GameObject*> roots;
    const Prefab::Field* current = nullptr;
    try {
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Prefab::Node& n = nodes[i];
            GameObject& o = world.CreateDetached(n.name);
            objs[i] = &o;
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
        InstanceContext ctx(p, objs);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto& comps = objs[i]->components();
            for (size_t k = 0; k < nodes[i].components.size(); ++k)
                for (const auto& f : nodes[i].components[k].fields) {
                    current = &f;
                    ctx.scope = f.scope;
                    f.info->read(*comps[k], *f.value, ctx);
                }
        }
    } catch (const DataError& e) {
        for (GameObject* r : roots) world.DiscardDetached(*r);
        const std::string& file =
            current ? p.scopes()[static_cast<size_t>(current->scope)].file : p.file();
        throw e.in(file, current ? current->where : "");
    } catch (...) {
        for (GameObject* r : roots) world.DiscardDetached(*r);
        throw;
    }
    return roots;
}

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
    GameObject& root = *build(world, prefab).front();
    world.Attach(root, parent);
    return root;
}

GameObject& Instantiate(World& world, const Prefab& prefab, Vec3 position, float rotation,
                        GameObject* parent) {
    requireTemplate(prefab, parent, world);
    GameObject& root = *build(world, prefab).front();
    // The same arithmetic as GameObject::setPosition / setRotation, done before the
    // root joins its parent so that Awake already sees the final pose.
    Vec3 local = position;
    Vec3 euler = root.localEulerAngles();
    if (parent) {
        Vec2 xy = parent->worldMatrix().inverse().point(position.xy());
        float z = position.z;
        for (GameObject* o = parent; o; o = o->parent()) z -= o->localPosition().z;
        local = {xy.x, xy.y, z};
        float mirror = parent->worldMatrix().det() < 0 ? -1.f : 1.f;
        euler.z = mirror * (rotation - parent->rotation());
    } else {
        euler.z = rotation;
    }
    root.setLocalPosition(local);
    root.setLocalEulerAngles(euler);
    world.Attach(root, parent);
    return root;
}

std::vector<GameObject*> InstantiateScene(World& world, const Prefab& scene) {
    std::vector<GameObject*> roots = build(world, scene);
    for (GameObject* r : roots) world.Attach(*r, nullptr);
    return roots;
}

}  // namespace cc
