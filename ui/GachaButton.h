#pragma once
// The character-box button: opens the prize wheel as a paid spin (factor 1); the wheel charges
// its own price when the player spins. Presses only while the wallet holds m_cost; the price
// label shows m_cost. Action: "OpenGacha".
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiButton;
class UiLabel;

class GachaButton : public Component, public UiActionReceiver {
  public:
    Ref<UiButton> m_button;  // found when first active
    Ref<UiLabel> m_costText;
    int m_cost = 150;

    static void Fields(FieldList<GachaButton>& f);

    void OpenGacha();

    void Awake() override;
    void Start() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
