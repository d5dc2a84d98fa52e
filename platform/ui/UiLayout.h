#pragma once
// The layout walk shared by drawing, hit testing and the rectangle queries.
// Internal to platform/ui.
#include "platform/GameObject.h"
#include "platform/ui/UiCanvas.h"

namespace cc::uilayout {

// The state of `obj`, a child of an element in state `parent` (already
// narrowed by the parent's mask: see forChildren).
UiNode child(const UiNode& parent, const GameObject& obj);
// The state the children of an element in state `node` start from: its mask
// clips them. Also lets a layout group on `obj` arrange them.
UiNode forChildren(const UiNode& node, const GameObject& obj);
// The state of any object, resolved through its parents up to its canvas
// (the screen at scale 1 when it is under none).
UiNode resolve(const GameObject& obj);
// The canvas whose tree holds `obj` (none when under none). An object that
// carries an enabled canvas is its own root.
UiCanvas* canvasOf(const GameObject& obj);
// True when the object starts a tree of its own (carries an enabled canvas).
bool isCanvasRoot(const GameObject& obj);

// The screen bounds of a rectangle placed by `toScreen`.
UiBox screenBounds(const Affine2& toScreen, const UiBox& r);
UiBox intersect(const UiBox& a, const UiBox& b);

}  // namespace cc::uilayout
