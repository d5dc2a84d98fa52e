#pragma once
// The sound catalogue: one member per sound, consecutive from 0; None (51) plays nothing.
// Scene data names a sound by its member's name, spelled exactly ("MenuMusic").
#include <optional>
#include <string>

#include "platform/FieldCodec.h"

namespace cc {

enum class AudioType {
    GameMusic = 0,
    MenuMusic = 1,
    Pop = 2,
    CannonLand = 3,
    CannonFire = 4,
    CoinCollect = 5,
    CharacterDeath = 6,
    CoinIncrement = 7,
    LevelComplete = 8,
    TreasureCollect = 9,
    GachaTick = 10,
    gachaPrize = 11,
    LoseSting = 12,
    WinSting = 13,
    GachaIntro = 14,
    GachaSpinLP = 15,
    ButtonSelect = 16,
    ButtonBack = 17,
    Boost = 18,
    MagnetLP = 19,
    MagnetOn = 20,
    MagnetOff = 21,
    PowerupUpgrade = 22,
    Purchase = 23,
    ShieldFlash = 24,
    ShieldOn = 25,
    ShieldOff = 26,
    WallBounce = 27,
    CharacterSelect = 28,
    Finish = 29,
    Revive = 30,
    Health = 31,
    Pinball = 32,
    CountDownGo = 33,
    CountDownReady = 34,
    fanAffectedLP = 35,
    fanLP = 36,
    fanStop = 37,
    MissionComplete = 38,
    MissionNew = 39,
    BlockImpact = 40,
    ButtonNegative = 41,
    CountdownTimerTick = 42,
    DeathFire = 43,
    DeathSharp = 44,
    SawLP = 45,
    sawMove = 46,
    unlock = 47,
    xpIncrement = 48,
    cannonFlash = 49,
    cannonDestroy = 50,
    None = 51,
};
constexpr int kAudioTypeCount = 52;  // None included

// Which clip of a sound plays: always the first, a random one, or the one after the last.
enum class AudioPlaybackType { First = 0, Random = 1, Sequence = 2 };

// The member's name ("" for a value outside the catalogue).
const std::string& AudioTypeName(AudioType type);
// The member of that exact name, or none.
std::optional<AudioType> AudioTypeFromName(const std::string& name);

}  // namespace cc

CC_ENUM_NAMES(cc::AudioType, "GameMusic", "MenuMusic", "Pop", "CannonLand", "CannonFire",
              "CoinCollect", "CharacterDeath", "CoinIncrement", "LevelComplete", "TreasureCollect",
              "GachaTick", "gachaPrize", "LoseSting", "WinSting", "GachaIntro", "GachaSpinLP",
              "ButtonSelect", "ButtonBack", "Boost", "MagnetLP", "MagnetOn", "MagnetOff",
              "PowerupUpgrade", "Purchase", "ShieldFlash", "ShieldOn", "ShieldOff", "WallBounce",
              "CharacterSelect", "Finish", "Revive", "Health", "Pinball", "CountDownGo",
              "CountDownReady", "fanAffectedLP", "fanLP", "fanStop", "MissionComplete",
              "MissionNew", "BlockImpact", "ButtonNegative", "CountdownTimerTick", "DeathFire",
              "DeathSharp", "SawLP", "sawMove", "unlock", "xpIncrement", "cannonFlash",
              "cannonDestroy", "None")
CC_ENUM_NAMES(cc::AudioPlaybackType, "First", "Random", "Sequence")
