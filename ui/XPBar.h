#pragma once
// The experience bar of the results screens: shows the player level and the progress within
// it, and grants a run's experience. GiveXP stores the points at once (InventoryManager XP,
// saved), then the bar counts them up visibly: the counted bar fills level by level, the level
// label steps up at each level reached (a pulse on m_levelUpBadge and the "levelUp" sound),
// while the target bar runs ahead to where the grant ends within the shown level. A tick sound
// ("xpIncrement") plays every m_sfxFrequency points counted.
//
//   xpBar->GiveXP(run);          // stored now; counting starts
//   while (xpBar->IsAnimating()) co_await Wait::Frame();
//
// Leaving the screen early loses nothing: the points were stored before the count-up began.
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiLabel;
class UiRect;
class UiTweenToggle;

class XPBar : public Component {
  public:
    // --- Fields, in declaration order.
    Curve m_animation = Curve::Linear(0, 1, 500, 12);  // points still to count -> points a frame
    Ref<UiRect> m_desiredBar;                          // the target progress
    Ref<UiRect> m_currentBar;                          // the counted progress
    float m_maxWidth = 480;                            // width of a full bar
    Ref<UiLabel> m_lvlText;                            // the level number
    Ref<UiLabel> m_addedXPText;                        // "+N"
    Ref<UiTweenToggle> m_levelUpBadge;  // pulses open at each level reached (optional)
    float m_desiredPercent = 0;
    float m_currentPercent = 0;
    float m_startPercent = 0;
    int m_startXP = 0;
    int m_currentXP = 0;
    int m_desiredXP = 0;
    int m_startLevel = 1;
    int m_endLevel = 1;
    int m_currentLvl = 1;
    bool m_isAnimating = false;
    int m_lastXPValue = -5;
    int m_sfxFrequency = 5;
    int m_levelUps = 0;  // levels reached during this count-up
    int m_addedXP = 0;   // the grant

    static void Fields(FieldList<XPBar>& f);

    // Stores `newXP` at once; counts it up now, or when StartCounting is called.
    void GiveXP(int newXP, bool startCounting = true);
    void StartCounting();
    // Shows the end of the count-up at once (its level moments included).
    void FinishCounting();
    // Grants stored but not counted yet, or counting.
    bool IsAnimating() const { return m_isAnimating; }
    bool HasGrant() const { return m_desiredXP != m_startXP; }

    void OnEnable() override;
    void Update() override;

  private:
    // Progress of `xp` within player level `lvl`, clamped to 0..1.
    float ProgressIn(int xp, int lvl) const;
    void Recompute();
    void Draw();
    bool granted_ = false;
    bool counted_ = false;  // the count-up was started
    bool shown_ = true;     // the grant's "+N" and target bar show (from StartCounting on)
};

}  // namespace cc
