// XPBar: the stored grant and its count-up across level boundaries.
#include "ui/XPBar.h"

#include <algorithm>
#include <string>

#include "core/Utils.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweenToggle.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "ui/MenuAudio.h"
#include "ui/WidgetText.h"

namespace cc {

void XPBar::Fields(FieldList<XPBar>& f) {
    f.add("m_animation", &XPBar::m_animation)
        .add("m_desiredBar", &XPBar::m_desiredBar)
        .add("m_currentBar", &XPBar::m_currentBar)
        .add("m_maxWidth", &XPBar::m_maxWidth)
        .add("m_lvlText", &XPBar::m_lvlText)
        .add("m_addedXPText", &XPBar::m_addedXPText)
        .add("m_levelUpBadge", &XPBar::m_levelUpBadge)
        .add("m_desiredPercent", &XPBar::m_desiredPercent)
        .add("m_currentPercent", &XPBar::m_currentPercent)
        .add("m_startPercent", &XPBar::m_startPercent)
        .add("m_startXP", &XPBar::m_startXP)
        .add("m_currentXP", &XPBar::m_currentXP)
        .add("m_desiredXP", &XPBar::m_desiredXP)
        .add("m_startLevel", &XPBar::m_startLevel)
        .add("m_endLevel", &XPBar::m_endLevel)
        .add("m_currentLvl", &XPBar::m_currentLvl)
        .add("m_isAnimating", &XPBar::m_isAnimating)
        .add("m_lastXPValue", &XPBar::m_lastXPValue)
        .add("m_sfxFrequency", &XPBar::m_sfxFrequency)
        .add("m_levelUps", &XPBar::m_levelUps)
        .add("m_addedXP", &XPBar::m_addedXP);
}

CC_COMPONENT(XPBar)

namespace {
const GameManager* XPCurve(const World& w) {
    return GameManager::InstanceIn(w);
}
// Without a GameManager each amount counts as level 1, so no level-up can occur.
int LevelOf(const World& w, int xp) {
    const GameManager* gm = XPCurve(w);
    return gm ? gm->GetLevelFromXP(xp) : 1;
}
}  // namespace

// Takes off the total for the level below, then measures against the size of this level. If
// GetTotalXPForLevel(1) is 100 and GetXPForLevel(2) is 200, 150 points at level 2 give 50 of 200,
// or 0.25.
float XPBar::ProgressIn(int xp, int lvl) const {
    const GameManager* gm = XPCurve(world());
    if (!gm) return 0;
    return Utils::GetProgressBetween(static_cast<float>(xp - gm->GetTotalXPForLevel(lvl - 1)), 0,
                                     static_cast<float>(gm->GetXPForLevel(lvl)));
}

void XPBar::OnEnable() {
    // Reading the inventory again here would set the counted points to a total that already
    // includes the grant, and the rest of the count-up would be lost.
    if (granted_) {  // shown again mid-grant: carry on from where it was
        Draw();
        return;
    }
    if (UiLabel* added = m_addedXPText.get()) added->setText("");
    const InventoryManager* inv = InventoryManager::InstanceIn(world());
    // Start, counted and target points begin equal, so HasGrant is false and there is nothing to
    // count.
    m_startXP = m_currentXP = m_desiredXP = inv ? inv->GetQty(InventoryManager::XP) : 0;
    m_startLevel = m_endLevel = m_currentLvl = LevelOf(world(), m_currentXP);
    m_desiredPercent = m_currentPercent = m_startPercent = ProgressIn(m_currentXP, m_currentLvl);
    Draw();
}

// With 120 points stored and a grant of 50, the target becomes 170 while the counted points stay
// at 120; that gap is what Update closes. A second grant during the count moves the target further
// and keeps the points counted so far.
void XPBar::GiveXP(int newXP, bool startCounting) {
    m_addedXP = newXP;
    InventoryManager* inv = InventoryManager::InstanceIn(world());
    if (inv && newXP != 0) inv->AddQty(InventoryManager::XP, newXP);
    // Read back from the inventory so the bar ends on the amount really held; the sum is used only
    // when there is no inventory.
    m_desiredXP = inv ? inv->GetQty(InventoryManager::XP) : m_currentXP + newXP;
    granted_ = true;
    m_startLevel = LevelOf(world(), m_startXP);
    m_endLevel = LevelOf(world(), m_desiredXP);
    m_currentLvl = LevelOf(world(), m_currentXP);
    Recompute();
    m_startPercent = m_currentPercent;
    // Must come before StartCounting, which writes the "+N" only while this is false. Until then
    // Draw holds the target bar at the counted progress.
    shown_ = false;
    if (startCounting) StartCounting();
    Draw();
}

void XPBar::StartCounting() {
    if (!granted_) return;
    if (!shown_ && m_addedXPText)
        m_addedXPText->setText("+" + WidgetText::Number(world(), m_addedXP));
    shown_ = true;
    // The first start animates even for a grant of 0, and the next Update ends it because nothing
    // remains. Calling this again after the count has finished does not restart it.
    m_isAnimating = m_isAnimating || m_currentXP != m_desiredXP || !counted_;
    counted_ = true;
}

void XPBar::Recompute() {
    // The counted bar shows the counted points within the shown level; the target bar the
    // grant's end within the same level (full when the grant goes past it).
    m_currentPercent = ProgressIn(m_currentXP, m_currentLvl);
    // Passes 1 when the grant ends in a later level: shown level 3 and end level 5 give 3.0, which
    // Draw cuts to a full bar. Once the shown level catches up, this becomes the real progress.
    m_desiredPercent = m_endLevel > m_currentLvl
                           ? 1.f + static_cast<float>(m_endLevel - m_currentLvl)
                           : ProgressIn(m_desiredXP, m_currentLvl);
}

// Jumps to one point short of the target and lets Update count that point, so the level change,
// badge and sound take their usual path. For a target of 170 the count goes to 169, then 170.
// Several levels crossed in the jump give one pulse, with all of them added to m_levelUps.
void XPBar::FinishCounting() {
    if (!m_isAnimating) return;
    m_currentXP = std::max(m_currentXP, m_desiredXP - 1);  // the last point counts as usual
    // Moved along with the jump so that the skipped points do not set off a tick.
    m_lastXPValue = m_currentXP;
    Update();
}

void XPBar::Update() {
    if (m_isAnimating) {
        const int remaining = m_desiredXP - m_currentXP;
        // The curve sets the speed, so the count slows towards its end: by default 250 points left
        // evaluate to 6.5, a step of 6, and 1 left gives a step of 1. A curve must yield at least
        // 1 for any positive remainder, because a step of 0 ends the count where it stands.
        const int step = remaining > 0
                             ? static_cast<int>(m_animation.Evaluate(static_cast<float>(remaining)))
                             : remaining;
        if (step <= 0) {
            m_isAnimating = false;
        } else {
            // Capped at the remainder so that the count cannot overshoot the target.
            m_currentXP += std::min(step, remaining);
            // The level moment: the counted points passed the shown level's end.
            const int lvl = LevelOf(world(), m_currentXP);
            if (lvl > m_currentLvl) {
                // One step can cross more than one level, so the difference is added rather than
                // 1.
                m_levelUps += lvl - m_currentLvl;
                m_currentLvl = lvl;
                if (UiTweenToggle* badge = m_levelUpBadge.get()) {
                    badge->gameObject().SetActive(true);
                    // Closed first so that a badge still open from an earlier level opens anew.
                    badge->Close();
                    badge->Open();
                }
                if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
                    audio->PlaySound("unlock", gameObject().position());
            }
            // Follows the level change because both percentages are relative to the shown level.
            Recompute();
            // Measured from the count at the last tick, not in multiples: steps of 6 tick on each
            // frame, steps of 1 on every fifth.
            if (std::abs(m_currentXP - m_lastXPValue) >= m_sfxFrequency) {
                m_lastXPValue = m_currentXP;
                if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
                    audio->PlaySound("xpIncrement", gameObject().position());
            }
            if (m_currentXP >= m_desiredXP) m_isAnimating = false;
        }
    }
    // Also runs when nothing is counting, so the target bar appears after a later StartCounting,
    // which does not draw.
    Draw();
}

// Widths are cut at a full bar: with a maximum of 480, progress 0.25 gives 120 and 3.0 gives 480.
void XPBar::Draw() {
    if (UiLabel* lvl = m_lvlText.get()) {
        const std::string shown = std::to_string(m_currentLvl);
        if (lvl->text != shown || !lvl->term.empty()) lvl->setText(shown);
    }
    if (UiRect* target = m_desiredBar.get())
        target->sizeDelta.x =
            m_maxWidth * std::min(shown_ ? m_desiredPercent : m_currentPercent, 1.f);
    if (UiRect* counted = m_currentBar.get())
        counted->sizeDelta.x = m_maxWidth * std::min(m_currentPercent, 1.f);
}

}  // namespace cc
