#pragma once
// A scrolling view: `content` (a UiRect, usually a child of the view, larger
// than it) moves inside the view's rectangle (`viewport`, default the view's
// own) as the pointer drags it. Put a UiMask on the viewport to clip it.
//
// Released, the content keeps its velocity (`inertia`), slowing down by
// `decelerationRate` per second (the fraction of the speed left after one
// second). Past an edge, `Elastic` lets it go with resistance and springs it
// back in about `elasticity` seconds; `Clamped` stops it at the edge. With
// `snap`, once it slows below `snapSpeed` it glides to the nearest item (the
// active children of `content`) and centres it in the viewport, in about
// `snapTime` seconds, then calls onSnapped with the item's index. Runs on
// unscaled time: it works over a paused game.
#include <functional>
#include <vector>

#include "platform/Ref.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiRect;

enum class UiScrollMovement { Unrestricted, Elastic, Clamped };

class UiScrollView : public UiWidget {
  public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;  // none: the view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    UiScrollMovement movementType = UiScrollMovement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    bool snap = false;
    float snapSpeed = 150;  // canvas units per second
    float snapTime = 0.2f;

    std::vector<std::function<void(UiScrollView&, int)>> onSnapped;  // not data

    static void Fields(FieldList<UiScrollView>& f);

    bool takesDrag() const override { return true; }
    bool takesPress() const override { return false; }
    void onBeginDrag(int pointer, Vec2 at) override;
    void onDrag(int pointer, Vec2 at, Vec2 delta) override;
    void onEndDrag(int pointer, Vec2 at) override;
    void onCancel(int pointer) override;

    void LateUpdate() override;
    void HashState(StateHasher& h) const override;

    bool dragging() const { return dragging_; }
    Vec2 velocity() const { return velocity_; }
    // The content's offset from its rest place (canvas units): the content's
    // anchored position. Setting it stops any motion.
    Vec2 contentOffset() const;
    void setContentOffset(Vec2 offset);
    // The range the offset may take without going past an edge.
    void offsetRange(Vec2& min, Vec2& max) const;
    // Index of the item nearest the viewport's centre (-1: no items).
    int nearestItem() const;
    // Moves the content so that item `index` is centred (clamped to the edges);
    // at once, or gliding in snapTime.
    void scrollToItem(int index, bool animate = true);

  private:
    UiRect* viewRect() const;
    Vec2 offsetFor(int index) const;
    Vec2 rubber(Vec2 offset) const;
    bool dragging_ = false;
    int pointer_ = 0;
    Vec2 velocity_;
    Vec2 dragStartOffset_, lastPointer_;
    Vec2 rawOffset_;   // where the drag would put the content without edges
    Vec2 prevOffset_;  // the content's offset at the last frame
    bool snapping_ = false;
    int snapTarget_ = -1;
    Vec2 snapFrom_, snapTo_;
    float snapT_ = 0;
};

}  // namespace cc

CC_ENUM_NAMES(cc::UiScrollMovement, "Unrestricted", "Elastic", "Clamped")
