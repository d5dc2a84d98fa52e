#pragma once
// One node of the level map: its state (locked, current, completed) and the little animations
// that show it changing. A level node's button starts the level through LoadLevel (run/); a
// gift node's button ("GiveGift") hands out the gift.
//
// A gift opens the prize wheel when the scene has one (SPIN_WHEEL) for a free spin whose prizes
// are scaled by the entry's reward modifier. Without a wheel the gift is paid here:
// m_fallbackGiftCoins x the modifier into the wallet, shown on the map at once. Either way the
// gift counts as a completed entry (MAX_LEVEL_COMPLETED + 1).
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiLabel;

class LevelMarker : public Component, public UiActionReceiver {
  public:
    Ref<GameObject> m_ringMarker;       // ring around the node to play next
    Ref<GameObject> m_waitingToOpenFX;  // shown while the node waits to be played
    Ref<GameObject> m_icon;             // the part that bounces
    Ref<UiLabel> m_label;               // the level number (gifts: none)
    float m_delayBeforeSwitchToCompleted = 0.25f;
    float m_pressedDelay = 1.8f;    // from a gift's press to its wheel (or payment)
    int m_fallbackGiftCoins = 100;  // a gift without a wheel pays this x its modifier
    int m_levelIdx = 0;             // entry index in the level list
    int m_levelNum = 0;             // the number shown
    float m_rewardModifier = 0;     // the entry's gift modifier (0: a level)
    bool m_isCompleted = false;
    bool m_isLocked = false;

    static void Fields(FieldList<LevelMarker>& f);

    void SetupLockedState();
    void SetupCompletedState();
    void SetupCurrentState();
    void ShowRingMarker(bool show);
    void UnlockMarker();
    void CompleteMarker();
    // Whether the node may be played (a locked one shakes and refuses).
    bool StartMarker();
    void GiveGift();

    bool OnUiAction(const std::string& action, UiWidget& source) override;

    // Tallies of the world (for the report and tests).
    static constexpr const char* kGiftsPaidTally = "level_gifts_paid";

  private:
    void Bounce(float to, float seconds, int loops);
    void Shake();
    Routine GiveGiftDelayed();
};

}  // namespace cc
