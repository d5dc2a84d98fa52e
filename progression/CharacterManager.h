#pragma once
// The character catalogue: the looks the ball can wear. Answers whether a character is unlocked,
// which one is equipped and which visual to show, and draws a locked character for the reward
// features (prize wheel, character box). Unlock flags and the equipped character live in the
// preference store through the inventory:
//   - a character's unlock flag under its own name (int, > 0 = unlocked; never written for the
//     default character, which every player owns);
//   - the equipped character under CHARACTER_EQUIPPED_ID as the 32-bit hash of its name.
//
//   if (auto* cm = CharacterManager::Instance())
//       if (const TemplateRef* look = cm->GetVisualPrefab(cm->GetEquippedCharacterHash())) ...
//
// The name hash is stored, so it must never change: it is FNV-1a 32 over the name's UTF-8
// bytes (offset basis 2166136261, prime 16777619), its 32 bits read as a signed int. Renaming a
// character therefore unequips it (the ball then wears the default look) and relocks it.
//
// Lives on a long-lived scene object: the first one survives scene loads, later copies remove
// themselves. The catalogue (resources/Characters/Catalogue.json) never changes while the game
// runs and must not be empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/FieldCodec.h"
#include "platform/Prefab.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CharacterManager : public MonoSingleton<CharacterManager> {
  public:
    // One catalogue entry.
    struct Character {
        std::string m_name;         // identity: unlock-flag key and source of the stored hash
        std::string m_stringEntry;  // term of the display name
        TemplateRef m_visual;       // the look the ball and the character displays create
        std::string m_sprite;       // art name of the icon
        int ProbabilityOfUnlocking = 100;  // weight in random unlocking
        int cost = 0;  // coin price; 0: not for sale (won on the wheel or from the box only)

        // Unlocked: the default character always; others when their stored flag is above 0.
        bool IsUnlocked() const;

        static void Fields(StructFieldList<Character>& f) {
            f.add("m_name", &Character::m_name)
                .add("m_stringEntry", &Character::m_stringEntry)
                .add("m_visual", &Character::m_visual)
                .add("m_sprite", &Character::m_sprite)
                .add("ProbabilityOfUnlocking", &Character::ProbabilityOfUnlocking)
                .add("cost", &Character::cost);
        }
    };

    // --- Fields, in declaration order.
    std::string DefaultCharacter;       // owned by everyone, equipped until another one is
    std::vector<Character> Characters;  // the catalogue, in display order
    bool ToUnlockCharacter = false;     // the character menu owes an unlock presentation
    // ToUnlockCharacter is kept in the store under this key (set when the flag is raised,
    // removed when it is cleared), so a prize won just before the game closes is still owed.
    static constexpr const char* kOwedKey = "ToUnlockCharacter";

    static void Fields(FieldList<CharacterManager>& f);

    // The fixed name hash (see the top of this file).
    static int NameHash(std::string_view name);

    void Start() override;
    void Update() override;

    bool IsUnlocked(const Character& c) const;
    int GetEquippedCharacterHash() const;
    // Stores the hash of `name`, whether or not an entry has that name.
    void SetEquippedCharacter(const std::string& name);
    // The first entry with that name / name hash, or none.
    const Character* GetCharacter(const std::string& name) const;
    const Character* GetCharacter(int hash) const;
    // The entry's visual; the default character's when no entry matches; none if that is
    // missing too.
    const TemplateRef* GetVisualPrefab(const std::string& name) const;
    const TemplateRef* GetVisualPrefab(int hash) const;
    // An entry drawn uniformly from the whole catalogue (none only for an empty one).
    const Character* GetRandomCharacter();
    // A weighted draw among the locked characters other than the default one; none when every
    // character is unlocked. Unlocks nothing by itself.
    const Character* GachaUnlockRandom();
    // The walk of that draw: the candidate whose band holds `r` (bands include both ends, the
    // first match wins), none when nothing matches.
    static const Character* PickByWeight(const std::vector<const Character*>& candidates, int r);

  private:
    const TemplateRef* VisualOf(const Character* c) const;
    bool owedStored_ = false;
};

}  // namespace cc
