// The game's effects: the cached effect templates of the game scene, and the ball and barrels
// showing them at the right place in a real run (catch, shot, explosion, death, magnet).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/MoveTo.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/render/ParticleSystem.h"
#include "run/CacheDepot.h"
#include "run/DisableEffect.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "run/LevelManager.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

// The game scene (with the test stage), played by the built-in player.
struct GameScene {
    World w{1};
    AutoPlayer player{w};

    GameScene() {
        w.makeCurrent();
        Resources::shared().LoadScene(w, "Game");
        GameSetup::placeStage(w, Resources::shared().LoadPrefab("Levels/TestStage"));
    }
    void step() {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
    }
    template <class F>
    bool stepUntil(F done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    CharacterBall* ball() const { return CharacterBall::InstanceIn(w); }
    Barrel* held() const { return ball() ? ball()->CaughtBarrel() : nullptr; }
    ParticleManager& manager() const { return *ParticleManager::InstanceIn(w); }
    const CacheDepot::CachedItems& copies() const {
        return *CacheDepot::InstanceIn(w)->GetCachedItemList(ParticleManager::kCacheKey);
    }
    // The copies of one effect that are showing now.
    std::vector<GameObject*> showing(const std::string& effect) const {
        std::vector<GameObject*> out;
        for (GameObject* g : copies().Instances())
            if (g->name() == effect && g->activeSelf()) out.push_back(g);
        return out;
    }
    std::map<std::string, int> liveCopies() const {
        std::map<std::string, int> n;
        for (GameObject* g : copies().Instances()) ++n[g->name()];
        return n;
    }
};

void expectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
}

// Seconds until the last particle of a one-shot system has died.
float lastParticleEnd(const ParticleSystem& ps) {
    float lastBurst = 0;
    for (const ParticleBurst& b : ps.bursts) lastBurst = std::max(lastBurst, b.time);
    return lastBurst + ps.startLifetime.max;
}

}  // namespace

// --- The effect templates and who names them.

TEST(EffectTemplates, EveryCachedEffectIsAPooledBurstThatEndsAfterItsLastParticle) {
    GameScene s;
    const ParticleManager& pm = s.manager();
    ASSERT_GE(pm.Particles.size(), 12u);
    std::set<std::string> names;
    for (const ParticleManager::CacheInfo& info : pm.Particles) {
        ASSERT_TRUE(info.prefab);
        const std::string name = info.prefab->name();
        SCOPED_TRACE(name);
        // Copies are found by name: two effects with one name would hand out each other.
        EXPECT_TRUE(names.insert(name).second) << "two cached effects named " << name;
        EXPECT_GE(info.cacheCount, 1);

        World scratch;
        GameObject& fx = Instantiate(scratch, *info.prefab);
        if (fx.GetComponent<MoveTo>()) continue;  // the flying coin: it lands by itself
        ASSERT_NE(fx.GetComponent<ParticleSystem>(), nullptr) << "no particle system on the root";
        const DisableEffect* end = fx.GetComponent<DisableEffect>();
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(end->BelongsToParticleManager);
        for (const ParticleSystem* ps : fx.GetComponentsInChildren<ParticleSystem>(true)) {
            EXPECT_TRUE(ps->playOnAwake) << ps->gameObject().name();
            if (ps->looping) continue;  // a held effect (the magnet): its owner hides it
            // Switching the copy off clears its particles: none may still be alive then.
            EXPECT_LE(lastParticleEnd(*ps), end->time) << ps->gameObject().name();
        }
    }
}

TEST(EffectTemplates, TheBallAndEveryBarrelKindShowCachedEffects) {
    GameScene s;
    std::set<const Prefab*> cached;
    for (const ParticleManager::CacheInfo& info : s.manager().Particles)
        cached.insert(info.prefab.get());
    auto expectCached = [&](const TemplateRef& fx, const std::string& field) {
        ASSERT_TRUE(fx) << field << " is not set";
        EXPECT_TRUE(cached.count(fx.get()))
            << field << " names " << fx->path() << ", which the particle manager does not cache";
    };

    World scratch;
    auto& ball = *Instantiate(scratch, *Resources::shared().LoadPrefab("Templates/Ball"))
                      .GetComponent<CharacterBall>();
    const std::pair<const TemplateRef*, const char*> ballFields[] = {
        {&ball.HitWallParticle, "HitWallParticle"},
        {&ball.DeathParticle, "DeathParticle"},
        {&ball.DeathFireParticle, "DeathFireParticle"},
        {&ball.DeathSharpParticle, "DeathSharpParticle"},
        {&ball.FinishedLevelParticle, "FinishedLevelParticle"},
        {&ball.ShieldBreakParticle, "ShieldBreakParticle"},
        {&ball.BoostEndPFX, "BoostEndPFX"},
    };
    for (auto [fx, field] : ballFields) expectCached(*fx, field);
    ASSERT_EQ(ball.MagnetPFXs.size(), 5u);
    for (size_t i = 0; i < ball.MagnetPFXs.size(); ++i)
        expectCached(ball.MagnetPFXs[i], "MagnetPFXs[" + std::to_string(i) + "]");

    int kinds = 0;
    for (const auto& file :
         fs::directory_iterator(fs::path(CC_RESOURCE_DIR) / "Templates" / "Barrels")) {
        const std::string kind = file.path().stem().string();
        SCOPED_TRACE(kind);
        GameObject& o =
            Instantiate(scratch, *Resources::shared().LoadPrefab("Templates/Barrels/" + kind));
        const Barrel* b = o.GetComponent<Barrel>();
        ASSERT_NE(b, nullptr);
        expectCached(b->ShootParticle, "ShootParticle");
        expectCached(b->CaughtParticle, "CaughtParticle");
        expectCached(b->ExplosionPrefab, "ExplosionPrefab");
        expectCached(b->ExplosionPlacePrefab, "ExplosionPlacePrefab");
        ++kinds;
    }
    EXPECT_GE(kinds, 6);
}

TEST(EffectTemplates, EveryEffectThatAnyTemplateNamesIsCached) {
    // An effect that is not cached never shows: the request quietly finds no copy.
    GameScene s;
    std::set<std::string> cached;
    for (const ParticleManager::CacheInfo& info : s.manager().Particles)
        cached.insert(info.prefab->path());
    const fs::path root(CC_RESOURCE_DIR);
    int named = 0;
    for (const char* folder : {"Templates", "Levels", "LevelChallenges"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
            // The level list is a list, not a template.
            if (file.path().extension() != ".json" || file.path().filename() == "LevelList.json")
                continue;
            std::string path = fs::relative(file.path(), root).replace_extension().generic_string();
            for (const auto& [used, tpl] : Resources::shared().LoadPrefab(path)->templates()) {
                if (!used.starts_with("Templates/Effects/")) continue;
                ++named;
                EXPECT_TRUE(cached.count(used)) << path << " names " << used;
            }
        }
    }
    EXPECT_GT(named, 0);
}

// --- Effects in a run.

TEST(Effects, ACatchFlashRidesOnTheBarrelAndTheShotPuffStaysAtItsPose) {
    GameScene s;
    ASSERT_TRUE(s.stepUntil([&] { return s.held() != nullptr; }, 600));
    Barrel* first = s.held();
    std::vector<GameObject*> flash = s.showing("CatchFlash");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0]->parent(), &first->gameObject());
    expectNear(flash[0]->localPosition(), {0, 0, 0});

    // Fired: a puff at the barrel's pose.
    const Vec3 at = first->gameObject().position();
    ASSERT_TRUE(s.stepUntil([&] { return s.held() != first; }, 600));
    std::vector<GameObject*> puff = s.showing("ShootPuff");
    ASSERT_EQ(puff.size(), 1u);
    expectNear(puff[0]->position(), at);
    EXPECT_NEAR(puff[0]->rotation(), first->gameObject().rotation(), 1e-3f);

    // Both end by themselves, within their time, and go back to the cache, free again.
    for (GameObject* fx : {flash[0], puff[0]}) {
        const float time = fx->GetComponent<DisableEffect>()->time;
        ASSERT_TRUE(s.stepUntil([&] { return !fx->activeSelf(); }, int(time * 60) + 2))
            << fx->name();
        EXPECT_EQ(fx->parent(), &s.manager().gameObject()) << fx->name();
    }
}

TEST(Effects, AnExplodingBarrelBlowsUpAndHandsBackTheFlashRidingOnIt) {
    GameScene s;
    ASSERT_TRUE(s.stepUntil([&] { return s.held() && s.held()->m_explodesOnFire; }, 1200));
    Barrel* bomb = s.held();
    GameObject& bombObject = bomb->gameObject();
    const Vec3 at = bombObject.position();
    std::vector<GameObject*> flash = s.showing("CatchFlash");
    ASSERT_EQ(flash.size(), 1u);
    ASSERT_EQ(flash[0]->parent(), &bombObject);

    // Fired well within the flash's time: it must not stay switched on under the dead barrel.
    ASSERT_TRUE(s.stepUntil([&] { return s.held() != bomb; }, 600));
    EXPECT_FALSE(bombObject.activeSelf());
    EXPECT_FALSE(flash[0]->activeSelf());
    EXPECT_EQ(flash[0]->parent(), &s.manager().gameObject());
    for (const char* effect : {"Explosion", "ExplosionDebris"}) {
        std::vector<GameObject*> shown = s.showing(effect);
        ASSERT_EQ(shown.size(), 1u) << effect;
        expectNear(shown[0]->position(), at);
    }
}

TEST(Effects, ARebuiltStageHandsBackTheFlashRidingOnItsBarrel) {
    GameScene s;
    // The ball is caught by a barrel of the stage (the start barrel is not part of it).
    ASSERT_TRUE(s.stepUntil(
        [&] { return s.held() && s.held()->gameObject().name() != "Start Barrel"; }, 1200));
    std::vector<GameObject*> flash = s.showing("CatchFlash");
    ASSERT_EQ(flash.size(), 1u);
    ASSERT_EQ(flash[0]->parent(), &s.held()->gameObject());
    const size_t copies = s.copies().Instances().size();

    // A quick restart rebuilds the stage while the flash still shows.
    LevelManager* levels = LevelManager::InstanceIn(s.w);
    ASSERT_TRUE(levels);
    levels->BuildLevel(levels->LevelToLoad);
    EXPECT_EQ(s.copies().Instances().size(), copies) << "no effect copy went down with the stage";
    EXPECT_FALSE(flash[0]->activeSelf());
    EXPECT_EQ(flash[0]->parent(), &s.manager().gameObject());
}

TEST(Effects, EachDeathShowsItsOwnEffectAtTheBall) {
    const std::pair<CharacterBall::DEATH_TYPE, const char*> cases[] = {
        {CharacterBall::DEATH_TYPE::FALL, "DeathBurst"},
        {CharacterBall::DEATH_TYPE::SQUASH, "DeathBurst"},
        {CharacterBall::DEATH_TYPE::SHARP, "SharpDeath"},
        {CharacterBall::DEATH_TYPE::FIRE, "FireDeath"},
    };
    for (auto [type, effect] : cases) {
        SCOPED_TRACE(effect);
        GameScene s;
        ASSERT_TRUE(s.stepUntil([&] { return s.held() != nullptr; }, 600));
        CharacterBall& ball = *s.ball();
        s.step();
        const Vec3 at = ball.gameObject().position();
        ball.Die(type);
        std::vector<GameObject*> shown = s.showing(effect);
        ASSERT_EQ(shown.size(), 1u);
        expectNear(shown[0]->position(), at);
        int others = 0;
        for (const char* e : {"DeathBurst", "SharpDeath", "FireDeath"})
            others += static_cast<int>(s.showing(e).size());
        EXPECT_EQ(others, 1);
    }
}

TEST(Effects, TheMagnetEffectRidesOnTheBallAndIsNeverLostWithIt) {
    GameScene s;
    ASSERT_TRUE(s.stepUntil([&] { return s.held() != nullptr; }, 600));
    const std::map<std::string, int> before = s.liveCopies();

    // No inventory in the scene: the first upgrade level's effect.
    s.ball()->EnableMagnet(3, 0.5f);
    GameObject* pull = s.ball()->MagnetPFX.get();
    ASSERT_NE(pull, nullptr);
    EXPECT_EQ(pull->name(), "MagnetPull");
    EXPECT_EQ(pull->parent(), &s.ball()->gameObject());
    EXPECT_TRUE(pull->activeInHierarchy());

    // It ends with the magnet, back in the cache.
    for (int i = 0; i < 40; ++i) s.step();
    EXPECT_FALSE(s.ball()->MagnetPFX);
    EXPECT_FALSE(pull->activeSelf());
    EXPECT_EQ(pull->parent(), &s.manager().gameObject());

    // A ball that dies with the magnet on is destroyed by the next run: the copy is handed
    // back at the death, so the cache still holds every copy afterwards. (Once the catch flash
    // riding on a barrel is over: the new run rebuilds the stage.)
    ASSERT_TRUE(s.stepUntil([&] { return s.showing("CatchFlash").empty(); }, 60));
    s.ball()->EnableMagnet(3, 30);
    ASSERT_NE(s.ball()->MagnetPFX.get(), nullptr);
    s.ball()->Die(CharacterBall::DEATH_TYPE::FALL);
    EXPECT_FALSE(s.ball()->MagnetPFX);
    GameManager::InstanceIn(s.w)->RestartGame();
    ASSERT_TRUE(s.stepUntil([&] { return s.ball() && s.ball()->IntroSequenceActive(); }, 30));
    EXPECT_EQ(s.liveCopies(), before);
}

TEST(Effects, TheLookGivesWayToTheDeathEffectAndComesBackWithARevive) {
    GameScene s;
    ASSERT_TRUE(s.stepUntil([&] { return s.held() != nullptr; }, 600));
    CharacterBall& ball = *s.ball();
    GameObject& look = *ball.m_visualContainer;
    s.step();
    ASSERT_TRUE(look.activeSelf());

    ball.Die(CharacterBall::DEATH_TYPE::SQUASH);
    s.step();
    EXPECT_FALSE(look.activeSelf());
    EXPECT_EQ(s.showing("DeathBurst").size(), 1u);

    ball.Revive();  // caught again by the last barrel
    s.step();
    EXPECT_FALSE(ball.IsDead());
    EXPECT_TRUE(look.activeSelf());
}
