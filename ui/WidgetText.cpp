/*
 * Writes one text to whichever of the two text components an object carries, after Find has looked
 * them up. Both setters compare first and write only on a difference.
 */
#include "ui/WidgetText.h"

#include "platform/GameObject.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"

namespace cc {

void WidgetText::Find(const GameObject& obj) {
    label_ = obj.GetComponent<UiLabel>();
    screenText_ = obj.GetComponent<TextRenderer>();
}

void WidgetText::Set(const std::string& text) {
    // A label that still holds a term is written even if its text already matches, so it does not
    // stay tied to the term.
    if (UiLabel* l = label_.get(); l && (l->text != text || !l->term.empty())) l->setText(text);
    if (TextRenderer* t = screenText_.get(); t && t->text != text) t->text = text;
}

void WidgetText::SetTerm(const std::string& term, const std::vector<std::string>& args) {
    if (UiLabel* l = label_.get(); l && (l->term != term || l->args != args))
        l->setTerm(term, args);
    // TextRenderer is given plain text, so the term is translated here on each call and the result
    // compared; after a language change the next call updates it.
    if (TextRenderer* t = screenText_.get()) {
        const Localization& loc = UiContext::of(t->world()).localization();
        std::string shown = args.empty() ? loc.translate(term) : loc.format(term, args);
        if (t->text != shown) t->text = std::move(shown);
    }
}

std::string WidgetText::Number(World& world, double value) {
    return UiContext::of(world).localization().number(value);
}

}  // namespace cc
