/*
 * Places child rectangles in a grid and computes the size such a grid needs. Both methods divide
 * the cells into lines of `perLine`, rows normally and columns when `vertical`, and turn the
 * counts into a block size with gaps only between cells. arrange then writes the driven values of
 * the children, while preferredSize changes nothing.
 */
#include "platform/ui/UiGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/UiRect.h"

namespace cc {

namespace {

// n cells need n * cell + (n - 1) * gap, so n is (span + gap) / (cell + gap) rounded down. A span
// of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addition keeps float
// error from turning an exact fit into 2, and the result is at least 1.
int fitCount(float span, float cell, float gap) {
    if (cell + gap <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((span + gap + 1e-3f) / (cell + gap))));
}

}  // namespace

Vec2 UiGrid::preferredSize(int count, float width) const {
    const float inner = width - padding.left - padding.right;
    const int cols = columns > 0 ? columns : fitCount(inner, cellSize.x, spacing.x);
    const int perLine = std::max(1, cols);
    // Rounds up: 5 cells at 3 per line give 2 lines. With cells of 100 and gaps of 10 that is 320
    // x 210 plus padding in rows; a count of 0 leaves just the padding.
    const int lines = count <= 0 ? 0 : (count + perLine - 1) / perLine;
    const int across = std::min(count, perLine);
    if (vertical) {
        // `columns` counts cells per column when filling columns first.
        return {
            padding.left + padding.right + lines * cellSize.x + std::max(0, lines - 1) * spacing.x,
            padding.top + padding.bottom + across * cellSize.y +
                std::max(0, across - 1) * spacing.y};
    }
    return {
        padding.left + padding.right + across * cellSize.x + std::max(0, across - 1) * spacing.x,
        padding.top + padding.bottom + lines * cellSize.y + std::max(0, lines - 1) * spacing.y};
}

void UiGrid::arrange(Vec2 size) const {
    std::vector<UiRect*> cells;
    // Skipped children take no cell, so the ones after them move up.
    for (GameObject* ch : gameObject().children())
        if (ch->activeSelf() && !ch->destroying())
            if (UiRect* r = ch->GetComponent<UiRect>(); r && r->enabled()) cells.push_back(r);
    if (cells.empty()) return;
    const float innerW = size.x - padding.left - padding.right;
    const float innerH = size.y - padding.top - padding.bottom;
    const int n = static_cast<int>(cells.size());
    int perLine = columns > 0 ? columns
                              : (vertical ? fitCount(innerH, cellSize.y, spacing.y)
                                          : fitCount(innerW, cellSize.x, spacing.x));
    perLine = std::max(1, perLine);
    const int lines = (n + perLine - 1) / perLine;
    const int across = std::min(n, perLine);
    const int cols = vertical ? lines : across, rows = vertical ? across : lines;
    const float blockW = cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
    const float blockH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    const int a = static_cast<int>(childAlignment);
    // The alignment is read as a 3 x 3 table by rows: 5 gives fx = 1 and fy = 0.5, right and
    // middle. A block larger than the inner area makes the leftover negative, so it overflows away
    // from the aligned side, or on both sides when centred.
    const float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;  // 0 left / top .. 1 right / bottom
    // The block's top-left corner, from the parent's top-left (y down).
    const float left = padding.left + (innerW - blockW) * fx;
    const float down = padding.top + (innerH - blockH) * fy;
    for (int i = 0; i < n; ++i) {
        const int line = i / perLine, k = i % perLine;
        const int c = vertical ? line : k, r = vertical ? k : line;
        UiRect& cell = *cells[static_cast<size_t>(i)];
        cell.driven.on = true;
        cell.driven.anchorMin = cell.driven.anchorMax = {0, 1};
        cell.driven.sizeDelta = cellSize;
        // The position is that of the pivot, not the corner. With cells of 100, gaps of 10, no
        // offset and a centred pivot, column 1 and row 1 give x = 110 + 50 = 160 and y = 160,
        // stored as -160 because anchored positions grow upwards.
        const float x = left + c * (cellSize.x + spacing.x) + cellSize.x * cell.pivot.x;
        const float y = down + r * (cellSize.y + spacing.y) + cellSize.y * (1 - cell.pivot.y);
        cell.driven.anchoredPosition = {x, -y};
    }
}

CC_COMPONENT(UiGrid)

}  // namespace cc
