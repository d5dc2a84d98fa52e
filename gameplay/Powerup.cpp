#include "gameplay/Powerup.h"

#include <cctype>
#include <string>
#include <string_view>

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/RunStats.h"

namespace cc {

namespace {

// Tallies a collected power-up under its kind: Powerup_Boost counts as "boost".
void countCollected(const Powerup& p) {
    static constexpr std::string_view kTypePrefix = "Powerup_";
    const std::string type = p.typeName();
    if (!type.starts_with(kTypePrefix)) return;
    std::string kind = type.substr(kTypePrefix.size());
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    p.world().counters().add(RunStats::kPowerupPrefix + kind);
}

}  // namespace

void Powerup::Collect() {
    if (!CollectOnce()) return;
    countCollected(*this);
    ApplyEffect();
    // Switched off, not destroyed: the balloon that carried it (or the chunk it stands in) brings
    // it back when it is used again. A balloon sees its load gone at once.
    gameObject().SetActive(false);
}

CharacterBall* Powerup::Ball() const {
    return CharacterBall::InstanceIn(world());
}

CC_COMPONENT(Powerup)

}  // namespace cc
