#pragma once
// One section of the backdrop equalizer: a grid of EqualizerCell lights behind the play field.
// The column under the ball lights from the ball's height downwards, cell after cell with a
// short delay and fading strength, and the light runs on into the top of the section below.
// While no ball exists (the menus) random columns light instead. Sections stack on top of each
// other and leapfrog upward as the camera climbs.
//
// The section placed in the scene registers itself in GameManager::m_equalizers and makes the
// rest of the stack (m_sectionCount sections in all, each m_equalizerHeight above the last) from
// m_sectionPrefab. The first registered section leads the colour drift and is every cell's
// colour source. Cells are made from m_cellPrefab when the section first starts, booked to the
// "Equalizer" creation tag.
//
//   eq.HighlightCell(eq.CellUnder(ball), eq.m_cellDelay, 1, false);
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class EqualizerCell;

// Column and row of a cell; row -1 is below the section.
struct EqualizerCellIndex {
    int column = 0;
    int row = -1;
    constexpr bool operator==(const EqualizerCellIndex&) const = default;
};

class Equalizer : public Component {
  public:
    TemplateRef m_cellPrefab;              // the cell to copy
    TemplateRef m_sectionPrefab;           // the section to copy for the rest of the stack
    int m_sectionCount = 3;                // sections in the stack, this one included
    float m_equalizerHeight = 25.8566f;    // height of one section; the stack's spacing
    Vec2 m_cellDimensions{0, 0};           // columns (x) and rows (y)
    Vec2 m_cellSpacing{0, 0};              // between columns (x) and rows (y)
    float m_cellDelay = 0.05f;             // before the first cell of a highlight lights
    float m_cellDelayInc = 0.05f;          // more for each cell further down
    float m_colorLerpSpeed = 10;           // drift speed from one palette colour to the next
    Vec2 m_colorChangeDelays{1, 2.5f};     // seconds between palette changes
    bool m_eachRowColor = true;            // cells use their column's palette entry
    std::vector<Color> m_colors;           // the palette
    Color m_color{0, 0, 1, 1};             // the drifting colour
    int m_prevColorIdx = 0;                // palette entry drifted from
    int m_colorIdx = 0;                    // and to
    float m_colorTimer = 0;                // drift progress (0 to 1 and beyond)
    float m_changeColorDelay = 0;          // seconds until the next palette change
    Vec2 m_lastCell{0, 0};                 // the cell highlighted last
    float m_randomCellTimer = 0;           // seconds until the next random highlight
    Vec2 m_randomCellDelay{1.5f, 3};       // seconds between random highlights
    int m_randomCellHighlightHeight = 60;  // random highlights start below this row
    bool m_cellFadeOff = true;             // each further cell dimmer; repeats ignored
    float m_cellFadeOffValue = 0.075f;     // how much dimmer

    static void Fields(FieldList<Equalizer>& f);

    bool EachRowColor() const { return m_eachRowColor; }
    int Columns() const;
    int Rows() const;
    // The cell at (column, row), or none.
    EqualizerCell* Cell(int column, int row) const;
    const std::vector<Ref<EqualizerCell>>& Cells() const { return m_cells; }  // column-major

    // Lights the column from `cell`'s row down to row 0 (and on into the section below).
    void HighlightCell(EqualizerCellIndex cell, float delay, float illum, bool overrideCellRepeat);
    // The cell nearest to a world position (row -1 below the section).
    EqualizerCellIndex CellUnder(Vec3 worldPos) const;
    // Switches every cell off (black, no delay).
    void ClearCells();
    // The base colour a cell of `column` shows at full brightness.
    Color CellBaseColor(int column) const { return ColorSource().PaletteColor(column); }
    // The colour of `column` from this section's own palette or drifting colour (what a cell
    // shows when this section is its colour source).
    Color PaletteColor(int column) const;
    // The first registered section (the colour leader), or this one without a game manager.
    const Equalizer& ColorSource() const;

    void Start() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    void BuildStack();
    void BuildGrid();
    void DriftColor(float dt);
    void Step(float dt);  // the section's own frame step, before its cells
    // The highest registered section other than this one standing lower than this one.
    Equalizer* SectionBelow() const;

    std::vector<Ref<EqualizerCell>> m_cells;  // column-major: index c * rows + r
    bool m_built = false;

    // Most cells rest at their glow most of the time, and a resting cell's step changes nothing
    // while its colour source shows the same colours: only the cells that may change are
    // stepped. A cell wakes when its illumination is set, and every cell wakes when the source's
    // colours change.
    friend class EqualizerCell;
    void WakeCell(std::uint32_t index);
    void WakeAll();
    bool SourceChanged(const Equalizer* source);
    std::vector<std::uint32_t> m_busy;  // indices into m_cells
    std::vector<char> m_isBusy;         // by index into m_cells
    Ref<Equalizer> m_cellSource;        // the colour source the cells were given
    const Equalizer* m_seenSource = nullptr;
    bool m_seenEachRow = false;
    std::vector<Color> m_seenColors;
    Color m_seenColor;

    // CellUnder's view of the grid: the world x of each column's bottom cell and the world y of
    // each row's first cell, kept while the grid's size stays the same and those cells are still
    // there with the same poses (a cell's pose version moves with its parents' too).
    struct Probe {
        const EqualizerCell* cell = nullptr;  // none: no cell there
        std::uint64_t pose = 0;               // the cell's pose version when it was read
        float at = 0;
    };
    const std::vector<Probe>& Probes() const;
    mutable std::vector<Probe> m_probes;  // columns, then rows
    mutable int m_probeColumns = -1, m_probeRows = -1;
};

}  // namespace cc
