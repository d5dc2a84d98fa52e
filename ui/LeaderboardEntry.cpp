/*
 * Fills one leaderboard row through three independent setters, each skipping the widgets that are
 * not set. Numbers are split or given their suffix here, while the wording around them comes from
 * the terms BOARD_POSITION and BOARD_SCORE.
 */
#include "ui/LeaderboardEntry.h"

#include <cstdio>

#include "platform/World.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"

namespace cc {

void LeaderboardEntry::Fields(FieldList<LeaderboardEntry>& f) {
    f.add("userPictureImage", &LeaderboardEntry::userPictureImage)
        .add("userPositionBox", &LeaderboardEntry::userPositionBox)
        .add("userPositionText", &LeaderboardEntry::userPositionText)
        .add("userNameText", &LeaderboardEntry::userNameText)
        .add("userScoreText", &LeaderboardEntry::userScoreText)
        .add("userInitialText", &LeaderboardEntry::userInitialText)
        .add("golden", &LeaderboardEntry::golden)
        .add("silver", &LeaderboardEntry::silver)
        .add("bronze", &LeaderboardEntry::bronze);
}

CC_COMPONENT(LeaderboardEntry)

const char* LeaderboardEntry::OrdinalSuffix(int n) {
    const int m = n < 0 ? -n : n;
    // A tens digit of 1 must be caught before the last digit is looked at: 112 / 10 is 11, which
    // ends in 1, so 112 gets "th" and not "nd".
    if ((m / 10) % 10 == 1) return "th";
    switch (m % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

void LeaderboardEntry::SplitScore(std::int64_t value, std::int64_t& whole, int& hundredths) {
    // Division truncates toward zero, so 705 gives 7 and 5, and -705 gives -7 and -5, whose sign
    // is then dropped from the hundredths.
    whole = value / 100;
    hundredths = static_cast<int>(value - whole * 100);
    if (hundredths < 0) hundredths = -hundredths;
}

void LeaderboardEntry::SetUserPosition(int position) {
    if (UiLabel* label = userPositionText.get())
        label->setTerm("BOARD_POSITION", {std::to_string(position), OrdinalSuffix(position)});
    UiSprite* box = userPositionBox.get();
    if (!box) return;
    // Positions other than 1 to 3 leave the box's colour as it was.
    if (position == 1) box->color = golden;
    if (position == 2) box->color = silver;
    if (position == 3) box->color = bronze;
}

void LeaderboardEntry::SetUserName(const std::string& name) {
    if (UiLabel* label = userNameText.get()) label->setText(name);
    if (UiLabel* initial = userInitialText.get()) {
        // The first character, whole (a UTF-8 sequence).
        size_t n = name.empty() ? 0 : 1;
        while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
        // An empty name clears the initial; for a name starting with a two-byte letter, n is 2.
        initial->setText(name.substr(0, n));
    }
}

void LeaderboardEntry::SetUserScore(std::int64_t value) {
    UiLabel* label = userScoreText.get();
    if (!label) return;
    std::int64_t whole = 0;
    int rest = 0;
    SplitScore(value, whole, rest);
    char two[12];
    // The zero padding matters: 705 has a rest of 5, which must read "05".
    std::snprintf(two, sizeof two, "%02d", rest);
    label->setTerm("BOARD_SCORE",
                   {UiContext::of(world()).localization().number(static_cast<double>(whole)), two});
}

}  // namespace cc
