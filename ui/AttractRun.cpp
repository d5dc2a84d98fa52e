#include "ui/AttractRun.h"

#include <SDL.h>

#include "autoplay/AutoPlayer.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "run/GameManager.h"
#include "ui/MenuManager.h"

namespace cc {

CC_COMPONENT(AttractRun)

void AttractRun::Fields(FieldList<AttractRun>& f) {
    f.add("m_playButton", &AttractRun::m_playButton)
        .add("m_catchUpSteps", &AttractRun::m_catchUpSteps)
        .add("m_showAfterFrames", &AttractRun::m_showAfterFrames)
        .add("m_seed", &AttractRun::m_seed)
        .add("m_veil", &AttractRun::m_veil);
    addRendererFields(f);
}

AttractRun::AttractRun() {
    sortingLayerName = "UI";
}

AttractRun::~AttractRun() = default;

namespace {

// Puts `w` back as the world that look-ups refer to when the scope ends (building or stepping
// another world makes that one current).
struct KeepCurrent {
    World* was = World::current();
    ~KeepCurrent() {
        if (was) was->makeCurrent();
    }
};

}  // namespace

void AttractRun::Start() {
    // A press on play stops the run before this frame's step.
    if (UiButton* play = m_playButton.get())
        play->onClick.push_back([self = Ref<AttractRun>(this)](UiButton&) {
            if (AttractRun* run = self.get()) run->Stop();
        });
    Build();
}

void AttractRun::Build() {
    KeepCurrent keep;
    // A copy of the player's store in memory: the run wears the equipped look and draws from
    // the chunks the player has unlocked, and whatever it writes is thrown away with it.
    m_prefs = std::make_unique<PrefStore>();
    const PrefStore& mine = world().prefs();
    for (const std::string& key : mine.keys())
        if (const PrefStore::Value* v = mine.find(key)) m_prefs->Set(key, *v);

    const auto frame = static_cast<std::uint64_t>(world().time().frameCount);
    m_world = std::make_unique<World>((static_cast<std::uint64_t>(m_seed) << 32) ^ frame);
    m_world->setPrefs(m_prefs.get());
    m_world->screenWidth = world().screenWidth;
    m_world->screenHeight = world().screenHeight;
    Resources::shared().LoadScene(*m_world, "Game");
    // The scene by itself starts its runs on its own; with no menus, a revive offer is
    // declined and the next run starts 1.5 s after a death. Its interface is never drawn and
    // takes no pointer.
    if (auto* menus = MenuManager::InstanceIn(*m_world))
        for (TemplateRef& slot : menus->Menus) slot = TemplateRef{};
    for (GameObject* root : m_world->roots())
        for (UiCanvas* canvas : root->GetComponentsInChildren<UiCanvas>(true))
            canvas->setEnabled(false);
    m_player = std::make_unique<AutoPlayer>(*m_world);
    m_player->setPressesMenus(false);
}

bool AttractRun::UnderWay() const {
    // Drawn from the moment its ball has sat a while in a barrel: never the half-built world
    // of the first frames, nor the launch.
    return m_heldFrames >= m_showAfterFrames;
}

void AttractRun::StepOnce() {
    m_world->screenWidth = world().screenWidth;
    m_world->screenHeight = world().screenHeight;
    for (const InputEvent& e : m_player->NextEvents()) {
        InputEvent at = e;
        at.frame = m_world->time().frameCount;
        m_world->input().apply(at);
    }
    m_world->Step();
    ++m_steps;
    const CharacterBall* ball = CharacterBall::InstanceIn(*m_world);
    if (!m_shown && ball && ball->CaughtBarrel()) ++m_heldFrames;
    if (UnderWay()) m_shown = true;
}

void AttractRun::Update() {
    if (!m_world || m_stopped) return;
    // The real run has begun (by whatever way): the backdrop stands still from here on.
    if (const GameManager* gm = GameManager::InstanceIn(world()); gm && gm->HasGameStarted()) {
        m_stopped = true;
        return;
    }
    KeepCurrent keep;
    const int steps = m_shown ? 1 : std::max(1, m_catchUpSteps);
    for (int i = 0; i < steps; ++i) StepOnce();
}

void AttractRun::OnDestroy() {
    KeepCurrent keep;
    m_player.reset();
    m_render.reset();
    m_world.reset();
    m_prefs.reset();
}

void AttractRun::draw(DrawContext& ctx) const {
    if (!m_world || !m_shown || !ctx.sdl) return;
    if (!m_render)
        m_render = ctx.system ? std::make_unique<RenderSystem>(*ctx.system, RenderSystem::Share::Caches)
                              : std::make_unique<RenderSystem>();
    ScreenArea area;
    area.width = ctx.screenWidth;
    area.height = ctx.screenHeight;
    area.x = static_cast<int>(ctx.viewport.x0);
    area.y = static_cast<int>(ctx.viewport.y0);
    area.scale = ctx.pixelScale;
    // The inner frame sets its own clip; the outer one's is put back for the menus over it.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(ctx.sdl) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(ctx.sdl, &clip);
    {
        KeepCurrent keep;
        m_world->makeCurrent();  // what its renderers look up is the backdrop run's
        m_render->Render(*m_world, ctx.sdl, area);
    }
    SDL_RenderSetClipRect(ctx.sdl, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
    // A veil keeps the title's words clear of the busy climb behind them.
    if (m_veil.a > 0)
        ctx.fillRect(
            ctx.screenMatrix,
            {0, 0, static_cast<float>(ctx.screenWidth), static_cast<float>(ctx.screenHeight)},
            m_veil);
}

}  // namespace cc
