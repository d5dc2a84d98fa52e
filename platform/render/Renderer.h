#pragma once
// Base of everything the render system draws: a sorting layer and order, a
// material with named properties, and a draw step. World-space renderers are
// drawn by every camera that shows their layer; screen-space ones (UI images,
// screen text) once over everything, in pixels.
#include <string>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Material.h"

namespace cc {

struct DrawContext;

class Renderer : public Component {
  public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    Material& material() { return material_; }
    const Material& material() const { return material_; }

    virtual bool isScreenSpace() const { return false; }
    // Draws into the current camera (or the screen); culls what is off screen.
    virtual void draw(DrawContext& ctx) const = 0;

    void HashState(StateHasher& h) const override;

  protected:
    // Adds the fields every renderer shares to a derived type's field list.
    template <class T>
    static void addRendererFields(FieldList<T>& f) {
        f.add("sortingLayerName", static_cast<std::string T::*>(&Renderer::sortingLayerName));
        f.add("sortingOrder", static_cast<int T::*>(&Renderer::sortingOrder));
    }

  private:
    Material material_;
};

}  // namespace cc
