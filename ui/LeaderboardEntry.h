#pragma once
// One row of the in-game leaderboard: the player's picture, position (1st, 2nd, ...; the top
// three tint the position box gold, silver and bronze), name and score. Scores are posted as
// the run's score x 100: 705 shows "7.05m".
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiLabel;
class UiSprite;

class LeaderboardEntry : public Component {
  public:
    Ref<UiSprite> userPictureImage;
    Ref<UiSprite> userPositionBox;  // tinted for the top three
    Ref<UiLabel> userPositionText;
    Ref<UiLabel> userNameText;
    Ref<UiLabel> userScoreText;
    Ref<UiLabel> userInitialText;  // the first letter of the name, over the picture
    Color golden{1.f, 0.80f, 0.25f, 1.f};
    Color silver{0.78f, 0.80f, 0.86f, 1.f};
    Color bronze{0.85f, 0.55f, 0.33f, 1.f};

    static void Fields(FieldList<LeaderboardEntry>& f);

    void SetUserPosition(int position);
    void SetUserName(const std::string& name);
    void SetUserScore(std::int64_t value);

    // "st", "nd", "rd" or "th" for n (11th, 12th, 13th; 21st, 22nd, 112th).
    static const char* OrdinalSuffix(int n);
    // The whole metres and the hundredths (two digits) of a posted value.
    static void SplitScore(std::int64_t value, std::int64_t& whole, int& hundredths);
};

}  // namespace cc
