#pragma once
// A horizontal list of CharacterButtons that comes to rest centred on one of them: while not
// dragged it glides its panel towards the button nearest `center` (or the one asked for by
// ScrollToNext / ScrollToPrevious), and UpdateButtons(i) jumps it straight to button i.
// Buttons are evenly spaced children of `panel`; distances are measured on screen.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CharacterButton;
class UiRect;
class UiScrollView;

class ScrollRectSnap : public Component {
  public:
    Ref<UiRect> panel;
    Ref<UiRect> center;
    Ref<UiScrollView> scroll;
    float minMovingSpeed = 0.1f;
    int scrollToIdx = -1;  // -1: none
    int snapToIdx = -1;

    static void Fields(FieldList<ScrollRectSnap>& f);  // in the .cpp

    // Collects the buttons under the panel and jumps to button `idx` on the next frame.
    void UpdateButtons(int idx);
    void StartDrag();
    void EndDrag();
    bool Dragging() const;
    void ScrollToNext();
    void ScrollToPrevious();
    // The button the list is heading for: the one asked for, else the nearest.
    int GetLockedItem() const;
    const std::vector<Ref<CharacterButton>>& Buttons() const { return m_buttons; }

    void Update() override;

  private:
    static float ScreenX(const Ref<CharacterButton>& b);
    void MeasureDistances() const;
    int Nearest() const;
    std::vector<Ref<CharacterButton>> m_buttons;
    mutable std::vector<float> m_distance;  // of each button from the centre, on screen
    bool m_dragging = false;
};

}  // namespace cc
