/*
 * Turns the JSON of one template or scene into a flat Prefab and checks it completely. Load parses
 * the document first: parseNode appends nodes depth first, placeTemplate copies in the tree of an
 * already loaded template, and overrides then change the copy. Field values are only queued in
 * pending_ on the way. checkFields reads them at the end, once the whole tree is known, and
 * thereby fills the reference and template tables that instances use later. Scope 0 is the file
 * being loaded; the scopes of placed templates follow it.
 */
#include "platform/PrefabLoader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/Component.h"
#include "platform/DataFile.h"
#include "platform/TypeRegistry.h"

namespace cc {

using nlohmann::json;

namespace {

// These lists only feed the spelling hints. Which keys are accepted is decided by the branches in
// the parsing methods, so a new key has to be added in both places.
const std::vector<std::string> kNodeKeys{"name",     "tag",      "active", "keepAlive",
                                         "position", "rotation", "scale",  "components",
                                         "children", "id",       "comment"};
const std::vector<std::string> kPlacementKeys{"template",  "name",     "tag",       "active",
                                              "keepAlive", "position", "rotation",  "scale",
                                              "children",  "id",       "overrides", "comment"};
const std::vector<std::string> kOverrideKeys{"path",       "name",     "tag",      "active",
                                             "keepAlive",  "position", "rotation", "scale",
                                             "components", "comment"};
const std::vector<std::string> kSceneKeys{"scene", "objects", "comment"};

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Prefers the registered name. Otherwise the C++ name is demangled and cut after its last "::", so
// that "cc::Thing" is shown as "Thing".
std::string typeLabel(std::type_index t) {
    if (const TypeInfo* info = TypeRegistry::instance().find(t)) return info->name;
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    // The demangler allocates its result with malloc, so it has to be freed here; freeing null
    // after a failure is allowed.
    std::free(d);
    auto colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

float number(const json& v) {
    if (!v.is_number()) throw DataError("expected a number");
    return detail::toFloat(v);
}

std::string count(size_t n) {
    return std::to_string(n);
}

}  // namespace

// Answers codecs while a file's fields are checked: references resolve against
// the file's own tree and are remembered; templates load through Resources.
class PrefabLoader::CheckContext : public LoadContext {
  public:
    explicit CheckContext(PrefabLoader& l) : l_(l) {}
    GameObject* refObject(const std::string& ref) override {
        // Called for its effects: it throws on a broken reference and otherwise remembers the
        // node. There is no live object yet, hence the null result.
        l_.resolve(ref);
        return nullptr;
    }
    Component* refComponent(const std::string& ref, bool (*match)(const Component&),
                            std::type_index type) override {
        int node = l_.resolve(ref);
        for (auto& c : l_.p_->nodes_[static_cast<size_t>(node)].components) {
            // The node has only component types so far, so the match is tried on a scratch
            // component of each type, in the order in which an instance will be searched.
            Component& s = l_.scratch(c.type);
            if (match(s)) return &s;
        }
        throw DataError("no " + typeLabel(type) + " component on " +
                        inQuotes(l_.displayPath(node, l_.p_->scopes_[0].root)));
    }
    std::shared_ptr<const Prefab> templateAt(const std::string& path) override {
        auto t = l_.templates_(path);
        // Recorded under the path as written, because instances look it up by the same text and do
        // no loading of their own.
        l_.p_->templates_.emplace(path, t);
        return t;
    }

  private:
    PrefabLoader& l_;
};

PrefabLoader::PrefabLoader(const std::string& path, const std::string& file,
                           const TemplateSource& t)
    : p_(std::make_shared<Prefab>()), templates_(t) {
    p_->path_ = path;
    p_->file_ = file;
    // This first scope belongs to the file itself, and the rest of the loader addresses it as
    // index 0. Its root stays -1 for a scene; parseTemplate sets it for a template.
    p_->scopes_.push_back({-1, file, {}, {}, nullptr});
}

std::shared_ptr<const Prefab> PrefabLoader::Load(std::shared_ptr<const json> doc,
                                                 const std::string& path, const std::string& file,
                                                 const TemplateSource& templates) {
    PrefabLoader l(path, file, templates);
    // Nodes and fields keep raw pointers into the document, so the prefab has to share its
    // ownership.
    l.p_->docs_.push_back(doc);
    l.doc_ = doc.get();
    l.p_->scopes_[0].doc = doc.get();
    // Entered here too, so that placeTemplate does not store this document a second time.
    l.seenDocs_.insert(doc.get());
    if (!doc->is_object()) l.fail(*doc, "expected a template object or a scene object");
    // The presence of the key "scene" alone decides which kind of file this is.
    if (doc->contains("scene"))
        l.parseScene(*doc);
    else
        l.parseTemplate(*doc);
    // Must come after parsing: a reference may name an object written further down, or one that an
    // override renames.
    l.checkFields();
    return l.p_;
}

// Places are JSON pointers worked out only here, for a message: reading keeps none.
std::string PrefabLoader::pointer(const json& at) const {
    return PointerTo(*doc_, at);
}

[[noreturn]] void PrefabLoader::fail(const json& at, const std::string& reason) const {
    throw DataError(p_->file_, pointer(at), reason);
}

// For a key that may be missing from the object: there is no value to locate, so the pointer is
// the object's own with the escaped key appended.
[[noreturn]] void PrefabLoader::fail(const json& object, const std::string& key,
                                     const std::string& reason) const {
    throw DataError(p_->file_, pointer(object) + "/" + DataError::escape(key), reason);
}

DataError PrefabLoader::located(const DataError& e, const json& at) const {
    const std::string ptr = pointer(at);
    // An error without a file comes from a codec, and its pointer is relative to the value being
    // read. If the value is at "/scale" and the codec reports "/1", the result is "/scale/1".
    if (e.file().empty()) return DataError(p_->file_, ptr + e.pointer(), e.reason());
    // An error inside another file: say where this one uses it.
    return DataError(
        e.file(), e.pointer(),
        e.reason() + " (used by " + p_->file_ + (ptr.empty() ? "" : " at " + ptr) + ")");
}

// ---------------------------------------------------------------- documents

void PrefabLoader::parseScene(const json& doc) {
    p_->scene_ = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "scene") {
            if (!it->is_string()) fail(*it, "expected the scene's name");
            p_->name_ = it->get<std::string>();
        } else if (key == "objects") {
            if (!it->is_array()) fail(*it, "expected a list of objects");
            // Each object gets parent -1, so it is added to the roots in file order.
            for (const json& o : *it) parseNode(o, -1, false);
        } else if (key != "comment") {
            fail(*it, "unknown key " + inQuotes(key) + DidYouMean(key, kSceneKeys));
        }
    }
}

void PrefabLoader::parseTemplate(const json& doc) {
    parseNode(doc, -1, true);
    // The first node parsed is the root, even when the document is itself a placement of another
    // template. References need this number, so it is set before checkFields runs.
    p_->scopes_[0].root = 0;
    // Read only after parsing, since a "name" key may have replaced the default.
    p_->name_ = p_->nodes_[0].name;
}

int PrefabLoader::parseNode(const json& j, int parent, bool isRoot) {
    if (!j.is_object()) fail(j, "expected an object");
    // Depth counts from 0 at a root, so the deepest allowed object is at kObjectDepth - 1. The
    // limit also bounds the recursion of this method.
    const int depth = parent < 0 ? 0 : depth_[static_cast<size_t>(parent)] + 1;
    if (depth >= limits::kObjectDepth)
        fail(j, "objects nested deeper than " + count(limits::kObjectDepth) + " levels");
    // A placement adds a whole tree at once, so it does its own count against the object limit.
    if (j.contains("template")) return placeTemplate(j, parent, depth);
    if (p_->nodes_.size() >= limits::kObjects)
        fail(j, "more than " + count(limits::kObjects) + " objects in one copy of this file");

    // The node is addressed by index from here on: parsing children appends to nodes_, which can
    // move its elements and would leave a reference dangling.
    int idx = static_cast<int>(p_->nodes_.size());
    p_->nodes_.emplace_back();
    // depth_ runs parallel to nodes_, so each append to one needs an append to the other.
    depth_.push_back(depth);
    p_->nodes_.back().parent = parent;
    p_->nodes_.back().source = &j;
    // The default name of a root is the last part of its path without an extension: "Pickups/Coin"
    // gives "Coin".
    p_->nodes_.back().name =
        isRoot ? std::filesystem::path(p_->path_).stem().string() : std::string("GameObject");
    if (parent >= 0)
        p_->nodes_[static_cast<size_t>(parent)].children.push_back(idx);
    else
        p_->roots_.push_back(idx);

    // nlohmann::json visits keys in sorted order, not in file order, so "children" is handled
    // before "name". No branch may count on another key having been read already.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (readCommon(idx, key, *it)) continue;
        if (key == "id") {
            readId(idx, *it);
        } else if (key == "components") {
            if (!it->is_array()) fail(*it, "expected a list of components");
            for (const json& c : *it) addComponent(idx, c);
        } else if (key == "children") {
            if (!it->is_array()) fail(*it, "expected a list of objects");
            for (const json& c : *it) parseNode(c, idx, false);
        } else if (key != "comment") {
            fail(*it, "unknown key " + inQuotes(key) + DidYouMean(key, kNodeKeys));
        }
    }
    return idx;
}

// Handles the keys that plain objects, placements and overrides have in common. It returns false
// for a key it does not know, which leaves the caller to try its own keys before reporting an
// error.
bool PrefabLoader::readCommon(int node, const std::string& key, const json& v) {
    Prefab::Node& n = p_->nodes_[static_cast<size_t>(node)];
    PlainLoadContext plain;
    try {
        if (key == "name") {
            if (!v.is_string()) throw DataError("expected a string");
            n.name = v.get<std::string>();
        } else if (key == "tag") {
            if (!v.is_string()) throw DataError("expected a string");
            n.tag = v.get<std::string>();
        } else if (key == "active") {
            Codec<bool>::read(v, n.active, plain);
        } else if (key == "keepAlive") {
            Codec<bool>::read(v, n.keepAlive, plain);
        } else if (key == "position") {
            // Transforms reach the physics: bounded to what a stage can hold.
            CheckRange(v, -limits::kCoordinate, limits::kCoordinate);
            Codec<Vec3>::read(v, n.position, plain);
        } else if (key == "rotation") {
            CheckRange(v, -limits::kDegrees, limits::kDegrees);
            // A single number is a turn about z, so 90 is stored as {0, 0, 90}.
            if (v.is_number())
                n.euler = {0, 0, number(v)};
            else if (v.is_array() && v.size() == 3)
                Codec<Vec3>::read(v, n.euler, plain);
            else
                throw DataError("expected degrees about z, or [x, y, z] degrees");
        } else if (key == "scale") {
            CheckRange(v, -limits::kScale, limits::kScale);
            // One number scales all three axes, so 2 becomes {2, 2, 2}; a pair leaves z at 1, so
            // [2, 3] becomes {2, 3, 1}. Negative values within the limit are accepted.
            if (v.is_number())
                n.scale = {number(v), number(v), number(v)};
            else if (v.is_array() && v.size() == 2)
                n.scale = {number(v[0]), number(v[1]), 1};
            else if (v.is_array() && v.size() == 3)
                Codec<Vec3>::read(v, n.scale, plain);
            else
                throw DataError("expected a scale: a number, [x, y] or [x, y, z]");
        } else {
            return false;
        }
    } catch (const DataError& e) {
        // The errors thrown above carry no place; this adds the file and the pointer of the value.
        throw located(e, v);
    }
    return true;
}

void PrefabLoader::readId(int node, const json& v) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) fail(v, "expected an id string");
    const std::string& id = v.get_ref<const std::string&>();
    // Ids are collected per file: those of a placed template stay in its own scopes, so only a
    // repetition within this file is refused.
    if (!p_->scopes_[0].ids.emplace(id, node).second)
        fail(v, "the id " + inQuotes(id) + " is used twice");
}

void PrefabLoader::addComponent(int node, const json& c) {
    if (!c.is_object()) fail(c, R"(expected a component {"type": "Name", ...})");
    auto typeIt = c.find("type");
    // Reported through the overload that takes a key, since "type" may not be there to point at.
    if (typeIt == c.end() || !typeIt->is_string())
        fail(c, "type", "a component needs its \"type\"");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type)
        fail(*typeIt, "unknown component type " + inQuotes(typeName) +
                          DidYouMean(typeName, TypeRegistry::instance().names()));
    Prefab::ComponentSpec spec;
    spec.type = type;
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "comment") continue;
        if (key == "enabled") {
            if (!it->is_boolean()) fail(*it, "expected true or false");
            spec.enabled = it->get<bool>();
            continue;
        }
        const FieldInfo* f = type->field(key);
        if (!f) {
            std::vector<std::string> names;
            for (auto& fi : type->fields) names.push_back(fi.name);
            // When no field name is close enough for a suggestion, the message lists all fields of
            // the type instead.
            std::string hint = DidYouMean(key, names);
            if (hint.empty()) {
                std::string all;
                for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
                hint = names.empty() ? " (it has no fields)" : " (fields: " + all + ")";
            }
            fail(*it, "unknown field " + inQuotes(key) + " of " + typeName + hint);
        }
        // Scope 0 because the value is written in this file, so its references resolve here.
        spec.fields.push_back({f, &*it, 0});
        // The value is not read yet, as the objects it refers to may still be unparsed.
        pending_.push_back({type, f, &*it});
    }
    p_->nodes_[static_cast<size_t>(node)].components.push_back(std::move(spec));
}

// ---------------------------------------------------------------- nested templates

int PrefabLoader::placeTemplate(const json& j, int parent, int depth) {
    // parseNode has seen the key, which the const operator[] needs: it must not be used for a
    // missing one.
    const json& t = j["template"];
    if (!t.is_string()) fail(t, R"(expected a template path such as "Pickups/Coin")");
    std::shared_ptr<const Prefab> nested;
    try {
        nested = templates_(t.get<std::string>());
    } catch (const DataError& e) {
        // A failure inside the nested file keeps its own place and gains a note on where this file
        // uses it.
        throw located(e, t);
    }
    if (nested->isScene()) fail(t, inQuotes(nested->path()) + " is a scene, not a template");
    // Templates placing others ten times each multiply: refuse before copying.
    if (p_->nodes_.size() + nested->nodes_.size() > limits::kObjects)
        fail(t, "placing " + inQuotes(nested->path()) + " (" + count(nested->nodes_.size()) +
                    " objects) makes more than " + count(limits::kObjects) +
                    " objects in one copy of this file");

    // Copy the nested tree in, renumbered; its references stay bound to its own scopes.
    const int base = static_cast<int>(p_->nodes_.size());
    const int scopeBase = static_cast<int>(p_->scopes_.size());
    // Copied by value, because the nested prefab is shared and must stay as it is.
    for (Prefab::Scope s : nested->scopes_) {
        s.root += base;
        for (auto& [k, v] : s.ids) v += base;
        for (auto& [k, v] : s.refs) v += base;
        p_->scopes_.push_back(std::move(s));
    }
    for (Prefab::Node n : nested->nodes_) {
        // Nested nodes list parents first, so the depth of the renumbered parent has already been
        // pushed.
        const int d = n.parent < 0 ? depth : depth_[static_cast<size_t>(n.parent + base)] + 1;
        if (d >= limits::kObjectDepth)
            fail(t, "placing " + inQuotes(nested->path()) + " here nests objects deeper than " +
                        count(limits::kObjectDepth) + " levels");
        depth_.push_back(d);
        // The nested root hangs below the object that holds the placement, or becomes a root here;
        // the others keep their parents, renumbered.
        n.parent = n.parent < 0 ? parent : n.parent + base;
        n.scope += scopeBase;
        for (int& c : n.children) c += base;
        // Each field moves along with its scope, so a nested reference is still looked up in the
        // names of the file that wrote it.
        for (auto& comp : n.components)
            for (auto& f : comp.fields) f.scope += scopeBase;
        p_->nodes_.push_back(std::move(n));
    }
    // The placed root is written here.
    p_->nodes_[static_cast<size_t>(base)].source = &j;
    // Only the node's own place changes to this file. The fields of its components keep their
    // nested scopes.
    p_->nodes_[static_cast<size_t>(base)].scope = 0;
    if (parent >= 0)
        p_->nodes_[static_cast<size_t>(parent)].children.push_back(base);
    else
        p_->roots_.push_back(base);
    // Instances look templates up in the outer prefab alone, so the nested entries are merged in.
    // Paths already present are kept.
    p_->templates_.insert(nested->templates_.begin(), nested->templates_.end());
    for (const auto& d : nested->docs_)
        if (seenDocs_.insert(d.get()).second) p_->docs_.push_back(d);

    // Runs after the copy, so the name, transform and flags given here replace those of the
    // template's root.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "template" || key == "comment" || readCommon(base, key, *it)) continue;
        if (key == "id") {
            readId(base, *it);
        } else if (key == "children") {
            if (!it->is_array()) fail(*it, "expected a list of objects");
            // Objects added here come after the template's own children.
            for (const json& c : *it) parseNode(c, base, false);
        } else if (key == "overrides") {
            if (!it->is_array()) fail(*it, "expected a list of overrides");
            // Applied in list order on the copied nodes: once an override renames an object, later
            // paths must use the new name.
            for (const json& o : *it) applyOverride(base, o, *nested);
        } else if (key == "components") {
            fail(*it,
                 "a placed template takes no \"components\"; change its fields with \"overrides\"");
        } else {
            fail(*it, "unknown key " + inQuotes(key) + DidYouMean(key, kPlacementKeys));
        }
    }
    return base;
}

void PrefabLoader::applyOverride(int base, const json& o, const Prefab& nested) {
    if (!o.is_object()) fail(o, R"(expected an override {"path": "Child", ...})");
    // Without a path, or with an empty one, the override changes the placed root itself.
    int target = base;
    if (auto it = o.find("path"); it != o.end()) {
        if (!it->is_string()) fail(*it, "expected a path of names inside the template");
        std::string missing;
        target = walk(base, it->get<std::string>(), missing);
        if (target < 0) {
            const std::string& path = it->get_ref<const std::string&>();
            // walk reports the path up to the first name it could not find. If that is the whole
            // path, repeating it would add nothing.
            fail(*it, "template " + inQuotes(nested.path()) + " has no object " + inQuotes(path) +
                          (missing == path ? "" : " (no " + inQuotes(missing) + ")"));
        }
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& key = it.key();
        if (key == "path" || key == "comment" || readCommon(target, key, *it)) continue;
        if (key == "components") {
            if (!it->is_array()) fail(*it, "expected a list of components");
            for (const json& c : *it) patchComponent(target, c, nested);
        } else {
            fail(*it, "unknown key " + inQuotes(key) + DidYouMean(key, kOverrideKeys));
        }
    }
}

// Changes a component the template already has; it cannot add one. Only the fields named here are
// touched.
void PrefabLoader::patchComponent(int node, const json& c, const Prefab& nested) {
    if (!c.is_object()) fail(c, R"(expected {"type": "Name", "field": value, ...})");
    auto typeIt = c.find("type");
    if (typeIt == c.end() || !typeIt->is_string())
        fail(c, "type", "an override names the component's \"type\"");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    int index = 0;
    if (auto it = c.find("index"); it != c.end()) {
        // The range is checked on the 64-bit value, because a number too large for int would be
        // altered by the conversion below.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
            it->get<std::int64_t>() > std::numeric_limits<int>::max())
            fail(*it, "expected a component index 0, 1, ...");
        index = it->get<int>();
    }
    Prefab::ComponentSpec* spec = nullptr;
    // Counts components of this type only, since seen++ runs just when the name matches. Among
    // Box, Coin, Coin, index 1 of "Coin" is the last one.
    int seen = 0;
    for (auto& comp : p_->nodes_[static_cast<size_t>(node)].components)
        if (comp.type->name == typeName && seen++ == index) {
            spec = &comp;
            break;
        }
    if (!spec)
        fail(*typeIt, "template " + inQuotes(nested.path()) + " has no " +
                          (index ? "component #" + std::to_string(index) + " of type " : "") +
                          inQuotes(typeName) + " on " +
                          inQuotes(p_->nodes_[static_cast<size_t>(node)].name));
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "index" || key == "comment") continue;
        if (key == "enabled") {
            if (!it->is_boolean()) fail(*it, "expected true or false");
            spec->enabled = it->get<bool>();
            continue;
        }
        const FieldInfo* f = spec->type->field(key);
        if (!f) {
            std::vector<std::string> names;
            for (auto& fi : spec->type->fields) names.push_back(fi.name);
            fail(*it,
                 "unknown field " + inQuotes(key) + " of " + typeName + DidYouMean(key, names));
        }
        // Drops the template's value, or one from an earlier override, so that a field keeps a
        // single value. The new one gets scope 0, so its references are looked up in this file and
        // not in the template.
        std::erase_if(spec->fields, [&](const Prefab::Field& x) { return x.info == f; });
        spec->fields.push_back({f, &*it, 0});
        // Only the new value is queued; the template's own values were checked when the template
        // was loaded.
        pending_.push_back({spec->type, f, &*it});
    }
}

// ---------------------------------------------------------------- checks

void PrefabLoader::checkFields() {
    CheckContext ctx(*this);
    for (const Pending& f : pending_) {
        try {
            f.info->read(scratch(f.type), *f.value, ctx);
        } catch (const DataError& e) {
            throw located(e, *f.value);
        }
    }
    scratch_.clear();
}

// Creates one component per type on first use and shares it among all checks, so nothing may
// depend on the values it holds.
Component& PrefabLoader::scratch(const TypeInfo* type) {
    auto& s = scratch_[type];
    if (!s) s = type->create();
    return *s;
}

// Follows names separated by slashes down from a node, or from the root objects when from is -1.
// An empty path returns the start itself, and -1 means that a name was not found.
int PrefabLoader::walk(int from, const std::string& path, std::string& missing) const {
    int cur = from;
    if (path.empty()) return cur;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // For the last part slash is npos, which as a length takes the rest of the string.
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        const auto& kids = cur < 0 ? p_->roots_ : p_->nodes_[static_cast<size_t>(cur)].children;
        int next = -1;
        // Among siblings with the same name the first one is taken.
        for (int k : kids)
            if (p_->nodes_[static_cast<size_t>(k)].name == part) {
                next = k;
                break;
            }
        if (next < 0) {
            // Everything up to and including the failed name: for "A/B/C" with no B under A this
            // is "A/B".
            missing = path.substr(0, slash);
            return -1;
        }
        cur = next;
        if (slash == std::string::npos) return cur;
        start = slash + 1;
    }
}

int PrefabLoader::resolve(const std::string& ref) {
    Prefab::Scope& s = p_->scopes_[0];
    // The table is keyed by the full reference text, and instances later read the same table. Only
    // successful lookups are stored.
    if (auto it = s.refs.find(ref); it != s.refs.end()) return it->second;
    int node;
    // A leading "#" selects an id, so "#door" looks up "door"; other text is a path of names from
    // the root.
    if (!ref.empty() && ref[0] == '#') {
        auto it = s.ids.find(ref.substr(1));
        if (it == s.ids.end()) {
            std::vector<std::string> ids;
            for (auto& [k, v] : s.ids) ids.push_back(k);
            throw DataError("broken reference " + inQuotes(ref) + ": no object has the id " +
                            inQuotes(ref.substr(1)) + DidYouMean(ref.substr(1), ids));
        }
        node = it->second;
    } else {
        // In a template an empty reference means the root itself, but a scene has no single root
        // to return.
        if (ref.empty() && s.root < 0)
            throw DataError(
                "broken reference \"\": a scene reference starts with a root object's name");
        std::string missing;
        node = walk(s.root, ref, missing);
        if (node < 0)
            throw DataError("broken reference " + inQuotes(ref) + ": no object " +
                            inQuotes(missing) +
                            (s.root < 0 ? " in the scene" : " under the template's root"));
    }
    s.refs.emplace(ref, node);
    return node;
}

// Builds the path by climbing from the node and stops before from, so a Gem in a Lid under the
// root is shown as "Lid/Gem". With from at -1, as in a scene, the name of the root object is
// included.
std::string PrefabLoader::displayPath(int node, int from) const {
    std::string out;
    for (int n = node; n >= 0 && n != from; n = p_->nodes_[static_cast<size_t>(n)].parent)
        out = p_->nodes_[static_cast<size_t>(n)].name + (out.empty() ? "" : "/" + out);
    return out.empty() ? "(root)" : out;
}

}  // namespace cc
