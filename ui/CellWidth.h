#pragma once
// Keeps a grid's cells as wide as the grid's own rectangle (one column that fills the width);
// the cell height stays as authored. Runs every frame.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CellWidth : public Component {
  public:
    static void Fields(FieldList<CellWidth>&) {}
    void LateUpdate() override;
};

}  // namespace cc
