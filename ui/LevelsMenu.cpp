/*
 * Draws the level map from two indices: the highest entry completed (a) and the highest unlock
 * already shown to the player (b). LoadLevels destroys and rebuilds the dots and nodes; when the
 * first entry not yet done lies beyond b, it starts CompleteLevelSequence, which plays the change
 * and then stores the new b. Update runs the introductory pan from the last entry to that
 * frontier. LoadingGift, set by a gift press or PlayEndless, blocks further presses until
 * LoadLevels clears it.
 */
#include "ui/LevelsMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "progression/StatisticManager.h"
#include "run/BackgroundSystem.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "ui/LevelMarker.h"

namespace cc {

CC_COMPONENT(LevelsMenu)

void LevelsMenu::Fields(FieldList<LevelsMenu>& f) {
    AddMenuFields(f);
    using L = LevelsMenu;
    f.add("m_levelOpen", &L::m_levelOpen)
        .add("m_levelLocked", &L::m_levelLocked)
        .add("m_levelCompleted", &L::m_levelCompleted)
        .add("m_giftOpen", &L::m_giftOpen)
        .add("m_giftLocked", &L::m_giftLocked)
        .add("m_giftOpened", &L::m_giftOpened)
        .add("m_pathDot", &L::m_pathDot)
        .add("EndlessButton", &L::EndlessButton)
        .add("EndlessUnlocksAt", &L::EndlessUnlocksAt)
        .add("m_delayBeforeShowingEndless", &L::m_delayBeforeShowingEndless)
        .add("m_scroll", &L::m_scroll)
        .add("m_content", &L::m_content)
        .add("m_progressLabel", &L::m_progressLabel)
        .add("m_nodeSpacing", &L::m_nodeSpacing)
        .add("m_pathAmplitude", &L::m_pathAmplitude)
        .add("m_pathPadding", &L::m_pathPadding)
        .add("m_dotsPerStep", &L::m_dotsPerStep)
        .add("m_unlockedColor", &L::m_unlockedColor)
        .add("m_completedColor", &L::m_completedColor)
        .add("m_lockedColor", &L::m_lockedColor)
        .add("m_delayBeforeComplete", &L::m_delayBeforeComplete)
        .add("m_delayBeforeUnlock", &L::m_delayBeforeUnlock)
        .add("m_panTime", &L::m_panTime)
        .add("m_panDelayBeforePan", &L::m_panDelayBeforePan)
        .add("m_panTimer", &L::m_panTimer)
        .add("m_isPanning", &L::m_isPanning)
        .add("m_canCenter", &L::m_canCenter);
}

namespace {

using STAT = StatisticManager::STAT;

int ReadStat(World& w, STAT s, int def) {
    auto* stats = StatisticManager::InstanceIn(w);
    return stats ? stats->GetInt(s, def) : def;
}

void WriteStat(World& w, STAT s, int v) {
    if (auto* stats = StatisticManager::InstanceIn(w)) stats->Set(s, v);
}

void Place(GameObject& o, Vec2 at) {
    if (auto* r = o.GetComponent<UiRect>()) {
        // Anchored to the middle of the content's bottom edge, so entry 0 is lowest and the path
        // climbs.
        r->anchorMin = r->anchorMax = {0.5f, 0};
        r->anchoredPosition = at;
    }
}

}  // namespace

Vec2 LevelsMenu::NodePosition(int i) const {
    const float t = static_cast<float>(i);
    // Each entry moves the sine on by 0.85 radians, so the path sways through a full period about
    // every 7.4 entries.
    return {m_pathAmplitude * std::sin(t * 0.85f), m_pathPadding + t * m_nodeSpacing};
}

void LevelsMenu::OnEnable() {
    GameMenu::OnEnable();
    LoadLevels();
}

void LevelsMenu::LoadLevels() {
    LevelManager* levels = LevelManager::InstanceIn(world());
    if (levels) levels->LoadingGift = false;
    // The backdrop strips behind the map start again from their first strip.
    if (GameManager* gm = GameManager::InstanceIn(world()))
        for (BackgroundSystem* strips : gm->gameObject().GetComponents<BackgroundSystem>())
            if (strips->isActiveAndEnabled()) {
                strips->setEnabled(false);
                strips->setEnabled(true);
            }
    // Removed at once and not at a later point, since the replacements are built in this same
    // call. The list holds the path dots as well as the nodes.
    for (Ref<GameObject>& o : m_nodes)
        if (GameObject* g = o.get()) world().DestroyImmediate(*g);
    m_nodes.clear();
    m_markers.clear();
    UiRect* content = m_content.get();
    // Comes after the clearing, so without a level manager or content the map is left empty.
    if (!levels || !content) return;

    const int a = levels->GetHighestLevelIdxCompleted();
    const int b = levels->GetHighestLevelUnlockedSeen();
    const int n = levels->EntryCount();
    // One padding at each end and n - 1 gaps between; the max keeps an empty list from subtracting
    // a gap.
    content->sizeDelta.y =
        2 * m_pathPadding + static_cast<float>(std::max(0, n - 1)) * m_nodeSpacing;
    // a is an index, so a + 1 entries are done: a = 2 with ten entries reads "3/10".
    if (UiLabel* progress = m_progressLabel.get())
        progress->setText(std::to_string(a + 1) + "/" + std::to_string(n));

    // The path first, so the nodes draw over it.
    if (m_pathDot)
        for (int i = 0; i + 1 < n; ++i)
            for (int d = 1; d <= m_dotsPerStep; ++d) {
                // Spread over the gap between the two badges, not under them.
                const float t = m_dotsPerStep > 1
                                    ? 0.32f + 0.36f * static_cast<float>(d - 1) /
                                                  static_cast<float>(m_dotsPerStep - 1)
                                    : 0.5f;
                // With three dots, t is 0.32, 0.5 and 0.68. The dots lie on the straight line
                // between two nodes, not on the sine.
                const Vec2 p = NodePosition(i), q = NodePosition(i + 1);
                GameObject& dot = Instantiate(world(), *m_pathDot, &content->gameObject());
                Place(dot, {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
                // The gap after entry i has the completed colour only when the entries at both its
                // ends are done.
                if (auto* s = dot.GetComponent<UiSprite>())
                    s->color = i < a ? m_completedColor : m_lockedColor;
                m_nodes.emplace_back(&dot);
            }

    Ref<LevelMarker> prevMarker;
    // Starts true so that entry 0, which has no predecessor, can be open.
    bool prevDone = true;
    int frontier = -1;
    for (int i = 0; i < n; ++i) {
        const LevelManager::ChallengeInfo& entry = levels->LevelPrefabNames[static_cast<size_t>(i)];
        const bool gift = entry.IsGift();
        const bool done = i <= a;
        const int num = levels->LevelNumberOf(i);
        const TemplateRef* tpl = nullptr;
        enum { NONE, CURRENT, LOCKED, COMPLETED } state = NONE;
        if (!done) {
            // Being next in line is not enough: with a = 2 and b = 2, entry 3 is still drawn
            // locked, and CompleteLevelSequence then unlocks it in view.
            const bool open = prevDone && i <= b;
            tpl = gift ? (open ? &m_giftOpen : &m_giftLocked)
                       : (open ? &m_levelOpen : &m_levelLocked);
            state = open ? CURRENT : LOCKED;
        } else if (i != b || i < a || i == n - 1) {  // the last has no unlock to wait for
            tpl = gift ? &m_giftOpened : &m_levelCompleted;
            state = COMPLETED;
        } else {  // just completed, its completion not shown yet
            // Reached when i equals both a and b and is not the last entry, for example entry 4
            // with a = b = 4 of ten. It keeps its open look until the sequence completes it. A
            // gift is already marked completed, so that GiveGift refuses to pay it twice.
            tpl = gift ? &m_giftOpen : &m_levelOpen;
            state = gift ? COMPLETED : NONE;
        }
        // An entry whose template is unset gets no node, but prevDone still moves on so that the
        // next entry is judged correctly. m_markers therefore need not line up with the entry
        // indices.
        if (!*tpl) {
            prevDone = done;
            continue;
        }
        GameObject& node = Instantiate(world(), **tpl, &content->gameObject());
        node.setName("Level " + std::to_string(i));
        Place(node, NodePosition(i));
        m_nodes.emplace_back(&node);
        LevelMarker* marker = node.GetComponent<LevelMarker>();
        if (marker) {
            marker->m_levelIdx = i;
            marker->m_levelNum = num;
            marker->m_rewardModifier = entry.rewardModifier;
            if (UiLabel* label = marker->m_label.get()) label->setText(std::to_string(num));
            if (state == CURRENT) marker->SetupCurrentState();
            if (state == LOCKED) marker->SetupLockedState();
            if (state == COMPLETED) marker->SetupCompletedState();
        }
        // Follows progress alone, so the first undone entry has the unlocked colour even while its
        // locked template is showing.
        const Color c = !prevDone ? m_lockedColor : !done ? m_unlockedColor : m_completedColor;
        if (UiButton* button = node.GetComponentInChildren<UiButton>(true)) {
            // Locked nodes take presses too, since the marker answers them with a shake.
            button->interactable = true;
            button->normalColor = c;
        }
        m_markers.emplace_back(marker);
        // True for one entry at most, the first undone one. If its unlock has not been seen the
        // sequence plays; otherwise the ring appears straight away.
        if (!done && prevDone) {
            frontier = i;
            if (i > b)
                StartCoroutine(CompleteLevelSequence(
                    prevMarker, Ref<LevelMarker>(marker), i,
                    i > 0 && levels->LevelPrefabNames[static_cast<size_t>(i - 1)].IsGift()));
            else if (marker)
                marker->ShowRingMarker(true);
        }
        prevMarker = marker;
        prevDone = done;
    }

    // Centre on the frontier (the top when everything is done), once per visit.
    UiScrollView* scroll = m_scroll.get();
    const UiRect* view = scroll ? scroll->gameObject().GetComponent<UiRect>() : nullptr;
    const auto offsetFor = [&](int i) {
        Vec2 lo, hi;
        scroll->offsetRange(lo, hi);
        // Brings the entry to the middle of the view: with a view 800 high and a node at 1000, the
        // offset is 400 - 1000 = -600. The clamp leaves entries near either end off centre.
        const float y = 0.5f * view->size().y - NodePosition(i).y;
        return Vec2{0, std::clamp(y, lo.y, hi.y)};
    };
    if (scroll && view && n > 0) {
        const int target = frontier >= 0 ? frontier : n - 1;
        // Skipped on later reloads, so opening a gift does not move the map under the player.
        if (m_canCenter) {
            scroll->setContentOffset(offsetFor(target));
            m_canCenter = false;
        }
        // Overrides the centring above. The stat is written only when the pan finishes, so a pan
        // cut short starts over at the next load.
        if (ReadStat(world(), STAT::TUTORIAL_PAN_COMPLETE, 0) <= 0) {
            m_isPanning = true;
            m_panTimer = 0;
            m_panFrom = offsetFor(n - 1);
            m_panTo = offsetFor(target);
            scroll->setContentOffset(m_panFrom);
        }
    }

    if (GameObject* endless = EndlessButton.get()) {
        // With EndlessUnlocksAt at 5, b = 5 shows the button at once, while a = 4 with b = 4 means
        // the fifth entry was only just completed, so it appears after a delay.
        endless->SetActive(false);
        if (b >= EndlessUnlocksAt)
            endless->SetActive(true);
        else if (a + 1 >= EndlessUnlocksAt)
            StartCoroutine(ShowEndlessButton());
    }
}

// Takes Refs because a reload during the waits can destroy both markers. After a gift the second
// wait is skipped; when there is no previous marker it is kept.
Routine LevelsMenu::CompleteLevelSequence(Ref<LevelMarker> prev, Ref<LevelMarker> next, int i,
                                          bool gift) {
    co_await Wait::RealSeconds(m_delayBeforeComplete);
    if (LevelMarker* p = prev.get()) {
        p->CompleteMarker();
        if (m_delayBeforeUnlock > 0 && !gift) co_await Wait::RealSeconds(m_delayBeforeUnlock);
    } else if (m_delayBeforeUnlock > 0) {
        co_await Wait::RealSeconds(m_delayBeforeUnlock);
    }
    if (LevelMarker* m = next.get()) m->UnlockMarker();
    // Stored after the animation has started, so a sequence stopped during its waits is played
    // again at the next load.
    WriteStat(world(), STAT::MAX_LEVEL_UNLOCKED_SEEN, i);
    co_await Wait::Frame();
}

Routine LevelsMenu::ShowEndlessButton() {
    co_await Wait::RealSeconds(m_delayBeforeShowingEndless);
    if (GameObject* endless = EndlessButton.get()) endless->SetActive(true);
    co_await Wait::Frame();
}

void LevelsMenu::Update() {
    if (!m_isPanning) return;
    UiScrollView* scroll = m_scroll.get();
    const float dt = world().time().unscaledDeltaTime;
    // The pan's clock stands still until the delay is used up, which holds the map at m_panFrom.
    if (m_panDelayBeforePan > 0) {
        m_panDelayBeforePan -= dt;
    } else {
        m_panTimer += dt;
    }
    // A pan time of zero jumps to the end instead of dividing by zero.
    const float t = m_panTime > 0 ? std::clamp(m_panTimer / m_panTime, 0.f, 1.f) : 1.f;
    // Eases in and out: a quarter of the time covers about 0.16 of the way, and half the time
    // covers half.
    const float e = t * t * (3 - 2 * t);
    if (scroll) scroll->setContentOffset(m_panFrom + (m_panTo - m_panFrom) * e);
    if (m_panTimer >= m_panTime) {
        WriteStat(world(), STAT::TUTORIAL_PAN_COMPLETE, 1);
        m_isPanning = false;
    }
}

void LevelsMenu::PlayEndless() {
    LevelManager* levels = LevelManager::InstanceIn(world());
    if (levels && levels->LoadingGift) return;
    if (levels) {
        // Borrows the gift flag to refuse a second press, and gift presses, once the endless run
        // is starting.
        levels->LoadingGift = true;
        levels->SetEndless();
    }
    if (auto* gm = GameManager::InstanceIn(world())) gm->PlayGame();
}

bool LevelsMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "PlayEndless") {
        PlayEndless();
        return true;
    }
    // Other actions belong to the base menu, whose answer is passed back.
    return GameMenu::OnUiAction(action, source);
}

}  // namespace cc
