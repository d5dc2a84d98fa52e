"""Shared pieces of the menu generators (tools/make_*_menus.py, make_level_map.py,
make_character_menu.py): the ink colour, the pill's nine-slice and rect layouts."""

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
