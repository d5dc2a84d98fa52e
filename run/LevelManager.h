#pragma once
// Levels mode: which level is being played, building it on top of the start chunk, and the
// answers the rest of the game asks about the mode. The mode is one number: LevelToLoad is the
// index of the entry of the level list being played; -1 is endless mode.
//
//   if (auto* lm = LevelManager::InstanceIn(world()); lm && !lm->IsEndlessMode()) ...
//   lm->PlayLevel(2, 3);  gm->PlayGame();   // entry 2 (shown as level 3)
//
// The level list is its own file (m_levelList, "Levels/LevelList"):
//   {"levels": [{"filename": "L01_FirstShots", "rewardModifier": 0, "name": "LEVEL_NAME_L01"},
//               {"filename": "", "rewardModifier": 1.0, "name": "LEVEL_GIFT"}]}
// A non-zero rewardModifier makes the entry a gift node of the level map (no file). A broken
// or missing list is a DataError naming the file and the place.
//
// Every run of levels mode builds the level afresh (GameManager's play routine calls
// BuildForRun once the run's new ball exists): on top of the start chunk (on a pad with
// m_placeOnPad), as a child of this object. A retry therefore starts with every pickup and moving
// part back in its start state. A level played from a file (--stage) is a one-entry list of
// its own and never changes the stored progress.
//
// Stored progress (StatisticManager): MAX_LEVEL_COMPLETED (highest completed entry, -1 before
// any; a gift counts once opened) and MAX_LEVEL_UNLOCKED_SEEN (kept by the level map).
#include <filesystem>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Challenge;

class LevelManager : public MonoSingleton<LevelManager> {
  public:
    static constexpr const char* kLevelFolder = "Levels/";

    // One entry of the level list (one node of the level map).
    struct ChallengeInfo {
        std::string filename;      // template name under "Levels/"; empty for a gift
        float rewardModifier = 0;  // 0: a level; otherwise a gift whose reward it scales
        std::string name;          // text term of the entry's name
        TemplateRef level;         // set for a level played from a file (no filename)

        bool IsGift() const { return rewardModifier != 0; }
        static void Fields(StructFieldList<ChallengeInfo>& f) {
            f.add("filename", &ChallengeInfo::filename)
                .add("rewardModifier", &ChallengeInfo::rewardModifier)
                .add("name", &ChallengeInfo::name);
        }
    };

    // --- Fields, in declaration order.
    int LevelToLoad = -1;      // entry being played; -1: endless mode
    int LevelNumber = -1;      // the level's number as shown (playable entries from 1); -1 endless
    bool LoadingGift = false;  // a level start or gift opening from the map is under way
    std::string m_levelList = "Levels/LevelList";  // resource path of the list ("" none)
    std::vector<ChallengeInfo> LevelPrefabNames;   // the level list, in map order
    Ref<Challenge> m_level;                        // the level chunk built last
    // Put a pad (the chunk spawner's) between the start chunk and the level. Off: the level
    // stands right on the start chunk, whose barrel shoots into the level's first barrel.
    bool m_placeOnPad = false;

    static void Fields(FieldList<LevelManager>& f);

    void Awake() override;
    void Start() override;
    void HashState(StateHasher& h) const override;

    // --- The mode.
    bool IsEndlessMode() const { return LevelToLoad == -1; }
    // The level just played is the last entry of the list (never for a level from a file,
    // whose next level is itself again).
    bool IsFinalLevel() const;
    // The built level's top (its height + its m_height); 0 when none is built.
    float LevelHeight() const;
    float MaxLevelHeight() const { return LevelHeight(); }
    // Endless when there is no level manager.
    static bool IsEndlessModeIn(const World& world);

    // --- Playing.
    // Chooses entry `levelNumber` (index) shown as `levelNum`: destroys the ball, clears the
    // mission objective. The caller starts the play routine (GameManager::PlayGame).
    void PlayLevel(int levelNumber, int levelNum);
    // Levels mode on a level from a template of its own (a file): a one-entry list.
    void PlayTemplate(TemplateRef level, const std::string& name = "");
    // Back to endless mode (LevelToLoad = LevelNumber = -1); the built level stays until Clear.
    void SetEndless();
    // The title (or character menu) has opened: the next run is endless and the built level
    // goes. A level played from a file stays chosen (its runs are all the program plays).
    void TitleLoaded();
    // Builds the chosen level for a run whose ball has just been made (nothing in endless).
    void BuildForRun();
    // Builds entry `idx` (nothing for an index outside the list or a gift).
    void BuildLevel(int idx);
    // Destroys the built level and everything below this object.
    void Clear();

    // --- Progress.
    int GetHighestLevelIdxCompleted() const;
    int GetHighestLevelNumCompleted() const { return GetHighestLevelIdxCompleted() + 1; }
    int GetHighestLevelUnlockedSeen() const;
    bool CanShowMainMenuFeatures() const { return true; }
    // A completed level: MAX_LEVEL_COMPLETED = max(stored, LevelToLoad). Not for a file level.
    void LevelCompleted();
    // A gift node handed out its gift: MAX_LEVEL_COMPLETED + 1.
    void GiftOpened();
    // The number shown for entry `idx`: playable entries up to and including it.
    int LevelNumberOf(int idx) const;
    int EntryCount() const { return static_cast<int>(LevelPrefabNames.size()); }
    int PlayableCount() const;
    // The runs all play one level, chosen from outside (--stage FILE or --level N): the next
    // level is that one again, the title keeps it, and no progress is stored.
    bool IsPinned() const { return fromFile_ || pinned_; }
    // Levels mode on entry `idx` for good (--level N).
    void PinEntry(int idx);

    // Reads a level list file. Throws DataError (file, place, reason).
    static std::vector<ChallengeInfo> ReadLevelList(const std::filesystem::path& file);

  private:
    bool fromFile_ = false;
    bool pinned_ = false;
    std::vector<ChallengeInfo> listFromFile_;  // the authored list, kept while a file plays
};

}  // namespace cc
