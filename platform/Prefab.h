#pragma once
// Templates (prefabs) and scenes: a parsed, checked, immutable tree of objects
// that can be instantiated any number of times. Load one through Resources
// (platform/Resources.h); the file format is in docs/DATA_FORMAT.md.
//
//   auto coin = resources.LoadPrefab("Pickups/Coin");
//   GameObject& c = Instantiate(world, *coin, {0, 4, 0}, 0.f, chunk);
//
// Instantiating builds the whole tree detached and silent, sets every field,
// resolves references and only then attaches it (Awake / OnEnable parent first),
// so a failure leaves nothing behind.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace cc {

struct FieldInfo;
struct TypeInfo;
class World;

class Prefab {
  public:
    // One field value as authored, checked at load.
    struct Field {
        const FieldInfo* info = nullptr;
        const nlohmann::json* value = nullptr;  // inside one of the prefab's documents
        int scope = 0;                          // the file it is written in (its references)
    };
    struct ComponentSpec {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        std::vector<Field> fields;
    };
    struct Node {
        std::string name;
        std::string tag = "Untagged";
        bool active = true;
        bool keepAlive = false;
        Vec3 position{};
        Vec3 euler{};
        Vec3 scale{1, 1, 1};
        int parent = -1;  // -1: a root
        std::vector<int> children;
        std::vector<ComponentSpec> components;
        // Where the object is written (an object, or a placement of a template), for messages.
        const nlohmann::json* source = nullptr;
        int scope = 0;
    };
    // The names that references in one file see: the file's root node (-1 for a
    // scene, whose references start at its root objects) and its ids. Every
    // reference met while checking the file is kept here, resolved.
    struct Scope {
        int root = -1;
        std::string file;
        std::unordered_map<std::string, int> ids;
        std::unordered_map<std::string, int> refs;
        const nlohmann::json* doc = nullptr;  // the file's document (kept alive by the prefab)
    };
    // The JSON pointer of a value written in the file of scope `scope` (for messages).
    std::string pointerOf(int scope, const nlohmann::json* value) const;

    // Resource path ("Pickups/Coin"), or the file's path when loaded from a file.
    const std::string& path() const { return path_; }
    // The file as named in messages.
    const std::string& file() const { return file_; }
    // The root object's name (a template) or the scene's name.
    const std::string& name() const { return name_; }
    bool isScene() const { return scene_; }
    // Objects one instance makes (nested templates included); at most limits::kObjects.
    size_t objectCount() const { return nodes_.size(); }

    // Registered type names of the components on the (first) root, in order.
    std::vector<std::string> rootComponentTypes() const;

    // The flattened tree in creation order (a parent before its children).
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<int>& roots() const { return roots_; }
    const std::vector<Scope>& scopes() const { return scopes_; }
    // Every template this one refers to through a template field, by path.
    const std::unordered_map<std::string, std::shared_ptr<const Prefab>>& templates() const {
        return templates_;
    }

  private:
    friend class PrefabLoader;
    std::string path_, file_, name_;
    bool scene_ = false;
    std::vector<Node> nodes_;
    std::vector<int> roots_;
    std::vector<Scope> scopes_;
    std::unordered_map<std::string, std::shared_ptr<const Prefab>> templates_;
    std::vector<std::shared_ptr<const nlohmann::json>> docs_;  // keep the field values alive
};

// A template field ("effect template", "the ball template"): a shared, loaded
// template, written in data as its resource path ("Pickups/Coin") or null.
class TemplateRef {
  public:
    TemplateRef() = default;
    TemplateRef(std::shared_ptr<const Prefab> p) : prefab_(std::move(p)) {}  // NOLINT
    const Prefab* get() const { return prefab_.get(); }
    const Prefab& operator*() const { return *prefab_; }
    const Prefab* operator->() const { return prefab_.get(); }
    explicit operator bool() const { return prefab_ != nullptr; }
    const std::shared_ptr<const Prefab>& shared() const { return prefab_; }
    bool operator==(const TemplateRef& o) const { return prefab_ == o.prefab_; }

  private:
    std::shared_ptr<const Prefab> prefab_;
};

template <>
struct Codec<TemplateRef> {
    static std::string name() { return "template"; }
    static void read(const nlohmann::json& j, TemplateRef& v, LoadContext& ctx);
    static nlohmann::json write(const TemplateRef& v);
};

// Makes a copy of a template under `parent` (or as a root) and returns its root.
// Throws DataError (and leaves nothing behind) when it cannot.
GameObject& Instantiate(World& world, const Prefab& prefab, GameObject* parent = nullptr);
// The same, with the root placed at a world position and rotation (degrees).
GameObject& Instantiate(World& world, const Prefab& prefab, Vec3 position, float rotation,
                        GameObject* parent = nullptr);
// Makes every root object of a scene (the world is not unloaded; see
// Resources::LoadScene) and returns them in file order.
std::vector<GameObject*> InstantiateScene(World& world, const Prefab& scene);

}  // namespace cc
