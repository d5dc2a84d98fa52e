#pragma once
// The endless chunk spawner. While the ball climbs it stacks a pad, then a chunk drawn by
// weight from its catalogue, then a pad, and so on, keeping the top of the built world at
// least -ChallengeCacheDistance above the top of the screen. Chunk instances live in the cache
// depot: one slot per catalogue entry under "Challenge" (each entry's instance is loaded from
// "LevelChallenges/<m_filename>" the first time it is drawn) and ten pads under
// "ChallengePad" made ahead of time.
//
//   if (auto* spawner = ChallengeSystem::Instance())
//       levelRoot = spawner->AddPad({0, startChunk.m_height, 0});
//
// The run reset restarts it by switching its object off and on and enabling it: the spawn
// point goes back on top of the start chunk and the group memory is cleared. The weights of
// the draw live as long as the spawner. Survives scene loads; a later duplicate destroys its
// own object.
//
// Spawn points (cachedPos) are in the depot's coordinates, which are level coordinates: the
// snap-back moves the depot and leaves cachedPos alone.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Utils.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Challenge;

class ChallengeSystem : public MonoSingleton<ChallengeSystem> {
  public:
    // Cache keys of the chunk slots and of the pads.
    static constexpr const char* kChallengeCacheKey = "Challenge";
    static constexpr const char* kPadCacheKey = "ChallengePad";
    // Resource folder of the chunk templates.
    static constexpr const char* kChallengeFolder = "LevelChallenges/";
    // Pads made ahead of time.
    static constexpr int kPadCount = 10;

    // One catalogue entry. Its index is also its slot under "Challenge" and its weight record.
    struct ChallengeInfo {
        int m_unlockHeight = 0;  // score needed before the entry may be drawn
        int m_challengeID = -1;  // group; -1 is neutral
        std::string m_filename;  // template name under "LevelChallenges/"

        static void Fields(StructFieldList<ChallengeInfo>& f) {
            f.add("m_unlockHeight", &ChallengeInfo::m_unlockHeight)
                .add("m_challengeID", &ChallengeInfo::m_challengeID)
                .add("m_filename", &ChallengeInfo::m_filename);
        }
    };

    // --- Fields, in declaration order.
    float ChallengeCacheDistance = -20;   // spawn margin (shared with the backdrops)
    TemplateRef PadBetweenChallengesObj;  // the pad placed before every chunk (a Challenge)
    std::vector<ChallengeInfo> ChallengePrefabNames;             // the chunk catalogue
    std::vector<Utils::ProbabilityRegrowth> m_challengeChances;  // one weight per entry
    Vec3 cachedPos{0, 0, 0};      // the next spawn point, in the depot's coordinates
    int m_lastChallengeID = -1;   // group of the last entry drawn; -1: no constraint
    Vec2 m_dtRange{-0.3f, 0.3f};  // range of the base of the chunk rate offsets
    float m_dtIncrement = 0.01f;  // growth of the base per chunk; size of the alternating term
    float m_dtBase = 0;           // current base of the chunk rate offset
    float m_dtAdjust = 0;         // current alternating term
    bool m_cachedAllChallenges = false;  // the cache lists are ready; nothing spawns before
    float loadingPercentage = 0;         // caching progress, 0..1 (the loading screen)

    static void Fields(FieldList<ChallengeSystem>& f);

    // Places a free pad (the first one when all are in use) at `point` in the depot's
    // coordinates and returns the point raised by the pad's height; `point` unchanged without
    // a pad template or pad list.
    Vec3 AddPad(Vec3 point);
    // Places the next pad and the next drawn chunk on top of it.
    void AddBackground();

    // Draws the next catalogue entry by weight among the eligible ones (entry 0 when no weight
    // is left) and does the draw's bookkeeping: the group memory, the drawn entry's weight used
    // up, every other one regrown. 0 without bookkeeping when the depot has no chunk list;
    // -1 for an empty catalogue.
    int NextChallengeIndex();
    // Entry i may be drawn now: its instance is free (or not made yet), it is unlocked and its
    // group fits the last one drawn.
    bool IsEligible(int i) const;
    // The score the unlock rule compares with: max(the run's score, the stored best score).
    float UnlockScore() const;

    void Start() override;
    void OnEnable() override;
    void Update() override;

  private:
    std::vector<bool> m_eligible;  // NextChallengeIndex's working list (storage kept)
    Routine CacheRoutine();
    // One weight record per catalogue entry (records for entries added later get defaults).
    void MatchWeightsToCatalogue();
    // Entry i's instance, loading it into its slot the first time; none when it cannot be
    // made (logged once per entry).
    GameObject* ChunkInstance(int i);

    bool firstActiveDone_ = false;
    RoutineHandle caching_;
    std::vector<bool> loadFailureLogged_;
};

}  // namespace cc
