#pragma once
// Turns one parsed template or scene document into a checked, flattened Prefab.
// Nested templates come from `templates` (Resources, which guards against cycles).
// Everything that can be checked is checked here: unknown keys, component types
// and fields, field values (and their bounds, see limits::), references, templates,
// the nesting depth and the number of objects. Errors are DataErrors with the file,
// the JSON pointer and the reason.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

namespace cc {

class Component;

class PrefabLoader {
  public:
    using TemplateSource = std::function<std::shared_ptr<const Prefab>(const std::string& path)>;

    // `path` is the resource path (or file path) of the document, `file` names it
    // in messages.
    static std::shared_ptr<const Prefab> Load(std::shared_ptr<const nlohmann::json> doc,
                                              const std::string& path, const std::string& file,
                                              const TemplateSource& templates);

  private:
    class CheckContext;
    struct Pending {
        const TypeInfo* type;
        const FieldInfo* info;
        const nlohmann::json* value;  // its place is worked out only for a message
    };

    PrefabLoader(const std::string& path, const std::string& file, const TemplateSource& t);
    void parseScene(const nlohmann::json& doc);
    void parseTemplate(const nlohmann::json& doc);
    int parseNode(const nlohmann::json& j, int parent, bool isRoot);
    int placeTemplate(const nlohmann::json& j, int parent, int depth);
    bool readCommon(int node, const std::string& key, const nlohmann::json& v);
    void readId(int node, const nlohmann::json& v);
    void addComponent(int node, const nlohmann::json& c);
    void applyOverride(int base, const nlohmann::json& o, const Prefab& sub);
    void patchComponent(int node, const nlohmann::json& c, const Prefab& sub);
    void checkFields();

    int resolve(const std::string& ref);
    int walk(int from, const std::string& path, std::string& missing) const;
    Component& scratch(const TypeInfo* type);
    std::string displayPath(int node, int from) const;
    std::string pointer(const nlohmann::json& at) const;
    [[noreturn]] void fail(const nlohmann::json& at, const std::string& reason) const;
    [[noreturn]] void fail(const nlohmann::json& object, const std::string& key,
                           const std::string& reason) const;
    DataError located(const DataError& e, const nlohmann::json& at) const;

    std::shared_ptr<Prefab> p_;
    const nlohmann::json* doc_ = nullptr;
    const TemplateSource& templates_;
    std::vector<Pending> pending_;
    std::vector<int> depth_;  // of each node, 0 for a root
    std::unordered_set<const nlohmann::json*> seenDocs_;
    std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> scratch_;
};

}  // namespace cc
