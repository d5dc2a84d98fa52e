#pragma once
// The title's moving backdrop: behind the title menu the built-in player climbs a live endless
// run. The run is a world of its own (the game scene loaded by itself, runs starting on their
// own, no menus), with a store in memory that starts as a copy of the player's, no sound and
// no interface on screen. So nothing it does reaches the game: no coins banked, no statistic
// or mission written, nothing stored, and the game world behind the title stays as a title
// leaves it (no ball, the world reset), whatever the backdrop run does.
//
// It lives on the title menu: made with it, gone with it. It steps its world once a game frame
// (faster at first, until its ball sits in its first barrel: only then is it drawn) and stops
// for good the moment play is pressed, so the fade into the real run shows it standing still.
// It draws its world in the screen pass, under the menus' canvas (sorting layer "UI", order
// below the canvas's), over the game world's cameras.
//
//   {"type": "AttractRun", "m_playButton": {"ref": "#play"}, "sortingOrder": 0}
#include <cstdint>
#include <memory>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Renderer.h"

namespace cc {

class AutoPlayer;
class PrefStore;
class RenderSystem;
class UiButton;
class World;

class AttractRun : public Renderer {
  public:
    Ref<UiButton> m_playButton;  // pressing it stops the backdrop run
    int m_catchUpSteps = 6;      // steps per game frame until the run is under way
    int m_showAfterFrames = 45;  // frames the run's ball spends in its first barrel unseen
    int m_seed = 7;              // mixed with the frame of opening: each visit climbs anew
    Color m_veil{0.169f, 0.141f, 0.251f, 0.2f};  // laid over the run, under the menu

    AttractRun();
    ~AttractRun() override;

    static void Fields(FieldList<AttractRun>& f);

    // Stops the backdrop run where it stands (it stays drawn).
    void Stop() { m_stopped = true; }
    bool Stopped() const { return m_stopped; }
    // True once the run is under way and drawn.
    bool Shown() const { return m_shown; }
    // The backdrop run's world (none before the title's first frame or after OnDestroy).
    World* RunWorld() const { return m_world.get(); }
    // Frames the backdrop world has stepped.
    int StepsRun() const { return m_steps; }

    bool isScreenSpace() const override { return true; }
    void draw(DrawContext& ctx) const override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Build();
    void StepOnce();
    bool UnderWay() const;

    std::unique_ptr<PrefStore> m_prefs;
    std::unique_ptr<World> m_world;
    std::unique_ptr<AutoPlayer> m_player;
    mutable std::unique_ptr<RenderSystem> m_render;  // made at the first draw
    bool m_stopped = false;
    bool m_shown = false;
    int m_steps = 0;
    int m_heldFrames = 0;  // frames the ball has been held since the run began
};

}  // namespace cc
