#pragma once
// Sizes a horizontal list's content to its children: width = 2 x (first child's anchored x) +
// (largest x - smallest x) over the children with a rectangle; the height stays. A content
// without child rectangles keeps its width. Runs every frame.
#include <vector>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ContentAutoSize : public Component {
  public:
    static void Fields(FieldList<ContentAutoSize>&) {}
    // The width for the children's anchored x positions (none: no change).
    static bool WidthFor(const std::vector<float>& xs, float& width);
    void LateUpdate() override;
};

}  // namespace cc
