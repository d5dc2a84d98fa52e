/*
 * Steps one section of a stack of lights that climbs with the camera. On start, a section that
 * finds the game manager's list empty fills it, and then the section builds its grid of cells.
 * Each Update runs Step first, which may drift the colour, move the section and light a column,
 * and then ticks the cells listed in m_busy, so what Step changed shows in the same frame.
 * Lighting a cell puts it back in that list through WakeCell, and a colour change at the source
 * puts every cell back.
 */
#include "run/Equalizer.h"

#include <algorithm>
#include <cmath>

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/EqualizerCell.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(Equalizer)

void Equalizer::Fields(FieldList<Equalizer>& f) {
    using E = Equalizer;
    f.add("m_cellPrefab", &E::m_cellPrefab)
        .add("m_sectionPrefab", &E::m_sectionPrefab)
        .add("m_sectionCount", &E::m_sectionCount)
        .add("m_equalizerHeight", &E::m_equalizerHeight)
        .add("m_cellDimensions", &E::m_cellDimensions)
        .add("m_cellSpacing", &E::m_cellSpacing)
        .add("m_cellDelay", &E::m_cellDelay)
        .add("m_cellDelayInc", &E::m_cellDelayInc)
        .add("m_colorLerpSpeed", &E::m_colorLerpSpeed)
        .add("m_colorChangeDelays", &E::m_colorChangeDelays)
        .add("m_eachRowColor", &E::m_eachRowColor)
        .add("m_colors", &E::m_colors)
        .add("m_color", &E::m_color)
        .add("m_prevColorIdx", &E::m_prevColorIdx)
        .add("m_colorIdx", &E::m_colorIdx)
        .add("m_colorTimer", &E::m_colorTimer)
        .add("m_changeColorDelay", &E::m_changeColorDelay)
        .add("m_lastCell", &E::m_lastCell)
        .add("m_randomCellTimer", &E::m_randomCellTimer)
        .add("m_randomCellDelay", &E::m_randomCellDelay)
        .add("m_randomCellHighlightHeight", &E::m_randomCellHighlightHeight)
        .add("m_cellFadeOff", &E::m_cellFadeOff)
        .add("m_cellFadeOffValue", &E::m_cellFadeOffValue);
}

namespace {
constexpr float kLeapfrogReach = 1.75f;  // sections behind the camera by this many heights move

// Gives null for an empty reference as well as for an object without an Equalizer, so callers need
// one test.
Equalizer* SectionOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<Equalizer>() : nullptr;
}
}  // namespace

// The size is stored as a float and truncated: 7.9 gives 7 columns, and a negative value counts as
// none.
int Equalizer::Columns() const {
    return std::max(0, static_cast<int>(m_cellDimensions.x));
}
int Equalizer::Rows() const {
    return std::max(0, static_cast<int>(m_cellDimensions.y));
}

EqualizerCell* Equalizer::Cell(int column, int row) const {
    const int rows = Rows();
    if (column < 0 || row < 0 || column >= Columns() || row >= rows) return nullptr;
    // With 20 rows, column 3 and row 4 give 3 * 20 + 4 = 64.
    const size_t i =
        static_cast<size_t>(column) * static_cast<size_t>(rows) + static_cast<size_t>(row);
    // Columns() and Rows() read fields that can differ from the size the grid was built with, so
    // the index is checked against the real cell count too.
    return i < m_cells.size() ? m_cells[i].get() : nullptr;
}

const Equalizer& Equalizer::ColorSource() const {
    // The choice goes by list order, not by height, so the leader stays the same after it
    // leapfrogs. An empty list, or a front entry without an Equalizer, falls back to this section.
    if (const GameManager* gm = GameManager::InstanceIn(world()))
        if (!gm->m_equalizers.empty())
            if (const Equalizer* first = SectionOf(gm->m_equalizers.front())) return *first;
    return *this;
}

Color Equalizer::PaletteColor(int column) const {
    // Columns past the end of the palette wrap round: with 5 colours, column 7 takes entry 2. A
    // negative column takes entry 0.
    if (m_eachRowColor && !m_colors.empty())
        return m_colors[static_cast<size_t>(std::max(column, 0)) % m_colors.size()];
    return m_color;
}

// ------------------------------------------------------------------ start-up

void Equalizer::Start() {
    // The tag lives until the end of Start, so the section copies and the cells are both made
    // under it.
    World::CreationTag tag(world(), "Equalizer");
    BuildStack();
    BuildGrid();
}

void Equalizer::BuildStack() {
    GameManager* gm = GameManager::InstanceIn(world());
    // Only the section that finds the list empty builds a stack. The copies find it filled and
    // stop here, which keeps them from making copies in turn.
    if (!gm || !gm->m_equalizers.empty()) return;
    // The first section registers itself and makes the rest of the stack above it.
    gm->m_equalizers.push_back(Ref<GameObject>(&gameObject()));
    if (!m_sectionPrefab) return;
    for (int k = 1; k < m_sectionCount; ++k) {
        // Copies share this section's parent, so adding to its local position stacks them evenly:
        // at the default height, k = 2 stands 51.7132 units above it.
        GameObject& copy = Instantiate(world(), *m_sectionPrefab, gameObject().parent());
        copy.setLocalPosition(gameObject().localPosition() +
                              Vec3{0, m_equalizerHeight * static_cast<float>(k), 0});
        gm->m_equalizers.push_back(Ref<GameObject>(&copy));
    }
}

void Equalizer::BuildGrid() {
    // m_built is set only once a prefab is there, so a call without one leaves the grid still to
    // be built.
    if (m_built || !m_cellPrefab) return;
    m_built = true;
    const int cols = Columns(), rows = Rows();
    // The slots start as empty references, and a copy without an EqualizerCell leaves its slot
    // empty. Code that reads m_cells must therefore test each entry.
    m_cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), {});
    Equalizer& source = const_cast<Equalizer&>(ColorSource());
    m_cellSource = Ref<Equalizer>(&source);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            GameObject& o = Instantiate(world(), *m_cellPrefab, &gameObject());
            o.setLocalPosition(o.localPosition() + Vec3{static_cast<float>(c) * m_cellSpacing.x,
                                                        static_cast<float>(r) * m_cellSpacing.y,
                                                        0});
            EqualizerCell* cell = o.GetComponent<EqualizerCell>();
            if (!cell) continue;
            // The cell and m_cellSource get the same section. Update compares the two to tell
            // whether the source it looked up once also serves this cell.
            cell->m_equilizer = Ref<Equalizer>(&source);
            cell->m_colorIdx = c;
            const size_t i =
                static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r);
            m_cells[i] = Ref<EqualizerCell>(cell);
            // This is the section that steps the cell, which need not be its colour source; with
            // m_index it lets SetIllumination wake the right entry.
            cell->m_section = Ref<Equalizer>(this);
            cell->m_index = static_cast<std::uint32_t>(i);
        }
    WakeAll();
}

void Equalizer::WakeCell(std::uint32_t index) {
    // The flag keeps an index from entering m_busy twice, which would fade its cell twice in one
    // frame. Before WakeAll has sized the flags, each index is out of range and ignored.
    if (index >= m_isBusy.size() || m_isBusy[index]) return;
    m_isBusy[index] = 1;
    m_busy.push_back(index);
}

void Equalizer::WakeAll() {
    m_isBusy.assign(m_cells.size(), 1);
    m_busy.resize(m_cells.size());
    for (std::uint32_t i = 0; i < m_busy.size(); ++i) m_busy[i] = i;
}

bool Equalizer::SourceChanged(const Equalizer* source) {
    // What PaletteColor reads: the palette, or the drifting colour without one.
    const bool drifting = source && !(source->m_eachRowColor && !source->m_colors.empty());
    // The drifting colour is compared only when cells show it. With a palette in use m_color still
    // drifts, but waking the whole grid for that would change nothing on screen.
    const bool changed =
        source != m_seenSource ||
        (source && (source->m_eachRowColor != m_seenEachRow || source->m_colors != m_seenColors ||
                    (drifting && !(source->m_color == m_seenColor))));
    if (changed) {
        m_seenSource = source;
        if (source) {
            m_seenEachRow = source->m_eachRowColor;
            m_seenColors = source->m_colors;
            m_seenColor = source->m_color;
        }
    }
    return changed;
}

// ------------------------------------------------------------------ each frame

void Equalizer::DriftColor(float dt) {
    if (m_colors.empty()) return;
    const auto n = static_cast<int>(m_colors.size());
    // The indices are registered fields and the palette's size can vary, so both are clamped into
    // it before use.
    const Color from = m_colors[static_cast<size_t>(std::clamp(m_prevColorIdx, 0, n - 1))];
    const Color to = m_colors[static_cast<size_t>(std::clamp(m_colorIdx, 0, n - 1))];
    // Progress is capped at 1, so the target colour holds until the next change. At the default
    // speed of 10 a drift takes 0.1 s, while changes come 1 to 2.5 s apart.
    m_color = Color::lerp(from, to, std::min(m_colorTimer, 1.f));
    m_colorTimer += dt * m_colorLerpSpeed;
    m_changeColorDelay -= dt;
    if (m_changeColorDelay <= 0) {
        Random& rnd = world().effectsRandom();
        // The old target becomes the new start, so the colour does not jump when the timer returns
        // to 0, provided the drift had finished. The draw does not exclude the current entry.
        m_prevColorIdx = m_colorIdx;
        m_colorIdx = rnd.range(0, n);
        m_colorTimer = 0;
        m_changeColorDelay = rnd.range(m_colorChangeDelays.x, m_colorChangeDelays.y);
    }
}

void Equalizer::Update() {
    const float dt = world().time().deltaTime;
    Step(dt);
    // The cells share a colour source: it is looked up once, not once per cell. A cell given
    // another source than the one it was built with keeps every cell stepping.
    const Equalizer* given = m_cellSource.get();
    const Equalizer* source = given ? &given->ColorSource() : nullptr;
    if (SourceChanged(source)) WakeAll();
    std::size_t kept = 0;
    // The list is compacted in place: kept never passes the read position, so no unread index is
    // overwritten. Nothing called in this loop may wake a cell, since that could grow m_busy while
    // it is being walked.
    for (const std::uint32_t i : m_busy) {
        EqualizerCell* c = m_cells[i].get();
        if (!c) {
            m_isBusy[i] = 0;  // gone for good
            continue;
        }
        bool rests = false;
        // A disabled or inactive cell is not ticked but stays in the list, so it carries on by
        // itself once it is active again.
        if (c->enabled() && c->gameObject().activeInHierarchy()) {
            const Equalizer* e = c->m_equilizer.get();
            c->Tick(dt, e == given ? source : e ? &e->ColorSource() : nullptr);
            // A cell with another source may not rest, because SourceChanged watches only the
            // shared one and would miss its colour changes.
            rests = e == given && c->Resting();
        }
        if (rests)
            m_isBusy[i] = 0;
        else
            m_busy[kept++] = i;
    }
    m_busy.resize(kept);
}

void Equalizer::Step(float dt) {
    if (&ColorSource() == this) DriftColor(dt);

    const GameManager* gm = GameManager::InstanceIn(world());
    if (const FollowBall* follow = FollowBall::InstanceIn(world())) {
        const float y = gameObject().position().y;
        // At the default height a section at y = 0 moves once the highest point passes 45.25. With
        // three sections registered it goes up by 77.57, one whole stack, and lands on top. It
        // moves at most once per call.
        if (follow->GetHeighestPoint() > y + kLeapfrogReach * m_equalizerHeight) {
            const size_t sections = gm ? std::max<size_t>(gm->m_equalizers.size(), 1) : 1;
            gameObject().translate({0, m_equalizerHeight * static_cast<float>(sections), 0});
            // Lights set at the old height would otherwise travel along with the section.
            ClearCells();
        }
    }

    // This runs every frame while a ball exists, and HighlightCell drops the repeats. The return
    // leaves the random timer standing meanwhile.
    if (const CharacterBall* ball = CharacterBall::InstanceIn(world())) {
        HighlightCell(CellUnder(ball->gameObject().position()), m_cellDelay, 1, false);
        return;
    }
    m_randomCellTimer -= dt;
    if (m_randomCellTimer <= 0) {
        Random& rnd = world().effectsRandom();
        const int column = rnd.range(0, Columns());
        // The lower of the two limits applies, so a short grid is not asked for rows it lacks.
        const int row = rnd.range(0, std::min(m_randomCellHighlightHeight, Rows()));
        HighlightCell({column, row}, m_cellDelay, 1, false);
        m_randomCellTimer = rnd.range(m_randomCellDelay.x, m_randomCellDelay.y);
    }
}

const std::vector<Equalizer::Probe>& Equalizer::Probes() const {
    const int cols = Columns(), rows = Rows();
    // Probe i looks at Cell(i, 0) for a column, Cell(0, i - cols) for a row (as Cell() finds
    // them, without its checks for every probe).
    const size_t count = m_cells.size();
    auto cellOf = [&](int i) -> const EqualizerCell* {
        // With 10 columns and 20 rows, probe 3 reads index 60, the bottom of column 3, and probe
        // 14 reads index 4, row 4 of column 0.
        const size_t k = i < cols ? static_cast<size_t>(i) * static_cast<size_t>(rows)
                                  : static_cast<size_t>(i - cols);
        return k < count ? m_cells[k].get() : nullptr;
    };
    // The sizes are compared first because the loop indexes m_probes by them. They start at -1, so
    // the first call always rebuilds.
    bool fresh = cols == m_probeColumns && rows == m_probeRows;
    for (int i = 0; fresh && i < cols + rows; ++i) {
        const Probe& q = m_probes[static_cast<size_t>(i)];
        const EqualizerCell* cell = cellOf(i);
        // The stored cell pointer is only compared, not followed, so a destroyed cell shows up as
        // a mismatch with the empty reference.
        fresh = cell == q.cell && (!cell || cell->gameObject().poseVersion() == q.pose);
    }
    if (fresh) return m_probes;
    m_probeColumns = cols;
    m_probeRows = rows;
    m_probes.assign(static_cast<size_t>(cols + rows), {});
    for (int i = 0; i < cols + rows; ++i)
        if (const EqualizerCell* cell = cellOf(i)) {
            const GameObject& o = cell->gameObject();
            const Vec3 at = o.position();
            m_probes[static_cast<size_t>(i)] = {cell, o.poseVersion(), i < cols ? at.x : at.y};
        }
    return m_probes;
}

EqualizerCellIndex Equalizer::CellUnder(Vec3 p) const {
    const int cols = Columns(), rows = Rows();
    // Row -1 is the answer HighlightCell ignores, so an empty grid lights nothing.
    if (cols == 0 || rows == 0) return {0, -1};
    const std::vector<Probe>& probes = Probes();
    const Probe* rowProbe = probes.data() + cols;
    int column = 0;
    // A negative best means that no cell has been measured yet. On a tie the lower column wins.
    // There is no limit sideways: a position far to the left or right still gets the nearest
    // column.
    float best = -1;
    for (int c = 0; c < cols; ++c)
        if (const Probe& q = probes[static_cast<size_t>(c)]; q.cell) {
            const float d = std::fabs(q.at - p.x);
            if (best < 0 || d < best) best = d, column = c;
        }
    int row = 0;
    best = -1;
    for (int r = 0; r < rows; ++r)
        if (const Probe& q = rowProbe[r]; q.cell) {
            const float d = std::fabs(q.at - p.y);
            if (best < 0 || d < best) best = d, row = r;
        }
    const Probe* first = rowProbe[0].cell ? &rowProbe[0] : nullptr;
    const Probe* second = rows > 1 && rowProbe[1].cell ? &rowProbe[1] : nullptr;
    // Row spacing is measured from the two lowest rows. If either is missing, the margin is 0.
    const float halfRow = first && second ? 0.5f * std::fabs(second->at - first->at) : 0.f;
    if (const Probe& at = rowProbe[row]; at.cell) {
        // With rows at 0, 0.5 and 1 the margin is 0.25: a ball at -0.2 counts as row 0, while one
        // at 1.3 is above the section and gets -1.
        const float y = at.at;
        // Below the bottom row, or above the top one, by more than half a row: not this section.
        if (p.y < y - halfRow || (row == rows - 1 && p.y > y + halfRow)) row = -1;
    }
    return {column, row};
}

Equalizer* Equalizer::SectionBelow() const {
    const GameManager* gm = GameManager::InstanceIn(world());
    if (!gm) return nullptr;
    const float y = gameObject().position().y;
    Equalizer* best = nullptr;
    float bestY = 0;
    // Heights are compared afresh because leapfrogging breaks the list's order. The lowest section
    // finds none.
    for (const Ref<GameObject>& o : gm->m_equalizers) {
        Equalizer* e = SectionOf(o);
        if (!e || e == this) continue;
        const float ey = e->gameObject().position().y;
        if (ey < y && (!best || ey > bestY)) best = e, bestY = ey;
    }
    return best;
}

void Equalizer::HighlightCell(EqualizerCellIndex cell, float delay, float illum,
                              bool overrideCellRepeat) {
    if (cell.row < 0) return;
    const Vec2 asVec{static_cast<float>(cell.column), static_cast<float>(cell.row)};
    // Without this test a ball staying in one cell would relight the column each frame and it
    // would never fade. With m_cellFadeOff off, repeats do relight it.
    if (m_cellFadeOff && asVec == m_lastCell && !overrideCellRepeat) return;
    for (int r = std::min(cell.row, Rows() - 1); r >= 0; --r) {
        EqualizerCell* c = Cell(cell.column, r);
        if (!c) continue;
        // The brightness shows at the cell's next Tick; the delay only holds back the fade. Cells
        // further down therefore stay lit longer.
        c->SetIllumination(illum, delay);
        // With the defaults the cells get 1, 0.925, 0.85 and so on, down to the glow of 0.15 from
        // the thirteenth on. A missing cell uses up neither brightness nor delay.
        if (m_cellFadeOff)
            illum = std::max(illum - m_cellFadeOffValue, c->m_minIlluminationAfterHighlight);
        delay += m_cellDelayInc;
    }
    // The call below passes true, which also stops it from passing the light on, so a highlight
    // reaches one further section at most.
    if (!overrideCellRepeat)
        if (Equalizer* below = SectionBelow())
            below->HighlightCell({cell.column, below->Rows() - 1}, delay, illum, true);
    m_lastCell = asVec;
}

void Equalizer::ClearCells() {
    // Zero lies under the glow level, and Tick only fades from above that level, so cleared cells
    // stay black until they are lit again.
    for (const Ref<EqualizerCell>& c : m_cells)
        if (c) c->SetIllumination(0, 0);
}

void Equalizer::HashState(StateHasher& h) const {
    h.value(m_cells.size());
    h.value(m_built);
}

}  // namespace cc
