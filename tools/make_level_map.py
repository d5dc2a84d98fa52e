#!/usr/bin/env python3
"""Writes the level map (resources/Menus/LevelsMenu.json) and its six node templates
(resources/Menus/LevelNodes/) from the table below.

Run from the repository root after changing a node's look:
    python3 tools/make_level_map.py
"""
import functools
import os

import menukit
from menukit import PILL_SLICE, fixed, label, rect, write

pill = functools.partial(menukit.pill, label_size=32)


# Node templates: file, body sprite, body tint, badge sprite (or None), number shown, action, primary.
NODES = [
    ("LevelOpen", "ui_levels_node", "#7FE8AC", None, True, "LoadLevel", True,
     "A level to play next: mint, with its number; pressed by Enter (and the built-in player)."),
    ("LevelLocked", "ui_levels_node", "#C9C4D4", "ui_levels_lock", False, "LoadLevel", False,
     "A level not yet reached: grey with a padlock; a press shakes it."),
    ("LevelCompleted", "ui_levels_node", "#FFD66B", "ui_levels_star", True, "LoadLevel", False,
     "A completed level: gold with a star; it can be played again."),
    ("GiftOpen", "ui_levels_gift", "#FFFFFF", None, False, "GiveGift", True,
     "A gift waiting to be opened: pressed, it opens the prize wheel (or pays coins)."),
    ("GiftLocked", "ui_levels_gift", "#9A94A8", "ui_levels_lock", False, "GiveGift", False,
     "A gift not yet reached: dimmed, with a padlock."),
    ("GiftOpened", "ui_levels_gift_open", "#FFFFFF", None, False, "GiveGift", False,
     "An opened gift."),
]


def node(name, body, tint, badge, number, action, primary, comment):
    level = action == "LoadLevel"
    button = {"name": "Button", "id": "button", "components": [
        fixed((0.5, 0.5), (120, 120)), {"type": "UiSprite", "sprite": body, "color": "#FFFFFF"},
        {"type": "UiButton", "action": action, "pressedScale": 0.92}] +
        ([{"type": "LoadLevel", "m_delayBeforePlay": 1}] if level else []),
        "children": [{"name": "Icon", "id": "icon", "components": [rect((0, 0), (1, 1)), {"type": "UiSprite", "sprite": body, "color": tint, "raycastTarget": False}],
                      "children": []}]}
    if primary:
        button["tag"] = "AutoPlayPress"
    icon = button["children"][0]["children"]
    if number:
        icon.append(label("Number", text="1", size=44, color="#FFFFFF", outline=3,
                          r=rect((0, 0), (1, 1), (-20, -20), (0, 4)), lid="number"))
    if badge:
        icon.append({"name": "Badge", "components": [fixed((0.5, 0.5), (56, 56), (0, 0) if not number else (38, -38)),
                                                     {"type": "UiSprite", "sprite": badge, "raycastTarget": False}]})
    ring = {"name": "Ring", "id": "ring", "active": False, "components": [
        fixed((0.5, 0.5), (164, 164)), {"type": "UiSprite", "sprite": "ui_levels_ring", "raycastTarget": False}]}
    marker = {"type": "LevelMarker", "m_ringMarker": {"ref": "#ring"}, "m_icon": {"ref": "#icon"},
              "m_pressedDelay": 1.8, "m_fallbackGiftCoins": 100}
    if number:
        marker["m_label"] = {"ref": "#number"}
    return {"name": name, "comment": comment + " Made by tools/make_level_map.py.",
            "components": [fixed((0.5, 0), (170, 170)), marker], "children": [ring, button]}


def levels_menu():
    nodes = {n[0]: "Menus/LevelNodes/" + n[0] for n in NODES}
    comp = {"type": "LevelsMenu",
            "m_levelOpen": nodes["LevelOpen"], "m_levelLocked": nodes["LevelLocked"],
            "m_levelCompleted": nodes["LevelCompleted"], "m_giftOpen": nodes["GiftOpen"],
            "m_giftLocked": nodes["GiftLocked"], "m_giftOpened": nodes["GiftOpened"],
            "m_pathDot": "Menus/LevelNodes/PathDot",
            "EndlessButton": {"ref": "#endless"}, "EndlessUnlocksAt": 4, "m_delayBeforeShowingEndless": 1,
            "m_scroll": {"ref": "#scroll"}, "m_content": {"ref": "#content"},
            "m_progressLabel": {"ref": "#progress"},
            "m_nodeSpacing": 170, "m_pathAmplitude": 140, "m_pathPadding": 260, "m_dotsPerStep": 3,
            "m_unlockedColor": "#FFFFFF", "m_completedColor": "#FFD66B", "m_lockedColor": "#B8B2C6",
            "m_delayBeforeComplete": 0.5, "m_delayBeforeUnlock": 0.5, "m_panTime": 2, "m_panDelayBeforePan": 2}
    scroll = {"name": "Map", "id": "scroll", "components": [
        rect((0, 0), (1, 1)), {"type": "UiSprite", "sprite": "ui_levels_backdrop"}, {"type": "UiMask"},
        {"type": "UiScrollView", "content": {"ref": "#content"}, "vertical": True, "horizontal": False,
         "movementType": "Elastic", "elasticity": 0.12, "inertia": True, "decelerationRate": 0.135}],
        "children": [{"name": "Content", "id": "content", "components": [
            {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
             "anchoredPosition": [0, 0], "sizeDelta": [540, 2000]}]}]}
    top = {"name": "Top Bar", "components": [rect((0, 1), (1, 1), (0, 120), (0, 0), (0.5, 1)),
                                             {"type": "UiSprite", "color": "#3E3560"}],
           "children": [
               label("Title", term="LEVELMAP_TITLE", size=48, color="#FFFFFF", outline=3,
                     r=rect((0, 0), (1, 1), (-260, -40), (0, 4))),
               {"name": "Progress", "components": [fixed((1, 0.5), (130, 56), (-80, 0)),
                                                   {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced",
                                                    "sliceBorder": PILL_SLICE, "border": {"left": 26, "bottom": 26, "right": 26, "top": 26},
                                                    "color": "#FFD66B", "raycastTarget": False}],
                "children": [label("Count", text="0/0", size=28, r=rect((0, 0), (1, 1), (-24, 0), (0, 2)), lid="progress")]},
               pill("Back", "PopOffMenu", fixed((0, 0.5), (130, 64), (80, 0)), "#FFFFFF", "LEVELMAP_BACK"),
           ]}
    endless = pill("Endless", "PlayEndless", fixed((0.5, 0), (240, 80), (0, 64)), "#7FE8AC",
                   "LEVELMAP_ENDLESS", bid="endless", active=False)
    return {"name": "LevelsMenu",
            "comment": "The level map: the level list as nodes on a winding path, scrolled by finger; the next "
                       "node to play wears a ring. Made by tools/make_level_map.py.",
            "components": [rect((0, 0), (1, 1)), {"type": "UiGroup"},
                           {"type": "UiTweenToggle", "property": "Alpha", "closedValue": [0, 0, 0], "openValue": [1, 0, 0],
                            "duration": 0.25, "openEase": "OutSine", "closeEase": "InSine"}, comp],
            "children": [scroll, top, endless]}


def path_dot():
    return {"name": "Path Dot", "comment": "One step of the map's path, tinted by progress. Made by tools/make_level_map.py.",
            "components": [fixed((0.5, 0), (26, 26)), {"type": "UiSprite", "sprite": "ui_levels_dot", "raycastTarget": False}]}


def main():
    out = os.path.join("resources", "Menus")
    os.makedirs(os.path.join(out, "LevelNodes"), exist_ok=True)
    write(os.path.join(out, "LevelsMenu.json"), levels_menu())
    write(os.path.join(out, "LevelNodes", "PathDot.json"), path_dot())
    for n in NODES:
        write(os.path.join(out, "LevelNodes", n[0] + ".json"), node(*n))


if __name__ == "__main__":
    main()
