#pragma once
// The interface layer's state in one world: the event system that routes the
// pointer, the canvases it routes to, the click hooks and named actions, the
// safe-area insets and the localisation. Made on first use
// (UiContext::of(world)) and installed as the world input's pointer router, so
// it lives as long as the world.
//
// The event system sees every press before the game does: Input hands it each
// pointer and touch event as the frame loop applies it (window, script or
// test alike). A press on an element that takes the pointer (a widget, or a
// graphic that is a raycast target, on any canvas, the topmost first) belongs
// to the interface: Input then reports no press, hold or release of that
// pointer to the game until it is released, and IsPointerOverUI is true for
// it. Clicks are delivered during the frame's updates (by the first canvas to
// update), so game code reacts inside the frame like everywhere else.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Ref.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiSprite.h"  // UiEdges

namespace cc {

class GameObject;
class UiCanvas;
class UiWidget;
class World;

class UiContext : public PointerRouter {
  public:
    explicit UiContext(World& world);
    ~UiContext() override;
    static UiContext& of(World& world);

    // --- Canvases (they register themselves while enabled).
    void addCanvas(UiCanvas& c);
    void removeCanvas(UiCanvas& c);
    // Enabled canvases, topmost first.
    std::vector<UiCanvas*> canvases() const;

    // --- Pointer routing (called by Input).
    bool pointerDown(int id, Vec2 at) override;
    void pointerMove(int id, Vec2 at) override;
    void pointerUp(int id, Vec2 at) override;
    bool isOverInterface(Vec2 at) const override;
    // The topmost element under a screen point that takes the pointer, or none.
    GameObject* hitTest(Vec2 at) const;
    // The widget that captured pointer `id` (none when it is free or not on a widget).
    UiWidget* captured(int id) const;
    // Presses must move this far (screen points) before they become drags.
    float dragThreshold = 12;

    // --- Delivery (clicks queued by the routing, run in the frame's updates).
    void queueClick(UiWidget& w);
    void dispatch();

    // --- Hooks.
    // Called on every click of every button before its own callbacks (a sound).
    void addClickHook(std::function<void(UiWidget&)> hook);
    // Named actions for buttons whose `action` no receiver above them handles.
    void setAction(const std::string& name, std::function<void(UiWidget&)> action);
    void removeAction(const std::string& name);
    bool runAction(const std::string& name, UiWidget& source);
    // Logs "no handler" once per action name.
    void reportUnhandled(const std::string& action);

    // --- Safe area: insets from the screen's edges in screen points.
    void setSafeArea(UiEdges insets) { safeArea_ = insets; }
    const UiEdges& safeArea() const { return safeArea_; }

    Localization& localization() { return localization_; }
    const Localization& localization() const { return localization_; }

    World& world() const { return world_; }

  private:
    struct Capture {
        int id = 0;
        Ref<UiWidget> press;  // the widget that took the press
        Ref<UiWidget> drag;   // the widget that takes drags (a scroll view)
        Vec2 start, last;
        bool dragging = false;
    };
    Capture* findCapture(int id);
    World& world_;
    std::vector<Ref<UiCanvas>> canvases_;
    mutable std::vector<UiCanvas*> hitOrder_;  // hitTest's canvases, topmost first
    void collectCanvases(std::vector<UiCanvas*>& out) const;
    std::vector<Capture> captures_;
    std::vector<Ref<UiWidget>> clicks_;
    std::vector<std::function<void(UiWidget&)>> clickHooks_;
    std::map<std::string, std::function<void(UiWidget&)>> actions_;
    std::vector<std::string> unhandled_;
    int dispatchedFrame_ = -1;
    UiEdges safeArea_;
    Localization localization_;
};

}  // namespace cc
