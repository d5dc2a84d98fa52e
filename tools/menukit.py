"""Shared pieces of the menu generators (tools/make_*_menus.py, make_level_map.py,
make_character_menu.py): the ink colour, the pill's nine-slice, rect layouts and the common
building blocks (labels, sprites, pills, panels, the wallet, a menu's root)."""

import json

INK = "#2B2440"
PILL_SLICE = {"left": 0.19, "bottom": 0.48, "right": 0.19, "top": 0.48}
PILL_BORDER = {"left": 34, "bottom": 34, "right": 34, "top": 34}


def rect(amin, amax, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    """A UiRect anchored between amin and amax (fractions of the parent)."""
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fixed(anchor, size, pos=(0, 0)):
    """A UiRect of a fixed size at one anchor."""
    return rect(anchor, anchor, size, pos)


def write(path, obj):
    """Writes a menu or template as the game's JSON (one space indent, UTF-8, final newline)."""
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")


def label(name, term=None, text=None, size=30, color=INK, r=None, align=None, wrap=False, lid=None,
          outline=0, active=True, args=None, raycast=None):
    """A best-fit UiLabel filling `r` (the whole parent by default). `raycast=False` lets presses
    through to what lies under it."""
    comp = {"type": "UiLabel", "fontSize": size, "color": color, "bestFit": True,
            "minFontSize": max(12, size // 2)}
    if outline:
        comp["outlineWidth"] = outline
        comp["outlineColor"] = INK
    if term:
        comp["term"] = term
    if args:
        comp["args"] = args
    if text is not None:
        comp["text"] = text
    if align:
        comp["alignment"] = align
    if wrap:
        comp["wrap"] = True
    if raycast is not None:
        comp["raycastTarget"] = raycast
    o = {"name": name, "components": [r or rect((0, 0), (1, 1)), comp]}
    if lid:
        o["id"] = lid
    if not active:
        o["active"] = False
    return o


def sprite(name, art, r, lid=None, active=True, raycast=False, color=None, preserve_aspect=True,
           sliced=None, extra=None):
    """A UiSprite of the art entry `art`; `sliced` is (sliceBorder, border) for a nine-slice."""
    s = {"type": "UiSprite", "sprite": art}
    if preserve_aspect:
        s["preserveAspect"] = True
    if sliced:
        s.update({"imageType": "Sliced", "sliceBorder": sliced[0], "border": sliced[1]})
    if not raycast:
        s["raycastTarget"] = False
    if color:
        s["color"] = color
    o = {"name": name, "components": [r, s] + (extra or [])}
    if lid:
        o["id"] = lid
    if not active:
        o["active"] = False
    return o


def pill(name, action, r, color, term=None, text=None, tag=None, bid=None, extra=None, interactable=True,
         children=None, active=True, label_size=34, label_rect=None, label_id=None, label_args=None,
         pressed_scale=None):
    """A pill-shaped UiButton with a centred label (when it has a term or a text)."""
    button = {"type": "UiButton", "action": action}
    if pressed_scale is not None:
        button["pressedScale"] = pressed_scale
    if not interactable:
        button["interactable"] = False
    o = {"name": name, "components": [
        r, {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced", "sliceBorder": PILL_SLICE,
            "border": PILL_BORDER, "color": color}, button] + (extra or [])}
    if tag:
        o["tag"] = tag
    if bid:
        o["id"] = bid
    if not active:
        o["active"] = False
    kids = []
    if term or text is not None:
        kids.append(label("Label", term=term, text=text, size=label_size,
                          r=label_rect or rect((0, 0), (1, 1), (-36, 0), (0, 3)), lid=label_id,
                          **(label_args or {})))
    o["children"] = kids + (children or [])
    return o


def panel(name, r, color="#FFF8EC", children=None, takes_pointer=True):
    """A rounded card behind a group of controls."""
    s = {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced", "sliceBorder": PILL_SLICE,
         "border": {"left": 40, "bottom": 40, "right": 40, "top": 40}, "color": color}
    if not takes_pointer:
        s["raycastTarget"] = False
    return {"name": name, "components": [r, s], "children": children or []}


def coin_row(r):
    """The wallet: a coin and the player's coin total."""
    return {"name": "Wallet", "components": [r], "children": [
        sprite("Coin", "ui_coin", fixed((0, 0.5), (48, 48), (24, 0))),
        {"name": "Count", "components": [rect((0, 0), (1, 1), (-60, 0), (30, 0)),
                                          {"type": "UiLabel", "fontSize": 36, "color": "#FFFFFF",
                                           "alignment": "MiddleLeft", "outlineWidth": 2, "outlineColor": INK},
                                          {"type": "CoinUI", "ShowTotalCoins": True}]}]}


def menu_root(name, kind_component, children, comment):
    """A full-screen menu that fades in and out, with its menu component."""
    return {"name": name, "comment": comment, "components": [
        rect((0, 0), (1, 1)), {"type": "UiGroup"},
        {"type": "UiTweenToggle", "property": "Alpha", "closedValue": [0, 0, 0], "openValue": [1, 0, 0],
         "duration": 0.25, "openEase": "OutSine", "closeEase": "InSine"},
        kind_component], "children": children}


def privacy_page(pill_fn=pill):
    """The privacy page over a title menu (hidden until opened); `pill_fn` makes its Close button in
    the menu's own pill style."""
    return {"name": "Privacy Page", "id": "privacy", "active": False, "components": [
        rect((0, 0), (1, 1)), {"type": "UiSprite", "color": "#2B2440D0"}],
        "children": [panel("Panel", rect((0.06, 0.18), (0.94, 0.82)), children=[
            label("Heading", term="TITLE_PRIVACY_HEADING", size=40,
                  r=rect((0, 1), (1, 1), (-60, 70), (0, -60), (0.5, 1))),
            label("Body", term="TITLE_PRIVACY_BODY", size=26, wrap=True, align="UpperLeft",
                  r=rect((0, 0), (1, 1), (-70, -300), (0, -10))),
            pill_fn("Close", "ClosePrivacyPolicy", fixed((0.5, 0), (220, 80), (0, 70)), "#7FE8AC",
                    term="UI_CLOSE", tag="AutoPlayPress")])]}
