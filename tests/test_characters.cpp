// The character catalogue: the fixed name hash, the stored flags, the visual fallback, the
// weighted unlock draw over a small catalogue, and the equipped look on the ball in the game.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gameplay/CharacterBall.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiContext.h"
#include "progression/CharacterManager.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"

namespace cc {
namespace {

// The equipped character is stored as this number, so another hash would make saved choices point
// at no character. Values above 0x7FFFFFFF turn negative as an int: Panda's 0xC0712A1B is
// -1066325477.
TEST(CharacterHash, FixedValuesThatAreStored) {
    // FNV-1a 32 of the UTF-8 name, as a signed int. These values are in players' stores.
    struct Case {
        const char* name;
        unsigned value;
    } cases[] = {{"", 0x811C9DC5u},      {"a", 0xE40C292Cu},     {"Bubblegum", 0x55CB7AAEu},
                 {"Panda", 0xC0712A1Bu}, {"Ninja", 0xA0402C4Bu}, {"Pingüino", 0x81BF9372u}};
    for (const Case& c : cases)
        EXPECT_EQ(CharacterManager::NameHash(c.name), static_cast<int>(c.value)) << c.name;
    // Bytes, not characters: a name outside ASCII hashes its UTF-8 encoding.
    EXPECT_NE(CharacterManager::NameHash("Pingüino"), CharacterManager::NameHash("Pinguino"));
}

// A world with just the two managers and a catalogue given as name and weight pairs. The first
// entry becomes the default character, so the list must not be empty. The pointers belong to `w`
// and are valid as long as the Catalogue.
struct Catalogue {
    World w{7};
    CharacterManager* cm;
    InventoryManager* inv;
    Catalogue(std::vector<std::pair<std::string, int>> entries) {
        w.makeCurrent();
        GameObject& o = w.CreateObject("Managers");
        inv = &o.AddComponent<InventoryManager>();
        cm = &o.AddComponent<CharacterManager>();
        cm->DefaultCharacter = entries.front().first;
        for (auto& [name, weight] : entries) {
            CharacterManager::Character c;
            c.m_name = name;
            c.ProbabilityOfUnlocking = weight;
            cm->Characters.push_back(c);
        }
        // Stepped only after the default and the characters are filled in, so the managers' first
        // frame already sees the full catalogue.
        w.Step();
    }
};

TEST(CharacterCatalogue, FreshStoreOwnsAndWearsTheDefaultOnly) {
    Catalogue c({{"Base", 100}, {"A", 100}, {"B", 100}});
    EXPECT_TRUE(c.cm->Characters[0].IsUnlocked());
    EXPECT_FALSE(c.cm->Characters[1].IsUnlocked());
    EXPECT_EQ(c.cm->GetEquippedCharacterHash(), CharacterManager::NameHash("Base"));
    // Writes an explicit 0 for the default: its unlocked state comes from being the default, not
    // from the stored quantity.
    c.inv->SetQty("Base", 0);
    EXPECT_TRUE(c.cm->Characters[0].IsUnlocked()) << "the default stays unlocked";
    c.inv->SetQty("A", 1);
    EXPECT_TRUE(c.cm->Characters[1].IsUnlocked());
    // Any name is accepted and its hash kept, known or not. Looking that hash up then gives null,
    // so callers of GetCharacter() have to check the result.
    c.cm->SetEquippedCharacter("Nobody");
    EXPECT_EQ(c.cm->GetEquippedCharacterHash(), CharacterManager::NameHash("Nobody"));
    EXPECT_EQ(c.cm->GetCharacter(CharacterManager::NameHash("Nobody")), nullptr);
}

TEST(CharacterCatalogue, TheWeightedWalkOverTheLockedOnes) {
    // Locked: A (100), Z (0), B (100), C (100); the default is never a candidate.
    Catalogue c({{"Base", 100}, {"A", 100}, {"Z", 0}, {"B", 100}, {"C", 100}});
    std::map<std::string, int> drawn;
    for (int i = 0; i < 3000; ++i) ++drawn[c.cm->GachaUnlockRandom()->m_name];
    // Uses count() because reading with [] would add the missing name to the map.
    EXPECT_EQ(drawn.count("Base"), 0u);
    EXPECT_EQ(drawn.count("Z"), 0u) << "a later candidate of weight 0 is never drawn";
    // Three equal weights over 3000 draws give about 1000 each. The standard deviation is near 26,
    // so 120 leaves wide room for chance and still catches a skewed walk.
    for (const char* n : {"A", "B", "C"}) EXPECT_NEAR(drawn[n], 1000, 120) << n;
    // Unlocking narrows the draw; with all unlocked there is none.
    c.inv->SetQty("A", 1);
    c.inv->SetQty("B", 1);
    c.inv->SetQty("C", 1);
    // The total weight is now 0, so the only possible roll is 0, and that picks the first
    // candidate even at weight 0.
    EXPECT_EQ(c.cm->GachaUnlockRandom()->m_name, "Z") << "the only one left, weight 0";
    c.inv->SetQty("Z", 1);
    EXPECT_EQ(c.cm->GachaUnlockRandom(), nullptr);
    EXPECT_EQ(c.inv->GetQty("A"), 1) << "drawing unlocks nothing";
}

TEST(CharacterCatalogue, TheWalkBandsIncludeBothEnds) {
    CharacterManager::Character a, b, c, zero;
    a.m_name = "A", b.m_name = "B", c.m_name = "C", zero.m_name = "Zero";
    // The others keep their default weight, which the bands below show to be 100.
    zero.ProbabilityOfUnlocking = 0;
    const std::vector<const CharacterManager::Character*> three = {&a, &b, &c};
    struct Case {
        int r;
        const char* name;
    } cases[] = {{0, "A"}, {100, "A"}, {101, "B"}, {200, "B"}, {201, "C"}, {299, "C"}};
    for (const Case& k : cases)
        EXPECT_EQ(CharacterManager::PickByWeight(three, k.r)->m_name, k.name) << k.r;
    // Weight 0 first: chosen for r = 0 only; weight 0 later: never.
    EXPECT_EQ(CharacterManager::PickByWeight({&zero, &a}, 0)->m_name, "Zero");
    // Zero's sum of 0 does not reach 1, so the walk goes on to A. In the next line A's sum already
    // reaches 100, and Zero behind it has no value of its own.
    EXPECT_EQ(CharacterManager::PickByWeight({&zero, &a}, 1)->m_name, "A");
    EXPECT_EQ(CharacterManager::PickByWeight({&a, &zero}, 100)->m_name, "A");
    EXPECT_EQ(CharacterManager::PickByWeight({}, 0), nullptr);
}

TEST(CharacterCatalogue, TheVisualFallsBackToTheDefaultCharacters) {
    World w;
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    const CharacterManager* cm = CharacterManager::InstanceIn(w);
    ASSERT_TRUE(cm);
    EXPECT_GE(cm->Characters.size(), 16u);
    // Every entry: a unique name and hash, a look, a name in every language, weight and price.
    Localization& texts = UiContext::of(w).localization();
    // insert() reports false in `second` for a value already there, so two characters sharing a
    // hash, and with it a stored choice, are caught.
    std::set<int> hashes;
    for (const CharacterManager::Character& c : cm->Characters) {
        EXPECT_TRUE(hashes.insert(CharacterManager::NameHash(c.m_name)).second) << c.m_name;
        EXPECT_TRUE(c.m_visual) << c.m_name;
        // A weight of 0 would leave a character out of the draw while others are locked, so the
        // real catalogue must have at least 1.
        EXPECT_GE(c.ProbabilityOfUnlocking, 1) << c.m_name;
        EXPECT_GE(c.cost, 0) << c.m_name;
        for (const std::string& code : texts.languages()) {
            // The text is looked up in the language that is set, so each language is switched on
            // before asking for the name.
            texts.setLanguage(code);
            EXPECT_TRUE(texts.has(c.m_stringEntry)) << c.m_name << " " << code;
        }
    }
    const TemplateRef* fallback = cm->GetVisualPrefab(cm->DefaultCharacter);
    ASSERT_TRUE(fallback && *fallback);
    // Compares addresses: an unknown name or hash must return the default's own entry, not an
    // equal copy and not null.
    EXPECT_EQ(cm->GetVisualPrefab("No such character"), fallback);
    EXPECT_EQ(cm->GetVisualPrefab(12345), fallback);
    EXPECT_NE(cm->GetVisualPrefab("Panda"), fallback);
}

TEST(CharacterCatalogue, TheBallWearsTheEquippedLookInTheNextRun) {
    World w;
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    CharacterManager::InstanceIn(w)->SetEquippedCharacter("Panda");
    GameManager* gm = GameManager::InstanceIn(w);
    // Waits up to 200 frames for the scene to produce a ball. The character was equipped before
    // this, so the run begins with the choice made.
    for (int i = 0; i < 200 && !CharacterBall::InstanceIn(w); ++i) w.Step();
    gm->PlayGame();
    for (int i = 0; i < 3; ++i) w.Step();
    // Fetched again after play has begun, since the run may not use the ball that ended the wait
    // above.
    CharacterBall* ball = CharacterBall::InstanceIn(w);
    ASSERT_TRUE(ball);
    ASSERT_TRUE(ball->m_visual);
    bool panda = false;
    // With false, inactive objects are left out, so the template's own sprite may still exist
    // below the ball as long as it is switched off.
    for (SpriteRenderer* s : ball->gameObject().GetComponentsInChildren<SpriteRenderer>(false))
        if (s->sprite == "ball_panda")
            panda = true;
        else
            EXPECT_NE(s->sprite, "ball_default") << "the template's own look is switched off";
    EXPECT_TRUE(panda);
}

}  // namespace
}  // namespace cc
