#pragma once
// The prize wheel (slot SPIN_WHEEL): a popup that hands out coins, lives, head starts or a new
// character. An opener shows it as a pushed menu and calls SetupReward(factor, mustPay): the
// gift button after its video, the free gift's fifth day (factor 1), a gift node of the level
// map (its reward factor) or the character-box button (factor 1, paid). Open it with
//
//   SpinWheelPopup::Open(world, 1.5f, false);   // shown over the active menu, set up
//
// The player spins with the button (after m_spinWheelDelay seconds of real time) or flicks the
// wheel with a finger; it turns at full speed for a random time from m_maxSpeedDuration, then
// slows by m_friction once per frame until 10 degrees per second or less, and the segment under
// the pointer decides the prize. Segments carry no weights: a prize's chance is the share of
// pointer angles its window covers. Each segment boundary passed while turning by itself ticks
// (GachaTick); the turn loops GachaSpinLP. Every draw is on the world's random source.
//
// The character segment pays a locked character (the character menu unlocks and equips it the
// next time it opens, through CharacterManager::ToUnlockCharacter) and closes to the title; with
// every character unlocked it is a coin segment for as long as the popup lives. Other prizes
// show the prize panel: "CollectReward" banks it and closes the popup; on the first spin, while
// a video is ready, "SpinAgainWithAd" banks it and, once the video has paid, spins again.
//
// Actions: "Spin", "PayForSpin", "CollectReward", "SpinAgainWithAd" and "CloseWheel" (banks a
// prize on display, then closes; no paid spin is ever lost to a close). Nothing of the wheel is
// stored; prizes go to the inventory.
#include <string>
#include <vector>

#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "progression/InventoryManager.h"
#include "ui/GameMenu.h"

namespace cc {

class UiButton;
class UiLabel;

class SpinWheelPopup : public GameMenu {
  public:
    // One segment of the wheel, in wheel order.
    struct SpinReward {
        InventoryManager::INVENTORY m_type = InventoryManager::CURRENCY;
        Ref<UiLabel> m_text;            // the amount on the segment
        int m_qty = 0;                  // base amount
        Vec2 m_winAngle{0, 0};          // pointer angles x..y (degrees) that select it; x > y wraps
        Ref<GameObject> Icon;           // its prize picture
        Ref<GameObject> SecondaryIcon;  // the coins a character segment turns into
        int m_currentQty = 0;           // the amount given, set by SetupReward
        static void Fields(StructFieldList<SpinReward>& f);
    };

    // --- Fields, after the menu's own.
    std::vector<SpinReward> m_currencyRewards;
    int m_cost = 150;  // price of a paid spin
    std::string m_spinWheelAnimationTrigger;
    std::string m_rewardContainerTrigger;
    std::string m_rewardTrigger;
    Ref<UiButton> m_spinButton;
    Ref<UiButton> m_paySpinButton;
    Ref<UiLabel> m_payCostText;
    Ref<GameObject> m_spinAgainButton;
    Ref<GameObject> m_closeButton;       // shown while the wheel stands still ("CloseWheel")
    Ref<GameObject> m_spinWheel;         // turns about its local z axis
    Ref<GameObject> m_characterDisplay;  // the figure beside the wheel (its animator's triggers)
    Ref<GameObject> m_rewardContainer;
    Ref<UiLabel> m_rewardQtyText;
    Ref<GameObject> m_currencyIcon;
    Ref<GameObject> m_reviveIcon;
    Ref<GameObject> m_headStartIcon;
    TemplateRef m_rewardParticle;  // made under the spawn point when a prize is shown
    Ref<GameObject> m_rewardParticleSpawnPoint;
    float m_initialSpeed = 1024;  // degrees per second: a button spin, and the least flick
    float m_friction = 0.9f;      // applied once per frame while slowing
    Vec2 m_maxSpeedDuration{1, 2.5f};
    float m_spinWheelDelay = 0.25f;
    float m_maxSpeedTimer = 0;
    bool m_spinning = false;
    bool m_rewardsShown = false;
    float m_speed = 0;
    int m_spinCount = 0;
    int m_lastIdx = 0;
    int m_sReward = -1;  // index of the prize to collect; -1: none
    bool m_canSpin = true;
    std::string AD_PLACEMENT_ID = "PLACEMENT_SPIN_AGAIN";
    Ref<GameObject> m_spinSound;  // carries the spin loop's player
    Vec2 m_lastPosition{0, 0};
    bool m_inputDown = false;
    std::vector<float> m_touchAngles;         // newest first, at most 15
    GAME_MENU m_targetMenu = GAME_MENU::MAX;  // shown once the popup has closed
    bool m_mustPay = false;
    float m_rewardModifier = 1;

    static constexpr int kMaxTouchAngles = 15;
    static constexpr const char* kAutoPlayTag = "AutoPlayPress";

    static void Fields(FieldList<SpinWheelPopup>& f);

    // Shows the wheel above the active menu (pushed) and sets it up; none when the slot is
    // empty.
    static SpinWheelPopup* Open(World& world, float mod, bool mustPay);

    void SetupReward(float mod, bool mustPay);
    void Spin();
    void PayForSpin();
    void CollectReward();
    void SpinAgainWithAd();
    void CloseMenu() override;
    void TransitionOutComplete() override;

    // The segment whose window holds the wheel's current angle (0 when none does).
    int GetIndexUnderPointer() const;
    static int IndexForAngle(const std::vector<SpinReward>& segments, float wheelAngle);
    // A segment's amount for a factor: base x factor truncated; coins rounded to a multiple of 5.
    static int AmountFor(InventoryManager::INVENTORY type, int qty, float mod);
    float WheelAngle() const;

    void Awake() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    Routine DelayedStart();
    void StartTurning(float speed);
    void BeginSpin();
    void FinishSpin();
    void TurnWheel(float degrees);
    void Flick();
    void ShowControls();
    void ShowPrize(const SpinReward& r);
    void PlaySound(const char* sound);
    void SpinLoop(bool on);
    void Bank();
};

}  // namespace cc
