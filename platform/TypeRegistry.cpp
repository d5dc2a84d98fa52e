/*
 * Keeps one table of component descriptions by name and a second from C++ type to name, so a
 * look-up by type goes through both.
 */
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace cc {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::add(TypeInfo info) {
    if (byName_.count(info.name))
        throw std::logic_error("component type registered twice: " + info.name);
    byType_.emplace(info.type, info.name);
    // The key is copied out first because moving info on the next line could empty info.name
    // before the map reads it.
    std::string name = info.name;
    byName_.emplace(name, std::move(info));
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : find(it->second);
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace cc
