#pragma once
// The text a value widget writes: the interface label (UiLabel) and the screen text
// (TextRenderer) on the widget's own object, whichever it carries (both get the text). Found
// when the widget first becomes active; a write that changes nothing costs nothing.
//
//   m_text.Find(gameObject());
//   m_text.Set(WidgetText::Number(world(), gm->CurrentScore()));   // "12,345"
#include <string>
#include <vector>

#include "platform/Ref.h"

namespace cc {

class GameObject;
class TextRenderer;
class UiLabel;
class World;

class WidgetText {
  public:
    void Find(const GameObject& obj);
    void Set(const std::string& text);
    // Shows a term's translation with its placeholders filled.
    void SetTerm(const std::string& term, const std::vector<std::string>& args = {});
    bool found() const { return label_ || screenText_; }
    UiLabel* label() const { return label_.get(); }

    // "{0:n0}": a whole number (truncated toward zero) with the language's thousands separator.
    static std::string Number(World& world, double value);

  private:
    Ref<UiLabel> label_;
    Ref<TextRenderer> screenText_;
};

}  // namespace cc
