#pragma once
// The character box (slot CHARACTER_BOX): a closed box until "Open". Opening uses a box the
// player owns (the CHARACTER_BOX item), else m_cost coins, and refuses when neither is there, so
// the wallet never goes below zero. It then draws one of three prizes by weight: a locked
// character (unlocked and equipped at once), 1 to 4 lives or head starts, or 25 to 400 coins.
// The first box opened while a character is locked always gives one ("GachaGuarantee", the
// characters won from boxes). With every character unlocked, the character share pays coins.
// Actions: "Open" (the open button); the close button pops the popup.
#include <string>

#include "platform/Ref.h"
#include "ui/GameMenu.h"

namespace cc {

class UiLabel;
class UiSprite;

class GachaUnlockPopup : public GameMenu {
  public:
    static constexpr const char* kGuaranteeKey = "GachaGuarantee";
    enum class PRIZE { NONE = 0, CHARACTER = 1, REVIVE = 2, HEADSTART = 3, CURRENCY = 4 };

    // --- Fields, after the menu's own.
    Ref<GameObject> m_unlockBox;
    Ref<GameObject> m_coinIcon;
    Ref<GameObject> m_powerupHeadStartIcon;
    Ref<GameObject> m_powerupReviveIcon;
    Ref<UiLabel> m_qtyText;
    Ref<GameObject> m_characterDisplay;  // shown with a won character
    Ref<UiSprite> m_characterIcon;       // the won character's picture
    Ref<UiLabel> m_characterName;        // and name
    Ref<GameObject> m_openButton;
    Ref<GameObject> m_closeButton;
    Ref<UiLabel> m_costText;  // the price on the open button
    int ChanceOfCharacter = 20;
    int ChanceOfPowerups = 35;
    Vec2 PowerupCount{1, 4};
    int ChanceOfCoins = 45;
    Vec2 CoinCount{25, 400};
    int m_cost = 300;  // coins for a box when none is owned
    PRIZE m_prize = PRIZE::NONE;
    int m_amount = 0;
    std::string m_wonCharacter;

    static void Fields(FieldList<GachaUnlockPopup>& f);

    // True when a box was opened.
    bool Open();
    bool CanOpen() const;

    void Start() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc

CC_ENUM_NAMES(cc::GachaUnlockPopup::PRIZE, "NONE", "CHARACTER", "REVIVE", "HEADSTART", "CURRENCY")
