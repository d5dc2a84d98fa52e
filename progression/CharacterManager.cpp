// CharacterManager: the catalogue's lookups, the stored flags and the weighted unlock draw.
#include "progression/CharacterManager.h"

#include "platform/PrefStore.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"

namespace cc {

void CharacterManager::Fields(FieldList<CharacterManager>& f) {
    f.add("DefaultCharacter", &CharacterManager::DefaultCharacter)
        .add("Characters", &CharacterManager::Characters)
        .add("ToUnlockCharacter", &CharacterManager::ToUnlockCharacter);
}

CC_COMPONENT(CharacterManager)

int CharacterManager::NameHash(std::string_view name) {
    // The XOR comes before the multiply, and the unsigned type lets the product wrap modulo 2^32.
    // The cast matters where char is signed: byte 0xC3 must enter as 195, not as 0xFFFFFFC3, or
    // stored hashes of non-ASCII names would stop matching.
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void CharacterManager::Start() {
    MonoSingleton::Start();
    KeepAliveOrDestroyDuplicate();
    // owedStored_ mirrors the store so that Update can detect a change. A stored debt raises the
    // flag, but an absent one does not lower it: a flag raised before Start stays up, and the next
    // Update stores it.
    owedStored_ = world().prefs().GetInt(kOwedKey, 0) > 0;
    if (owedStored_) ToUnlockCharacter = true;
}

void CharacterManager::Update() {
    // Saving only when the flag differs from its mirror keeps a steady flag from writing to the
    // store every frame.
    if (ToUnlockCharacter == owedStored_) return;
    owedStored_ = ToUnlockCharacter;
    PrefStore& store = world().prefs();
    if (owedStored_)
        store.SetInt(kOwedKey, 1);
    else
        store.DeleteKey(kOwedKey);
    store.Save();
}

// An entry holds no world, so this goes through the global instance; with no manager present, the
// stored count alone decides.
bool CharacterManager::Character::IsUnlocked() const {
    const CharacterManager* cm = CharacterManager::Instance();
    if (cm) return cm->IsUnlocked(*this);
    const InventoryManager* inv = InventoryManager::Instance();
    return inv && inv->GetQty(m_name) > 0;
}

bool CharacterManager::IsUnlocked(const Character& c) const {
    if (c.m_name == DefaultCharacter) return true;
    const InventoryManager* inv = InventoryManager::InstanceIn(world());
    return inv && inv->GetQty(c.m_name) > 0;
}

// The default character's hash stands in both when nothing has been stored and when there is no
// inventory.
int CharacterManager::GetEquippedCharacterHash() const {
    const int fallback = NameHash(DefaultCharacter);
    const InventoryManager* inv = InventoryManager::InstanceIn(world());
    return inv ? inv->GetStatInt(InventoryManager::CHARACTER_EQUIPPED_ID, fallback) : fallback;
}

void CharacterManager::SetEquippedCharacter(const std::string& name) {
    if (InventoryManager* inv = InventoryManager::InstanceIn(world()))
        inv->SetStat(InventoryManager::CHARACTER_EQUIPPED_ID, NameHash(name));
}

// The result points into Characters, so it is valid only while that vector is left unchanged.
const CharacterManager::Character* CharacterManager::GetCharacter(const std::string& name) const {
    for (const Character& c : Characters)
        if (c.m_name == name) return &c;
    return nullptr;
}

// Hashes each name in turn; if two names shared a hash, the earlier entry would win.
const CharacterManager::Character* CharacterManager::GetCharacter(int hash) const {
    for (const Character& c : Characters)
        if (NameHash(c.m_name) == hash) return &c;
    return nullptr;
}

// Only an unmatched lookup (null) falls back to the default character's look, such as a stored
// hash whose character has been renamed.
const TemplateRef* CharacterManager::VisualOf(const Character* c) const {
    if (c && c->m_visual) return &c->m_visual;
    if (c) return nullptr;  // the entry exists but has no look: nothing to show
    const Character* fallback = GetCharacter(DefaultCharacter);
    return fallback && fallback->m_visual ? &fallback->m_visual : nullptr;
}

const TemplateRef* CharacterManager::GetVisualPrefab(const std::string& name) const {
    return VisualOf(GetCharacter(name));
}

const TemplateRef* CharacterManager::GetVisualPrefab(int hash) const {
    return VisualOf(GetCharacter(hash));
}

const CharacterManager::Character* CharacterManager::GetRandomCharacter() {
    if (Characters.empty()) return nullptr;
    const int i = world().random().range(0, static_cast<int>(Characters.size()));
    return &Characters[static_cast<std::size_t>(i)];
}

const CharacterManager::Character* CharacterManager::GachaUnlockRandom() {
    std::vector<const Character*> candidates;
    // Summed in 64 bits so that adding up many int weights cannot overflow here.
    long long total = 0;
    for (const Character& c : Characters) {
        if (c.m_name == DefaultCharacter || IsUnlocked(c)) continue;
        candidates.push_back(&c);
        total += c.ProbabilityOfUnlocking;
    }
    if (candidates.empty()) return nullptr;
    // With a total of 0 there is no range to draw from, so r is 0 and the walk returns the first
    // candidate.
    const int r = total > 0 ? world().random().range(0, static_cast<int>(total)) : 0;
    return PickByWeight(candidates, r);
}

const CharacterManager::Character* CharacterManager::PickByWeight(
    const std::vector<const Character*>& candidates, int r) {
    // Both ends of each band count, and the first match wins: the first candidate covers
    // weight + 1 values of r, the last weight - 1, every other one exactly its weight.
    long long lo = 0;
    // Three candidates of weight 100 give r from 0 to 299: 0 to 100 picks the first, 101 to 200
    // the second, 201 to 299 the third.
    for (const Character* c : candidates) {
        if (lo <= r && r <= lo + c->ProbabilityOfUnlocking) return c;
        lo += c->ProbabilityOfUnlocking;
    }
    return nullptr;
}

}  // namespace cc
