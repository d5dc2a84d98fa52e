#!/usr/bin/env python3
"""Writes the character menu (resources/Menus/CharacterMenu.json), its figure template
(resources/Menus/CharacterMenuFigure.json) and the figure's moves
(resources/Menus/Anim/CharacterMenuFigure.json) from the tables below.

The carousel is a ring seen from the front: SLOTS slots spread over the ellipse (RING_A wide,
RING_B deep), the front one the focus; slots shrink and sink back towards the rear. Run from
the repository root after changing the ring or the layout:
    python3 tools/make_character_menu.py
"""
import math
import os

import menukit
from menukit import coin_row, fixed, label, privacy_page, rect, sprite, write


def pill(name, action, r, color, bid=None, **kw):
    """The menu's pills press to 0.92 and name their label after the button."""
    return menukit.pill(name, action, r, color, bid=bid, label_id=bid and bid + "Label", pressed_scale=0.92, **kw)


# The ring (world units, relative to the menu's root).
SLOTS = 11            # slot 5 is the front
SLOT_ANGLE = 30.0     # degrees between slots
RING_A, RING_B = 2.45, 0.72
RING_Y = -0.99        # height of the stage top's centre
FRONT_SCALE, BACK_SCALE = 2.3, 0.85
BALL_RADIUS = 0.3     # half the look's size at scale 1
CAMERA_Y = -0.9       # the stage camera's height: the ring sits a little below the screen centre
VIEW_WIDTH = 6.0
# Where the menu's stage stands in the world: far beside the play field, never in its view.
STAGE_AT = [1000, 0, 0]

TRIGGERS = ["Focused", "NotFocused", "ShiftLeft", "ShiftRight", "ShiftFocusedLeft",
            "ShiftFocusedRight", "Equip", "Unlock", "Land"]


def slots():
    out = []
    focus = SLOTS // 2
    for k in range(SLOTS):
        a = math.radians((k - focus) * SLOT_ANGLE)
        front = (1 + math.cos(a)) / 2          # 1 at the front, 0 right at the back
        scale = BACK_SCALE + (FRONT_SCALE - BACK_SCALE) * front ** 1.3
        foot = RING_Y - RING_B * math.cos(a)
        y = foot + BALL_RADIUS * scale + 0.04
        z = 5 - 4 * math.cos(a)                # nearer figures draw over farther ones
        out.append({"name": f"Slot {k}", "id": f"slot{k}", "position": [round(RING_A * math.sin(a), 4), round(y, 4), round(z, 4)],
                    "scale": [round(scale, 4), round(scale, 4), 1]})
    return out


# ------------------------------------------------------------------ the figure and its moves

def figure():
    return {"name": "Character Figure", "comment": "One figure of the carousel: its look is made in VisualContainer; the shadow and the lock badge scale with it. Made by tools/make_character_menu.py.",
            "components": [
                {"type": "CharacterDisplay", "m_lockedIcon": {"ref": "Lock"}, "m_visualContainer": {"ref": "VisualContainer"}},
                {"type": "Animator", "controller": "Menus/Anim/CharacterMenuFigure", "updateMode": "UnscaledTime"},
                {"type": "CharacterMenuMaterials"}],
            "children": [
                {"name": "Shadow", "position": [0, -BALL_RADIUS + 0.01, 0.05],
                 "components": [{"type": "SpriteRenderer", "sprite": "char_shadow", "sortingOrder": 6}]},
                {"name": "VisualContainer"},
                {"name": "Lock", "active": False, "position": [0, -0.02, -0.02], "scale": 0.9,
                 "components": [{"type": "SpriteRenderer", "sprite": "char_lock", "sortingOrder": 20}]}]}


def channel(path, prop, *keys):
    return {"path": path, "property": prop, "curve": {"keys": [[t, v, 0, 0] for t, v in keys]}}


def moves():
    v = "VisualContainer"
    states = [
        {"name": "Rest", "clip": {"length": 0.1, "channels": [
            channel(v, "position.y", (0, 0)), channel(v, "scale.x", (0, 1)), channel(v, "scale.y", (0, 1)),
            channel(v, "rotation", (0, 0)), channel("Shadow", "scale.x", (0, 1))]}},
        {"name": "Idle", "clip": {"length": 1.4, "wrap": "Loop", "channels": [
            channel(v, "position.y", (0, 0), (0.7, 0.12), (1.4, 0)),
            channel(v, "scale.x", (0, 1.04), (0.7, 0.97), (1.4, 1.04)),
            channel(v, "scale.y", (0, 0.96), (0.7, 1.04), (1.4, 0.96)),
            channel(v, "rotation", (0, 0), (0.35, 5), (1.05, -5), (1.4, 0)),
            channel("Shadow", "scale.x", (0, 1), (0.7, 0.82), (1.4, 1))]}},
        {"name": "Hop", "clip": {"length": 0.55, "channels": [
            channel(v, "position.y", (0, 0), (0.22, 0.42), (0.42, 0), (0.55, 0)),
            channel(v, "scale.x", (0, 1.15), (0.1, 0.9), (0.42, 1.15), (0.55, 1)),
            channel(v, "scale.y", (0, 0.85), (0.1, 1.12), (0.42, 0.85), (0.55, 1)),
            channel(v, "rotation", (0, 0)),
            channel("Shadow", "scale.x", (0, 1.1), (0.22, 0.65), (0.42, 1.1), (0.55, 1))]}},
        {"name": "Unlock", "clip": {"length": 0.9, "channels": [
            channel(v, "position.y", (0, 0), (0.3, 0.3), (0.6, 0), (0.9, 0)),
            channel(v, "rotation", (0, 0), (0.6, 360), (0.9, 360)),
            channel(v, "scale.x", (0, 0.6), (0.35, 1.3), (0.9, 1)),
            channel(v, "scale.y", (0, 0.6), (0.35, 1.3), (0.9, 1)),
            channel("Shadow", "scale.x", (0, 1), (0.3, 0.7), (0.6, 1))]}},
        {"name": "Land", "clip": {"length": 0.6, "channels": [
            channel(v, "position.y", (0, 1.4), (0.28, 0), (0.42, 0.12), (0.6, 0)),
            channel(v, "scale.x", (0, 0.9), (0.28, 1.2), (0.42, 0.95), (0.6, 1)),
            channel(v, "scale.y", (0, 1.1), (0.28, 0.8), (0.42, 1.05), (0.6, 1)),
            channel(v, "rotation", (0, 0)),
            channel("Shadow", "scale.x", (0, 0.4), (0.28, 1.15), (0.6, 1))]}},
    ]
    target = {"Focused": "Idle", "ShiftFocusedLeft": "Idle", "ShiftFocusedRight": "Idle",
              "NotFocused": "Rest", "ShiftLeft": "Rest", "ShiftRight": "Rest",
              "Equip": "Hop", "Unlock": "Unlock", "Land": "Land"}
    # Every trigger is taken at once (also into the state the figure is in), so none waits
    # around to fire later.
    transitions = [{"from": "any", "to": target[t], "conditions": [{"trigger": t}], "canTransitionToSelf": True}
                   for t in TRIGGERS]
    transitions += [{"from": s, "to": "Idle", "exitTime": 1} for s in ("Hop", "Unlock", "Land")]
    return {"parameters": [{"name": t, "type": "Trigger"} for t in TRIGGERS], "default": "Rest",
            "states": states, "transitions": transitions}


# ------------------------------------------------------------------ the interface

def round_button(name, action, art, r, children=None, lid=None):
    o = {"name": name, "components": [r, {"type": "UiSprite", "sprite": art, "preserveAspect": True},
                                      {"type": "UiButton", "action": action, "pressedScale": 0.88}],
         "children": children or []}
    if lid:
        o["id"] = lid
    return o


def switch(name, action, on_art, off_art, on_id, off_id, r):
    return round_button(name, action, "char_disc", r, children=[
        sprite("On", on_art, rect((0, 0), (1, 1), (-26, -26)), lid=on_id),
        sprite("Off", off_art, rect((0, 0), (1, 1), (-26, -26)), lid=off_id)])


def interface():
    privacy = privacy_page(pill)
    buy = pill("Buy", "Purchase", fixed((0.5, 0.5), (250, 92), (0, -150)), "#FFD66B", bid="buy", active=False,
               extra=[{"type": "CharacterPurchaseButton", "m_menu": {"ref": ""}, "m_costText": {"ref": "#cost"}}],
               children=[{"name": "Coin", "components": [fixed((0, 0.5), (46, 46), (46, 0)), {"type": "UiSprite", "sprite": "ui_coin", "raycastTarget": False}]},
                         label("Cost", text="00", size=40, r=rect((0, 0), (1, 1), (-90, 0), (26, 3)), lid="cost")])
    equipped = {"name": "Equipped", "id": "equipped", "active": False, "components": [fixed((0.5, 0.5), (250, 92), (0, -150))],
                "children": [sprite("Check", "char_check", fixed((0, 0.5), (60, 60), (40, 0))),
                             label("Label", term="CHARMENU_EQUIPPED", size=36, color="#FFFFFF", outline=3,
                                   r=rect((0, 0), (1, 1), (-80, 0), (36, 0)))]}
    card = {"name": "Name Card", "components": [fixed((0.5, 0.5), (360, 104), (0, 250)),
                                                {"type": "UiSprite", "sprite": "char_card", "imageType": "Sliced",
                                                 "sliceBorder": {"left": 0.2, "bottom": 0.4, "right": 0.2, "top": 0.4},
                                                 "border": {"left": 40, "bottom": 40, "right": 40, "top": 40}, "raycastTarget": False}],
            "children": [label("Name", term="CHARACTER_BUBBLEGUM", size=46, r=rect((0, 0), (1, 1), (-40, -16), (0, 4)), lid="name")]}
    children = [
        label("Heading", term="CHARMENU_HEADING", size=44, color="#FFFFFF", outline=3,
              r=rect((0.5, 1), (0.5, 1), (300, 60), (0, -136))),
        coin_row(fixed((1, 1), (170, 56), (-95, -58))),
        pill("Back", "PopOffMenu", fixed((0, 1), (140, 64), (86, -58)), "#A3DEF9", term="CHARMENU_BACK", bid="back",
             label_size=28),
        {"name": "Title Buttons", "id": "titleButtons", "components": [rect((0, 0), (1, 1))], "children": [
            pill("Shop", "PushMenu", fixed((0, 1), (128, 64), (78, -58)), "#FFD66B", term="CHARMENU_SHOP", label_size=28,
                 extra=[{"type": "MenuButton", "m_menu": "SHOP"}]),
            pill("Upgrades", "PushMenu", fixed((0, 1), (150, 64), (226, -58)), "#A3DEF9", term="CHARMENU_UPGRADES",
                 label_size=26, extra=[{"type": "MenuButton", "m_menu": "UPGRADE_SCREEN"}])]},
        card,
        label("Status", term="CHARMENU_OWNED", size=28, color="#FFF7E8", outline=2,
              r=fixed((0.5, 0.5), (440, 44), (0, 176)), lid="status"),
        round_button("Previous", "ScrollToPrevious", "char_arrow_left", fixed((0, 0.5), (84, 84), (52, 10))),
        round_button("Next", "ScrollToNext", "char_arrow_right", fixed((1, 0.5), (84, 84), (-52, 10))),
        pill("Equip", "EquipCharacter", fixed((0.5, 0.5), (250, 92), (0, -150)), "#7FE8AC", term="CHARMENU_EQUIP",
             bid="equip", active=False),
        buy,
        equipped,
        pill("Play", "PlayGame", fixed((0.5, 0), (300, 116), (0, 200)), "#7FE8AC", term="CHARMENU_PLAY",
             tag="AutoPlayPress", bid="play", interactable=False, label_size=44),
        switch("Music", "ToggleMusic", "ui_pm_music_on", "ui_pm_music_off", "musicOn", "musicOff",
               fixed((0.5, 0), (76, 76), (-200, 70))),
        switch("Sound", "ToggleSFX", "ui_pm_sfx_on", "ui_pm_sfx_off", "sfxOn", "sfxOff",
               fixed((0.5, 0), (76, 76), (-112, 70))),
        pill("Privacy", "OpenPrivacyPolicy", fixed((0.5, 0), (200, 60), (150, 70)), "#FFFFFF", term="CHARMENU_PRIVACY",
             label_size=26),
        privacy,
    ]
    return {"name": "Interface", "id": "interface", "components": [{"type": "UiCanvas", "sortingOrder": 5}, {"type": "UiGroup"}],
            "children": children}


def stage():
    return [
        {"name": "Stage Camera", "id": "camera", "position": [0, CAMERA_Y, -10],
         "components": [{"type": "Camera", "orthographicSize": 5.33, "backgroundColor": "#4B3B78", "depth": 1}]},
        {"name": "Backdrop", "position": [0, CAMERA_Y, 30],
         "components": [{"type": "SpriteRenderer", "sprite": "char_backdrop", "sortingOrder": -20}]},
        {"name": "Stage", "position": [0, RING_Y - 0.06, 20], "scale": 0.9,
         "components": [{"type": "SpriteRenderer", "sprite": "char_stage", "sortingOrder": 2}]},
        {"name": "Spotlight", "position": [0, RING_Y - RING_B, 15],
         "components": [{"type": "SpriteRenderer", "sprite": "char_spot", "sortingOrder": 4}]},
        {"name": "Drag Area", "comment": "The stage's pointer surface: a drag starts on a press whose ray from the stage camera meets it.",
         "position": [0, RING_Y + 0.3, 0], "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [VIEW_WIDTH, 3.6]}]},
        {"name": "Reward Point", "id": "reward", "position": [0, RING_Y + 0.4, -1]},
        {"name": "Carousel", "children": slots()},
    ]


def menu():
    comp = {
        "type": "CharacterMenu", "m_is3DMenu": True,
        "characterDisplay": "Menus/CharacterMenuFigure",
        "EquipButton": {"ref": "#equip"}, "m_characterTitle": {"ref": "#name"}, "m_playButtonText": {"ref": "#playLabel"},
        "m_loopCharacters": True,
        "PostGameLandTrigger": "Land", "PostGameLandPFX": "Templates/Effects/PickupSparkle",
        "CharacterTriggerEquip": "Equip", "CharacterTriggerUnlock": "Unlock",
        "CharacterTriggerFocused": "Focused", "CharacterTriggerNotFocused": "NotFocused",
        "CharacterTriggerShiftLeft": "ShiftLeft", "CharacterTriggerShiftRight": "ShiftRight",
        "CharacterTriggerShiftFocusedLeft": "ShiftFocusedLeft", "CharacterTriggerShiftFocusedRight": "ShiftFocusedRight",
        "m_characterUnlockScrollFactor": 4,
        "m_rewardParticle": "Templates/Effects/FinishConfetti", "m_rewardParticleSpawnPoint": {"ref": "#reward"},
        "m_visualPlacements": [{"ref": f"#slot{k}"} for k in range(SLOTS)],
        "m_visualPlacementFocusIdx": SLOTS // 2,
        "m_purchaseButton": {"ref": "#buy"},
        "m_musicOn": {"ref": "#musicOn"}, "m_musicOff": {"ref": "#musicOff"},
        "m_sfxOn": {"ref": "#sfxOn"}, "m_sfxOff": {"ref": "#sfxOff"},
        "m_menuCamera": {"ref": "#camera"}, "m_viewWidth": VIEW_WIDTH,
        "m_statusText": {"ref": "#status"}, "m_equippedBadge": {"ref": "#equipped"},
        "m_backButton": {"ref": "#back"}, "m_titleButtons": {"ref": "#titleButtons"},
        "m_playButton": {"ref": "#play"}, "m_privacyPage": {"ref": "#privacy"},
        "m_interfaceGroup": {"ref": "#interface"},
    }
    return {"name": "CharacterMenu", "position": STAGE_AT,
            "comment": "The character menu: the carousel stage (its own camera, far beside the play field) and its "
                       "interface. It serves as the title too. Made by tools/make_character_menu.py.",
            "components": [comp], "children": stage() + [interface()]}


def main():
    out = os.path.join("resources", "Menus")
    write(os.path.join(out, "CharacterMenu.json"), menu())
    write(os.path.join(out, "CharacterMenuFigure.json"), figure())
    write(os.path.join(out, "Anim", "CharacterMenuFigure.json"), moves())


if __name__ == "__main__":
    main()
