#pragma once
// The level map (menu kind LEVELS): every entry of the level list as a node on a winding path
// that the player scrolls with a finger (a UiScrollView: drag, inertia, elastic edges; a drag
// past the toolkit's threshold never presses a node). Each node is made from one of six
// templates by progress (level open / locked / completed, gift open / locked / opened) and
// carries a LevelMarker.
//
// Progress: a = MAX_LEVEL_COMPLETED (highest completed entry), b = MAX_LEVEL_UNLOCKED_SEEN
// (highest entry whose unlocking the map has shown). Coming back from a completed level or an
// opened gift (the frontier entry lies above b) the map shows the completion of the entry
// before it and then the unlocking of the frontier, and records b; later visits show the
// result at once. The first visit pans once from the top of the map down to the frontier
// (TUTORIAL_PAN_COMPLETE). The endless button shows once EndlessUnlocksAt entries are done.
#include <vector>

#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "ui/GameMenu.h"

namespace cc {

class LevelMarker;
class UiLabel;
class UiRect;
class UiScrollView;

class LevelsMenu : public GameMenu {
  public:
    TemplateRef m_levelOpen, m_levelLocked, m_levelCompleted;
    TemplateRef m_giftOpen, m_giftLocked, m_giftOpened;
    TemplateRef m_pathDot;  // one step of the path between two nodes
    Ref<GameObject> EndlessButton;
    int EndlessUnlocksAt = 4;
    float m_delayBeforeShowingEndless = 1;
    Ref<UiScrollView> m_scroll;
    Ref<UiRect> m_content;         // the scrolled map; nodes are its children, bottom first
    Ref<UiLabel> m_progressLabel;  // "3/40"
    float m_nodeSpacing = 170;     // canvas units between two nodes, upwards
    float m_pathAmplitude = 140;   // the path's swing to the sides
    float m_pathPadding = 260;     // space below the first node and above the last
    int m_dotsPerStep = 3;
    Color m_unlockedColor{1, 1, 1, 1};
    Color m_completedColor{1, 0.86f, 0.4f, 1};
    Color m_lockedColor{0.72f, 0.7f, 0.78f, 1};
    float m_delayBeforeComplete = 0.5f;
    float m_delayBeforeUnlock = 0.5f;
    float m_panTime = 2;
    float m_panDelayBeforePan = 2;
    float m_panTimer = 0;
    bool m_isPanning = false;
    bool m_canCenter = true;

    static void Fields(FieldList<LevelsMenu>& f);

    // Rebuilds every node from the stored progress (each time the map is enabled).
    void LoadLevels();
    // Endless mode from the map.
    void PlayEndless();

    void OnEnable() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

    // The live nodes, in entry order (entries without a node are skipped).
    const std::vector<Ref<LevelMarker>>& Markers() const { return m_markers; }
    // Where the node of entry `i` sits on the map (canvas units from the map's bottom centre).
    Vec2 NodePosition(int i) const;

  private:
    std::vector<Ref<GameObject>> m_nodes;
    std::vector<Ref<LevelMarker>> m_markers;
    Vec2 m_panFrom, m_panTo;
    Routine CompleteLevelSequence(Ref<LevelMarker> prev, Ref<LevelMarker> next, int i, bool gift);
    Routine ShowEndlessButton();
};

}  // namespace cc
