#pragma once
// Builds the stage that a run climbs: a fresh copy of a level or chunk template, as a child of
// this object, every time this object is enabled. It sits at the top of the start chunk, so the
// run reset (which switches the start chunk off and on again) rebuilds the stage for each run:
// exploded barrels, used pickups and moved parts come back as authored.
//
// Stand-in for the level manager's level build until that exists. Whether a run is a level run
// is GameManager's question (GameManager::IsEndlessMode), which asks the builder found here.
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Challenge;

class StageBuilder : public Component {
  public:
    TemplateRef Stage;  // the template built here; none: nothing is built

    static void Fields(FieldList<StageBuilder>& f) { f.add("Stage", &StageBuilder::Stage); }

    // Replaces the template and rebuilds at once when the object is active.
    void SetStage(TemplateRef stage);
    // Destroys the current copy and makes a new one (nothing while inactive).
    void Rebuild();
    // The copy built last; none before the first build.
    GameObject* BuiltStage() const { return built_.get(); }

    // Whether a template is set: the run climbs it instead of endless chunks.
    bool HasStage() const { return static_cast<bool>(Stage); }
    // The chunk at the root of the copy built last (it knows the stage's height); none before
    // the first build or when the stage's root is not a chunk.
    Challenge* BuiltChallenge() const;

    void OnEnable() override { Rebuild(); }

    // The builder on `world`'s start chunk (GameManager's m_startChallenge), or none.
    static StageBuilder* OnStartChunk(const World& world);

  private:
    Ref<GameObject> built_;
};

}  // namespace cc
