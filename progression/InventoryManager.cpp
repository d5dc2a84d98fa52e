#include "progression/InventoryManager.h"

#include "platform/PrefStore.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace cc {

namespace {

const char* memberName(InventoryManager::INVENTORY item) {
    using I = InventoryManager::INVENTORY;
    switch (item) {
        case I::CURRENCY:
            return "CURRENCY";
        case I::REVIVE:
            return "REVIVE";
        case I::HEADSTART:
            return "HEADSTART";
        case I::CHARACTER_EQUIPPED_ID:
            return "CHARACTER_EQUIPPED_ID";
        case I::XP:
            return "XP";
        case I::POWERUP_MAGNET:
            return "POWERUP_MAGNET";
        case I::POWERUP_BOOST:
            return "POWERUP_BOOST";
        case I::POWERUP_TREASURE:
            return "POWERUP_TREASURE";
        case I::POWERUP_SHIELD:
            return "POWERUP_SHIELD";
        case I::CHARACTER_BOX:
            return "CHARACTER_BOX";
    }
    return nullptr;
}

// Every item is stored as an int. Declared so that the store and `prefs set` know it.
const bool kKeysDeclared = [] {
    for (InventoryManager::INVENTORY item : InventoryManager::kItems)
        PrefStore::DeclareKey(memberName(item), PrefStore::Type::Int);
    return true;
}();

}  // namespace

std::string InventoryManager::KeyOf(INVENTORY item) {
    if (const char* name = memberName(item)) return name;
    return std::to_string(static_cast<int>(item));
}

bool InventoryManager::IsItem(INVENTORY item) {
    return memberName(item) != nullptr;
}

std::optional<InventoryManager::INVENTORY> InventoryManager::FromName(const std::string& name) {
    for (INVENTORY item : kItems)
        if (name == memberName(item)) return item;
    return std::nullopt;
}

void InventoryManager::Start() {
    MonoSingleton::Start();
    KeepAliveOrDestroyDuplicate();
}

PrefStore& InventoryManager::store() const {
    return world().prefs();
}

int InventoryManager::GetQty(INVENTORY item) const {
    return GetQty(KeyOf(item));
}

int InventoryManager::GetQty(const std::string& name) const {
    return store().GetInt(name, 0);
}

void InventoryManager::AddQty(INVENTORY item, int value) {
    // Wraps like the store's 32-bit int rather than overflowing.
    const auto sum = static_cast<unsigned>(GetQty(item)) + static_cast<unsigned>(value);
    SetQty(item, static_cast<int>(sum));
}

void InventoryManager::SetQty(INVENTORY item, int value) {
    SetQty(KeyOf(item), value);
}

// A save that fails leaves the store changed in memory and marked unsaved: the next save
// (at the latest the one when the program ends, which reports a failure) writes it.
void InventoryManager::SetQty(const std::string& name, int value) {
    PrefStore& prefs = store();
    prefs.SetInt(name, value);
    prefs.Save();
}

int InventoryManager::GetStatInt(INVENTORY item, int defaultValue) const {
    return store().GetInt(KeyOf(item), defaultValue);
}

float InventoryManager::GetStatFloat(INVENTORY item, float defaultValue) const {
    return store().GetFloat(KeyOf(item), defaultValue);
}

void InventoryManager::SetStat(INVENTORY item, int value) {
    SetQty(item, value);
}

void InventoryManager::SetStat(INVENTORY item, float value) {
    PrefStore& prefs = store();
    prefs.SetFloat(KeyOf(item), value);
    prefs.Save();
}

CC_COMPONENT(InventoryManager)

}  // namespace cc
