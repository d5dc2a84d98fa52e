/*
 * Writes the object's rectangle width into its grid's cell width, and does nothing when either
 * component is missing.
 */
#include "ui/CellWidth.h"

#include "platform/GameObject.h"
#include "platform/ui/UiGrid.h"
#include "platform/ui/UiRect.h"

namespace cc {

CC_COMPONENT(CellWidth)

void CellWidth::LateUpdate() {
    UiGrid* grid = gameObject().GetComponent<UiGrid>();
    const UiRect* rect = gameObject().GetComponent<UiRect>();
    if (grid && rect) grid->cellSize.x = rect->size().x;
}

}  // namespace cc
