/*
 * Carries out a whole box opening in one call to Open: it takes the payment, picks a candidate
 * character, draws a number against the weights, grants the prize and switches the widgets to show
 * it. Start sets up the closed box, and the branches of Open then turn on just the icon they need.
 * m_prize doubles as the state: once it is no longer NONE, this popup opens no further box.
 */
#include "ui/GachaUnlockPopup.h"

#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "progression/CharacterManager.h"
#include "progression/InventoryManager.h"
#include "ui/MenuAudio.h"

namespace cc {

void GachaUnlockPopup::Fields(FieldList<GachaUnlockPopup>& f) {
    AddMenuFields(f);
    f.add("m_unlockBox", &GachaUnlockPopup::m_unlockBox)
        .add("m_coinIcon", &GachaUnlockPopup::m_coinIcon)
        .add("m_powerupHeadStartIcon", &GachaUnlockPopup::m_powerupHeadStartIcon)
        .add("m_powerupReviveIcon", &GachaUnlockPopup::m_powerupReviveIcon)
        .add("m_qtyText", &GachaUnlockPopup::m_qtyText)
        .add("m_characterDisplay", &GachaUnlockPopup::m_characterDisplay)
        .add("m_characterIcon", &GachaUnlockPopup::m_characterIcon)
        .add("m_characterName", &GachaUnlockPopup::m_characterName)
        .add("m_openButton", &GachaUnlockPopup::m_openButton)
        .add("m_closeButton", &GachaUnlockPopup::m_closeButton)
        .add("m_costText", &GachaUnlockPopup::m_costText)
        .add("ChanceOfCharacter", &GachaUnlockPopup::ChanceOfCharacter)
        .add("ChanceOfPowerups", &GachaUnlockPopup::ChanceOfPowerups)
        .add("PowerupCount", &GachaUnlockPopup::PowerupCount)
        .add("ChanceOfCoins", &GachaUnlockPopup::ChanceOfCoins)
        .add("CoinCount", &GachaUnlockPopup::CoinCount)
        .add("m_cost", &GachaUnlockPopup::m_cost)
        .add("m_prize", &GachaUnlockPopup::m_prize)
        .add("m_amount", &GachaUnlockPopup::m_amount)
        .add("m_wonCharacter", &GachaUnlockPopup::m_wonCharacter);
}

CC_COMPONENT(GachaUnlockPopup)

namespace {

const bool kKeyDeclared = [] {
    PrefStore::DeclareKey(GachaUnlockPopup::kGuaranteeKey, PrefStore::Type::Int);
    return true;
}();

void SetActive(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
void SetActive(const Ref<GameObject>& o, bool on) {
    SetActive(o.get(), on);
}
// For references to components: switches the game object the component sits on.
template <class T>
void SetActive(const Ref<T>& c, bool on) {
    if (T* t = c.get()) SetActive(&t->gameObject(), on);
}

void Sound(Component& at, const char* name) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(at.world()))
        audio->PlaySound(name, at.gameObject().position());
}

}  // namespace

void GachaUnlockPopup::Start() {
    SetActive(m_coinIcon, false);
    SetActive(m_powerupHeadStartIcon, false);
    SetActive(m_powerupReviveIcon, false);
    SetActive(m_qtyText, false);
    SetActive(m_closeButton, false);
    SetActive(m_characterDisplay, false);
    SetActive(m_openButton, true);
    SetActive(m_unlockBox, true);
    // The price is written once here, while CanOpen and Open read m_cost afresh.
    if (UiLabel* l = m_costText.get()) l->setText(formatGrouped(m_cost, ",", 2));
}

// Either one owned box or the full price will do; without an inventory the answer is no.
bool GachaUnlockPopup::CanOpen() const {
    const auto* inv = InventoryManager::InstanceIn(world());
    return inv && (inv->GetQty(InventoryManager::CHARACTER_BOX) > 0 ||
                   inv->GetQty(InventoryManager::CURRENCY) >= m_cost);
}

bool GachaUnlockPopup::Open() {
    auto* inv = InventoryManager::InstanceIn(world());
    // A refusal changes nothing, so the player can try again after getting coins. The m_prize test
    // stops a second press from paying for another box.
    if (m_prize != PRIZE::NONE || !inv || !CanOpen()) {
        Sound(*this, "ButtonNegative");
        return false;
    }
    // An owned box first, else its price.
    if (inv->GetQty(InventoryManager::CHARACTER_BOX) > 0)
        inv->AddQty(InventoryManager::CHARACTER_BOX, -1);
    else
        inv->AddQty(InventoryManager::CURRENCY, -m_cost);

    CharacterManager* cm = CharacterManager::InstanceIn(world());
    // The candidate is picked before the prize is known. Null rules out the character branch, even
    // for the guaranteed first win.
    const CharacterManager::Character* c = cm ? cm->GachaUnlockRandom() : nullptr;
    PrefStore& store = world().prefs();
    // Counts characters won from boxes; zero means the guarantee is still due.
    const int g = store.GetInt(kGuaranteeKey, 0);

    SetActive(m_closeButton, true);
    SetActive(m_openButton, false);
    SetActive(m_unlockBox, false);
    // Turned on for every prize, then hidden again in the character branch, which has no quantity.
    SetActive(m_qtyText, true);

    const int total = ChanceOfCharacter + ChanceOfPowerups + ChanceOfCoins;
    // One draw decides the kind of prize, tested against running sums of the weights in the order
    // character, powerup, coins.
    const int r = world().random().range(0, total);
    m_amount = 0;
    // With the default weights r from 0 to 20 gives the character, and g == 0 gives it whatever r
    // is. Without a candidate, 0 to 19 fall through to the coins at the end.
    if (c && (g == 0 || (0 <= r && r <= ChanceOfCharacter))) {
        m_prize = PRIZE::CHARACTER;
        m_wonCharacter = c->m_name;
        // Ownership is an inventory entry under the character's name, the same form the coin
        // purchase writes.
        inv->SetQty(c->m_name, 1);
        cm->SetEquippedCharacter(c->m_name);
        // Advanced only when a character is won, so powerups or coins paid while none was
        // available leave the guarantee in place.
        store.SetInt(kGuaranteeKey, g + 1);
        store.Save();
        SetActive(m_qtyText, false);
        SetActive(m_characterDisplay, true);
        if (UiSprite* s = m_characterIcon.get()) s->sprite = c->m_sprite;
        if (UiLabel* l = m_characterName.get()) l->setTerm(c->m_stringEntry);
        Sound(*this, "unlock");
    } else if (ChanceOfCharacter <= r && r <= ChanceOfCharacter + ChanceOfPowerups) {
        // The upper bound of range is exclusive, hence the + 1: PowerupCount {1, 4} becomes
        // range(1, 5) and gives 1 to 4. The casts drop any fraction.
        m_amount = world().random().range(static_cast<int>(PowerupCount.x),
                                          static_cast<int>(PowerupCount.y) + 1);
        // An even split between the two powerups, drawn separately from the amount.
        const bool lives = world().random().range(0, 100) < 50;
        m_prize = lives ? PRIZE::REVIVE : PRIZE::HEADSTART;
        inv->AddQty(lives ? InventoryManager::REVIVE : InventoryManager::HEADSTART, m_amount);
        SetActive(lives ? m_powerupReviveIcon : m_powerupHeadStartIcon, true);
        Sound(*this, "gachaPrize");
    } else {
        m_amount = world().random().range(static_cast<int>(CoinCount.x),
                                          static_cast<int>(CoinCount.y) + 1);
        m_prize = PRIZE::CURRENCY;
        inv->AddQty(InventoryManager::CURRENCY, m_amount);
        SetActive(m_coinIcon, true);
        Sound(*this, "gachaPrize");
    }
    // After a character win this writes 0 to a label that is already hidden.
    if (UiLabel* l = m_qtyText.get())
        l->setText(UiContext::of(world()).localization().number(m_amount));
    return true;
}

bool GachaUnlockPopup::OnUiAction(const std::string& action, UiWidget& source) {
    if (action != "Open") return GameMenu::OnUiAction(action, source);
    // A refused opening is still a handled action and doesn't go on to the base menu.
    Open();
    return true;
}

}  // namespace cc
