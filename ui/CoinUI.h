#pragma once
// Shows the run's coins ("{0:n0}") every frame, or with ShowTotalCoins the wallet. Empty without
// a game manager.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "ui/WidgetText.h"

namespace cc {

class CoinUI : public Component {
  public:
    bool ShowTotalCoins = false;  // the wallet instead of the run's coins

    static void Fields(FieldList<CoinUI>& f) { f.add("ShowTotalCoins", &CoinUI::ShowTotalCoins); }

    void Awake() override { m_text.Find(gameObject()); }
    void Update() override;

  private:
    WidgetText m_text;
};

}  // namespace cc
