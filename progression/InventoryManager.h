#pragma once
// What the player owns: coins, lives, head starts, experience, power-up levels, the equipped
// character and the per-character unlock flags. Every count lives in the preference store under
// the item's name (CURRENCY, REVIVE, ...) or under a free name (a character's name). Nothing is
// cached: each read asks the store, each write goes to the store and saves it at once. The
// items' keys are declared to the store as ints (PrefStore::DeclareKey), so `prefs set` writes
// them as ints.
//
//   if (auto* inv = InventoryManager::Instance()) inv->AddQty(InventoryManager::REVIVE, 1);
//
// Lives on a long-lived scene object: the first one survives scene loads, later copies remove
// themselves. No operation checks its arguments; counts are never clamped (spending more than
// is held leaves a negative count).
#include <optional>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/FieldCodec.h"

namespace cc {

class PrefStore;

class InventoryManager : public MonoSingleton<InventoryManager> {
  public:
    // The values are part of the saved data's history: 3 and 4 are unused.
    enum class INVENTORY {
        CURRENCY = 0,
        REVIVE = 1,
        HEADSTART = 2,
        CHARACTER_EQUIPPED_ID = 5,
        XP = 6,
        POWERUP_MAGNET = 7,
        POWERUP_BOOST = 8,
        POWERUP_TREASURE = 9,
        POWERUP_SHIELD = 10,
        CHARACTER_BOX = 11,
    };
    using enum INVENTORY;

    // Every item, in order of value.
    static constexpr INVENTORY kItems[] = {
        CURRENCY,       REVIVE,        HEADSTART,        CHARACTER_EQUIPPED_ID, XP,
        POWERUP_MAGNET, POWERUP_BOOST, POWERUP_TREASURE, POWERUP_SHIELD,        CHARACTER_BOX};

    // The member's name, which is also its store key; a value outside the enumeration is
    // spelled as its number.
    static std::string KeyOf(INVENTORY item);
    static bool IsItem(INVENTORY item);
    // The item with that member name (case-sensitive), or none.
    static std::optional<INVENTORY> FromName(const std::string& name);

    void Start() override;

    // Counting operations: 0 for an absent key.
    int GetQty(INVENTORY item) const;
    int GetQty(const std::string& name) const;
    // Adds `value` (may be negative) to the stored count and saves.
    void AddQty(INVENTORY item, int value);
    void SetQty(INVENTORY item, int value);
    void SetQty(const std::string& name, int value);

    // For stored values that are identities rather than counts: the caller gives the default.
    int GetStatInt(INVENTORY item, int defaultValue) const;
    float GetStatFloat(INVENTORY item, float defaultValue) const;
    void SetStat(INVENTORY item, int value);
    void SetStat(INVENTORY item, float value);

  private:
    PrefStore& store() const;
};

}  // namespace cc

// Item-typed fields (shop buttons, prizes, counter labels) are written by member name.
template <>
struct cc::Codec<cc::InventoryManager::INVENTORY> {
    using Item = cc::InventoryManager::INVENTORY;
    static std::string name() { return "enum"; }
    static void read(const nlohmann::json& j, Item& v, LoadContext&) {
        if (j.is_string())
            if (auto item = cc::InventoryManager::FromName(j.get<std::string>())) {
                v = *item;
                return;
            }
        std::string all;
        for (Item i : cc::InventoryManager::kItems)
            all += (all.empty() ? "" : ", ") + cc::InventoryManager::KeyOf(i);
        throw DataError("expected one of: " + all);
    }
    static nlohmann::json write(const Item& v) {
        if (cc::InventoryManager::IsItem(v)) return cc::InventoryManager::KeyOf(v);
        return static_cast<long long>(v);
    }
};
