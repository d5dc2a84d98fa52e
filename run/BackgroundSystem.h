#pragma once
// Stacks randomly chosen backdrop strips behind the level as the camera climbs, from copies
// made ahead of time in the cache depot under BackgroundCacheString. Sits on GameManager's
// object: the run reset disables and re-enables it (all strips off, the stack restarts at
// StartPos) and the snap-back calls SnapBack.
//
//   for (auto* bs : gameObject().GetComponents<BackgroundSystem>()) bs->SnapBack();
//
// Strips are placed in the depot list's coordinates (level coordinates: the snap-back moves
// the depot), each one unit deeper than the one below it, so an upper strip is drawn behind
// the lower where they overlap.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "run/Background.h"

namespace cc {

class BackgroundSystem : public Component {
  public:
    // Copies shared out over the templates when SpawnLimitCount is -1.
    static constexpr int kDefaultStripCount = 12;

    std::vector<TemplateRef> BackgroundPrefabs;        // strips to choose from (root: Background)
    std::string BackgroundCacheString = "Background";  // cache key of this spawner's strips
    Vec3 cachedPos{0, 0, 10};                          // where the next strip goes
    Vec3 StartPos{0, 0, 10};       // the first strip of a run; its z is the nearest depth
    float loadingPercentage = 0;   // preparation progress (GameManager reads it)
    int SpawnLimitCount = -1;      // copies per template; -1: 12 / templates, whole numbers
    float SpawnInAdvance = 0;      // extra distance above the screen to stack strips up to
    Ref<Background> m_lastObject;  // the strip placed last

    static void Fields(FieldList<BackgroundSystem>& f);

    // Copies made per template.
    int CopiesPerTemplate() const;

    // One frame of stacking with the chunk spawner's spawn margin (ChallengeCacheDistance):
    // adds one strip when SpawnInAdvance + the screen's top edge is above the last strip's
    // height + spawnMargin. Needs a main camera.
    void UpdateStack(float spawnMargin);
    // Takes a random free strip from the depot and stacks it on the last one; false when there
    // is no template, no depot or no free strip.
    bool AddStrip();
    // After the world moved down: the switched-on strips move towards the camera until the
    // nearest is at StartPos.z again.
    void SnapBack();

    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    Routine Prepare();

    // Templates whose copies are all made (in template order), and whether a pass is making
    // copies now. A pass ends when the component is disabled (the run reset disables and
    // re-enables it); the next pass then makes the templates that are still missing.
    int templatesMade_ = 0;
    bool making_ = false;
};

}  // namespace cc
