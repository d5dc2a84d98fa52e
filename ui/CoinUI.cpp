/*
 * Polls the wallet or the running game's coins each frame and sends the number to the text found
 * in Awake.
 */
#include "ui/CoinUI.h"

#include "platform/GameObject.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(CoinUI)

void CoinUI::Update() {
    const GameManager* gm = GameManager::InstanceIn(world());
    if (ShowTotalCoins)
        m_text.Set(WidgetText::Number(world(), GameManager::GetWalletCount()));
    else
        m_text.Set(gm ? WidgetText::Number(world(), gm->Coins) : std::string());
}

}  // namespace cc
