#pragma once
// The menu kinds (MenuManager::GAME_MENU): each value indexes MenuManager::Menus, the template
// slot of that kind. MAX is the number of slots and also stands for "no menu". Value 12 is an
// unused slot.
#include "platform/FieldCodec.h"

namespace cc {

enum class GAME_MENU {
    MAIN = 0,               // title menu; showing it resets the run
    LEVELS = 1,             // level map
    SHOP = 2,               // coin shop
    PAUSE = 3,              // pause menu, opened by the HUD's pause button
    REVIVE = 4,             // revive offer
    POST_GAME_LEVELS = 5,   // results after a levels-mode run
    POST_GAME_ENDLESS = 6,  // results after an endless run
    UPGRADE_SCREEN = 7,     // power-up upgrades
    CHARACTERS = 8,         // character menu
    FREE_GIFT_REWARD = 9,   // free-gift reward popup
    SPIN_WHEEL = 10,        // prize wheel (also the character box)
    CHARACTER_BOX = 11,     // character box popup
    LEADERBOARD = 12,       // the leaderboard list (games services)
    UNUSED_12 = 12,
    TUTORIAL = 13,  // tutorial popup
    MAX = 14,       // number of slots; no menu
};

// The slot index of a kind (MAX for none).
constexpr int MenuSlot(GAME_MENU m) {
    return static_cast<int>(m);
}

}  // namespace cc

CC_ENUM_NAMES(cc::GAME_MENU, "MAIN", "LEVELS", "SHOP", "PAUSE", "REVIVE", "POST_GAME_LEVELS",
              "POST_GAME_ENDLESS", "UPGRADE_SCREEN", "CHARACTERS", "FREE_GIFT_REWARD", "SPIN_WHEEL",
              "CHARACTER_BOX", "LEADERBOARD", "TUTORIAL", "MAX")
