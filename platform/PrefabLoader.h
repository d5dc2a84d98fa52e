#pragma once
// Turns one parsed template or scene document into a checked, flattened Prefab.
// Nested templates come from `templates` (Resources, which guards against cycles).
// Everything that can be checked is checked here: unknown keys, component types
// and fields, field values, references and templates. Errors are DataErrors with
// the file, the JSON pointer and the reason.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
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
        const nlohmann::json* value;
        std::string where;
    };

    PrefabLoader(const std::string& path, const std::string& file, const TemplateSource& t);
    void parseScene(const nlohmann::json& doc);
    void parseTemplate(const nlohmann::json& doc);
    int parseNode(const nlohmann::json& j, const std::string& ptr, int parent, bool isRoot);
    int placeTemplate(const nlohmann::json& j, const std::string& ptr, int parent);
    bool readCommon(int node, const std::string& key, const nlohmann::json& v,
                    const std::string& ptr);
    void readId(int node, const nlohmann::json& v, const std::string& ptr);
    void addComponent(int node, const nlohmann::json& c, const std::string& ptr);
    void applyOverride(int base, const nlohmann::json& o, const std::string& ptr,
                       const Prefab& sub);
    void patchComponent(int node, const nlohmann::json& c, const std::string& ptr,
                        const Prefab& sub);
    void checkFields();

    int resolve(const std::string& ref);
    int walk(int from, const std::string& path, std::string& missing) const;
    Component& scratch(const TypeInfo* type);
    std::string displayPath(int node, int from) const;
    [[noreturn]] void fail(const std::string& ptr, const std::string& reason) const;
    DataError located(const DataError& e, const std::string& ptr) const;

    std::shared_ptr<Prefab> p_;
    const TemplateSource& templates_;
    std::vector<Pending> pending_;
    std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> scratch_;
};

}  // namespace cc
