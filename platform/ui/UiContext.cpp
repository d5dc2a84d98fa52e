/*
 * Turns raw pointer events into presses, drags and clicks on widgets. pointerDown finds the
 * topmost hit, picks a press and a drag widget from it upwards and stores them as a capture under
 * the pointer's id; pointerMove may turn the press into a drag, and pointerUp ends the capture. A
 * release inside the pressed widget queues a click, which dispatch delivers later, during the
 * frame's updates. Enabled canvases register here and are tested topmost first.
 */
#include "platform/ui/UiContext.h"

#include <SDL.h>

#include <algorithm>

#include "platform/World.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiWidget.h"

namespace cc {

UiContext::UiContext(World& world) : world_(world) {}
UiContext::~UiContext() = default;

// The world's input owns the context as its router. If there is no router, or one of another type,
// a new context takes its place; the reference is taken before the pointer is moved away.
UiContext& UiContext::of(World& world) {
    if (auto* c = dynamic_cast<UiContext*>(world.input().router())) return *c;
    auto made = std::make_shared<UiContext>(world);
    UiContext& ref = *made;
    world.input().setRouter(std::move(made));
    return ref;
}

// ------------------------------------------------------------------ canvases

void UiContext::addCanvas(UiCanvas& c) {
    for (auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.emplace_back(&c);
}

void UiContext::removeCanvas(UiCanvas& c) {
    // Entries whose canvas is gone are swept out in the same pass.
    std::erase_if(canvases_, [&](const Ref<UiCanvas>& r) { return !r || r.get() == &c; });
}

std::vector<UiCanvas*> UiContext::canvases() const {
    std::vector<UiCanvas*> out;
    collectCanvases(out);
    return out;
}

void UiContext::collectCanvases(std::vector<UiCanvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (r && r->isActiveAndEnabled()) out.push_back(r.get());
    // Topmost first: higher sorting order, then made later (drawn later). Objects' creation ids
    // are unique, so the order is total and an in-place sort needs no buffer.
    std::sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->gameObject().creationId() > b->gameObject().creationId();
    });
}

// ------------------------------------------------------------------ routing

GameObject* UiContext::hitTest(Vec2 at) const {
    // A kept list: pointer tests run several times a frame.
    collectCanvases(hitOrder_);
    // The list holds raw pointers, which is why it is refilled on each call and not trusted from
    // an earlier one.
    for (UiCanvas* c : hitOrder_)
        if (GameObject* hit = c->hitTest(at)) return hit;
    return nullptr;
}

bool UiContext::isOverInterface(Vec2 at) const {
    return hitTest(at) != nullptr;
}

UiContext::Capture* UiContext::findCapture(int id) {
    for (auto& c : captures_)
        if (c.id == id) return &c;
    return nullptr;
}

UiWidget* UiContext::captured(int id) const {
    for (auto& c : captures_)
        if (c.id == id) return c.dragging ? c.drag.get() : c.press.get();
    return nullptr;
}

bool UiContext::pointerDown(int id, Vec2 at) {
    // A second press with the same id, with no release between, replaces the earlier capture.
    std::erase_if(captures_, [id](const Capture& c) { return c.id == id; });
    GameObject* hit = hitTest(at);
    if (!hit) return false;
    Capture cap;
    cap.id = id;
    cap.start = cap.last = at;
    // The nearest widget from the element up that takes presses, and the
    // nearest that takes drags.
    for (GameObject* o = hit; o; o = o->parent()) {
        for (UiWidget* w : o->GetComponents<UiWidget>()) {
            if (!w->enabled()) continue;
            // A press widget is chosen even when it is not interactable, so a disabled button does
            // not hand the press to a widget above it; it is dropped after the loop. A drag widget
            // must be interactable, so the search goes on past a disabled one.
            if (!cap.press && w->takesPress()) cap.press = w;
            if (!cap.drag && w->takesDrag() && w->isInteractable()) cap.drag = w;
        }
        if (cap.drag && cap.press) break;
    }
    if (cap.press && !cap.press->isInteractable()) cap.press.reset();
    if (cap.press) cap.press->onPress(id, at);
    // Stored even with neither widget set, and the press is still claimed: a plain raycast target
    // keeps it from the game.
    captures_.push_back(std::move(cap));
    return true;
}

void UiContext::pointerMove(int id, Vec2 at) {
    Capture* c = findCapture(id);
    if (!c) return;
    const Vec2 delta = at - c->last;
    c->last = at;
    // Distance is measured from the press, so slow movement adds up. With a threshold of 12, a
    // press at x = 100 moved to 105 and then 113 starts the drag at 13 points. The first onDrag
    // gets the full 13, not the last step of 8, so the content catches up with the pointer. The
    // press is cancelled first and can no longer click.
    if (!c->dragging && c->drag && Vec2::distance(at, c->start) >= dragThreshold) {
        c->dragging = true;
        if (c->press) c->press->onCancel(id);
        c->press.reset();
        c->drag->onBeginDrag(id, c->start);
        c->drag->onDrag(id, at, at - c->start);
        return;
    }
    if (c->dragging && c->drag) c->drag->onDrag(id, at, delta);
}

void UiContext::pointerUp(int id, Vec2 at) {
    Capture* c = findCapture(id);
    if (!c) return;
    // The capture is taken out before the callbacks run, so they find the pointer free and can
    // change the list without touching `cap`.
    Capture cap = std::move(*c);
    std::erase_if(captures_, [id](const Capture& k) { return k.id == id; });
    if (cap.dragging) {
        if (cap.drag) cap.drag->onEndDrag(id, at);
        return;
    }
    if (!cap.press) return;
    // A click is a release inside the widget that took the press.
    bool inside = false;
    // Walking up from the hit makes a release on a label inside a button count as inside. An
    // unrelated element lying over the button makes it count as outside.
    for (GameObject* o = hitTest(at); o && !inside; o = o->parent())
        inside = o == &cap.press->gameObject();
    cap.press->onRelease(id, at, inside);
    if (inside && cap.press->isInteractable()) queueClick(*cap.press);
}

// ------------------------------------------------------------------ delivery

void UiContext::queueClick(UiWidget& w) {
    clicks_.emplace_back(&w);
}

void UiContext::dispatch() {
    if (dispatchedFrame_ == world_.time().frameCount) return;
    dispatchedFrame_ = world_.time().frameCount;
    std::vector<Ref<UiWidget>> now;
    // After the swap, a click queued by a handler lands in the emptied list and waits for the next
    // frame's dispatch, and the loop does not walk a list that is growing.
    now.swap(clicks_);
    for (auto& w : now) {
        // State is checked again because the widget may have been disabled or destroyed since the
        // release. The second test of `w` covers a hook that destroys it.
        if (!w || !w->isActiveAndEnabled() || !w->isInteractable()) continue;
        for (auto& hook : clickHooks_) hook(*w);
        if (w) w->handleClick();
    }
}

void UiContext::addClickHook(std::function<void(UiWidget&)> hook) {
    clickHooks_.push_back(std::move(hook));
}

void UiContext::setAction(const std::string& name, std::function<void(UiWidget&)> action) {
    actions_[name] = std::move(action);
}

void UiContext::removeAction(const std::string& name) {
    actions_.erase(name);
}

// False means that nothing ran: the name is unknown or its function is empty.
bool UiContext::runAction(const std::string& name, UiWidget& source) {
    auto it = actions_.find(name);
    if (it == actions_.end() || !it->second) return false;
    auto f = it->second;  // the action may replace itself
    f(source);
    return true;
}

void UiContext::reportUnhandled(const std::string& action) {
    // Reported names are kept for the context's life, so pressing the same button again logs
    // nothing more.
    if (std::find(unhandled_.begin(), unhandled_.end(), action) != unhandled_.end()) return;
    unhandled_.push_back(action);
    SDL_Log("interface: no handler for the button action \"%s\"", action.c_str());
}

}  // namespace cc
