#pragma once
// Lays the element's active children (those with a UiRect) out in rows of
// cells: from the top-left corner, left to right, then the next row down
// (`vertical`: top to bottom, then the next column). `columns` fixes how many
// cells a row holds (0: as many as fit the width). `childAlignment` places the
// whole block inside the padded rectangle (the same names as text alignment).
// The children's rectangles are driven by the grid: their UiRect fields are
// ignored while they are in it.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiLabel.h"   // UiTextAlign
#include "platform/ui/UiSprite.h"  // UiEdges

namespace cc {

class UiRect;

class UiGrid : public Component {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    UiEdges padding;
    int columns = 0;
    bool vertical = false;  // fill columns first
    UiTextAlign childAlignment = UiTextAlign::UpperLeft;

    static void Fields(FieldList<UiGrid>& f) {
        f.add("cellSize", &UiGrid::cellSize)
            .add("spacing", &UiGrid::spacing)
            .add("padding", &UiGrid::padding)
            .add("columns", &UiGrid::columns)
            .add("vertical", &UiGrid::vertical)
            .add("childAlignment", &UiGrid::childAlignment);
    }

    // Sets the driven rectangles of the children for a parent rectangle of `size`.
    void arrange(Vec2 size) const;
    // The size the cells of `count` children take (with padding), e.g. to size
    // a scroll view's content.
    Vec2 preferredSize(int count, float width) const;
};

}  // namespace cc
