#!/usr/bin/env python3
"""Writes the prize wheel, free-gift and character-box menus (resources/Menus/SpinWheel.json,
FreeGift.json, CharacterBox.json, SpinWheelBurst.json) and the wheel's art
(resources/Art/ui/wheel/face.svg) from the segment table below.

Run from the repository root after changing a prize or the layout:
    python3 tools/make_reward_menus.py
"""
import functools
import math
import os

import menukit
from menukit import INK, PILL_SLICE, fixed, label, menu_root, panel, rect, sprite, write

pill = functools.partial(menukit.pill, pressed_scale=0.93)

CREAM = "#FFF7E8"

# The wheel, clockwise from the top at rest: prize kind, base amount, wedge colour (base, light).
# A CHARACTER_BOX segment pays a locked character; with none left it pays its amount in coins.
SEGMENTS = [
    ("CURRENCY", 50, ("#FFC933", "#FFE58A")),
    ("REVIVE", 1, ("#F2405A", "#FF8C9C")),
    ("CURRENCY", 100, ("#4CD98A", "#A6F2C6")),
    ("HEADSTART", 1, ("#3FB8F0", "#A3DEF9")),
    ("CHARACTER_BOX", 250, ("#9B6BF2", "#CBB1FB")),
    ("CURRENCY", 25, ("#FF8A2B", "#FFB874")),
    ("REVIVE", 2, ("#22C7B8", "#8CEAE0")),
    ("HEADSTART", 2, ("#FF7EB6", "#FFBDD9")),
]
ICONS = {"CURRENCY": "ui_coin", "REVIVE": "ui_life", "HEADSTART": "ui_rocket", "CHARACTER_BOX": "ui_wheel_mystery"}
# Free gift: the title button's coins for days 1 to 5 (day 5 is the wheel).
GIFT_COINS = [50, 75, 100, 150, 0]
WHEEL_SIZE = 400


def dim(action=None, color="#2B2440D8"):
    comps = [rect((0, 0), (1, 1)), {"type": "UiSprite", "color": color}]
    if action:
        comps.append({"type": "UiButton", "action": action, "pressedScale": 1})
    return {"name": "Dim", "components": comps}


# ------------------------------------------------------------------ art

def wedge_path(cx, cy, r, a0, a1):
    """A wedge between angles a0..a1, degrees clockwise from the top."""
    def pt(a, rr):
        t = math.radians(a)
        return cx + rr * math.sin(t), cy - rr * math.cos(t)
    x0, y0 = pt(a0, r)
    x1, y1 = pt(a1, r)
    return f"M{cx:.2f},{cy:.2f} L{x0:.2f},{y0:.2f} A{r},{r} 0 0,1 {x1:.2f},{y1:.2f} Z"


def wheel_face():
    c, r = 200, 196
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">',
           "<!-- prize wheel face: one wedge per segment, clockwise from the top (tools/make_reward_menus.py) -->"]
    n = len(SEGMENTS)
    step = 360 / n
    for i, (_, _, (base, light)) in enumerate(SEGMENTS):
        a0, a1 = i * step - step / 2, i * step + step / 2
        out.append(f'<path d="{wedge_path(c, c, r, a0, a1)}" fill="{base}"/>')
        # A lighter band near the rim, the light falling from the upper left.
        out.append(f'<path d="{wedge_path(c, c, r - 8, a0 + 1.2, a1 - 1.2)}" fill="{light}" opacity="0.35"/>')
        out.append(f'<path d="{wedge_path(c, c, r - 30, a0 + 2, a1 - 2)}" fill="{base}"/>')
    for i in range(n):
        t = math.radians(i * step - step / 2)
        out.append(f'<line x1="{c}" y1="{c}" x2="{c + r * math.sin(t):.2f}" y2="{c - r * math.cos(t):.2f}" '
                   f'stroke="{CREAM}" stroke-width="5" stroke-linecap="round"/>')
    out.append(f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{INK}" stroke-width="6"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------ the wheel

def window(i):
    n = len(SEGMENTS)
    step = 360 / n
    centre = (i * step - 180) % 360
    lo, hi = (centre - step / 2) % 360, (centre + step / 2) % 360
    return [round(lo, 3), round(hi, 3)]


def segment(i, kind, qty):
    n = len(SEGMENTS)
    rot = -i * 360 / n
    kids = [sprite("Icon", ICONS[kind], fixed((0.5, 0.5), (74, 74), (0, 112)), lid=f"icon{i}")]
    if kind == "CHARACTER_BOX":
        kids.append(sprite("Coins", "ui_coin", fixed((0.5, 0.5), (66, 66), (0, 112)), active=False, lid=f"second{i}"))
        kids.append(label("Amount", term="WHEEL_NEW", size=28, color="#FFFFFF", outline=3,
                          r=fixed((0.5, 0.5), (110, 40), (0, 168)), lid=f"amount{i}"))
    else:
        kids.append(label("Amount", text=str(qty), size=34, color="#FFFFFF", outline=3,
                          r=fixed((0.5, 0.5), (110, 42), (0, 168)), lid=f"amount{i}"))
    obj = {"name": f"Segment {i}", "components": [rect((0, 0), (1, 1))], "children": kids}
    obj["rotation"] = rot
    return obj


def spin_wheel():
    segs = [segment(i, k, q) for i, (k, q, _) in enumerate(SEGMENTS)]
    rewards = []
    for i, (k, q, _) in enumerate(SEGMENTS):
        entry = {"m_type": k, "m_qty": q, "m_winAngle": window(i), "m_text": {"ref": f"#amount{i}"},
                 "Icon": {"ref": f"#icon{i}"}}
        if k == "CHARACTER_BOX":
            entry["SecondaryIcon"] = {"ref": f"#second{i}"}
        rewards.append(entry)
    wheel_block = {"name": "Wheel Stand", "components": [fixed((0.5, 0.56), (480, 480))], "children": [
        sprite("Glow", "ui_wheel_glow", fixed((0.5, 0.5), (560, 560))),
        sprite("Rim", "ui_wheel_rim", fixed((0.5, 0.5), (470, 470))),
        sprite("Lights", "ui_wheel_lights", fixed((0.5, 0.5), (470, 470)),
               extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, -40]}]),
        {"name": "Wheel", "id": "wheel", "components": [
            fixed((0.5, 0.5), (WHEEL_SIZE, WHEEL_SIZE)),
            {"type": "UiSprite", "sprite": "ui_wheel_face", "preserveAspect": True}], "children": segs},
        sprite("Hub", "ui_wheel_hub", fixed((0.5, 0.5), (96, 96))),
        sprite("Pointer", "ui_wheel_pointer", fixed((0.5, 1), (70, 92), (0, -30))),
    ]}
    prize = {"name": "Prize", "id": "prize", "active": False, "components": [rect((0, 0), (1, 1))], "children": [
        dim(color="#2B2440B0"),
        sprite("Rays", "ui_wheel_rays", fixed((0.5, 0.55), (620, 620)), color="#FFE14D",
               extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, 25]}]),
        panel("Card", fixed((0.5, 0.55), (420, 440)), children=[
            label("Heading", term="WHEEL_YOU_WON", size=44, r=rect((0, 1), (1, 1), (-40, 70), (0, -30), (0.5, 1))),
            sprite("Coin", "ui_coin", fixed((0.5, 0.55), (150, 150)), lid="prizeCoin"),
            sprite("Life", "ui_life", fixed((0.5, 0.55), (150, 150)), lid="prizeLife"),
            sprite("Head Start", "ui_rocket", fixed((0.5, 0.55), (150, 150)), lid="prizeRocket"),
            {"name": "Burst", "id": "burst", "components": [fixed((0.5, 0.55), (10, 10))]},
            label("Amount", text="0", size=60, color="#FFFFFF", outline=4,
                  r=fixed((0.5, 0.5), (300, 70), (0, -90)), lid="prizeQty"),
        ]),
        pill("Collect", "CollectReward", fixed((0.5, 0.55), (300, 96), (0, -290)), "#7FE8AC", term="WHEEL_COLLECT",
             tag="AutoPlayPress"),
        pill("Spin Again", "SpinAgainWithAd", fixed((0.5, 0.55), (300, 84), (0, -390)), "#A3DEF9",
             term="WHEEL_SPIN_AGAIN", bid="again", label_size=28, label_rect=rect((0, 0), (1, 1), (-110, 0), (34, 3)),
             children=[sprite("Video", "ui_pm_video", fixed((0, 0.5), (56, 44), (52, 0)))]),
    ]}
    children = [
        dim(),
        label("Heading", term="WHEEL_HEADING", size=58, color="#FFFFFF", outline=4,
              r=rect((0, 0.86), (1, 0.94), (-40, 0))),
        wheel_block,
        pill("Spin", "Spin", fixed((0.5, 0.18), (300, 110)), "#7FE8AC", term="WHEEL_SPIN", tag="AutoPlayPress",
             bid="spin", label_size=44),
        pill("Pay Spin", "PayForSpin", fixed((0.5, 0.18), (320, 110)), "#FFD66B", bid="pay", active=False,
             tag="AutoPlayPress", children=[
                 label("Label", term="WHEEL_SPIN", size=40, align="MiddleRight", r=rect((0, 0), (0.5, 1), (-30, 0), (15, 3))),
                 sprite("Coin", "ui_coin", fixed((0.6, 0.5), (44, 44), (0, 0))),
                 label("Cost", text="150", size=36, align="MiddleLeft", r=rect((0.68, 0), (1, 1), (-10, 0), (0, 3)),
                       lid="cost")]),
        label("Hint", term="WHEEL_HINT", size=24, color="#FFFFFF", outline=2, r=rect((0, 0.07), (1, 0.11), (-40, 0))),
        {"name": "Close", "id": "close", "components": [
            rect((1, 1), (1, 1), (84, 84), (-56, -56)), {"type": "UiSprite", "sprite": "ui_pm_close", "preserveAspect": True},
            {"type": "UiButton", "action": "CloseWheel", "pressedScale": 0.9}]},
        {"name": "Spin Sound", "id": "spinSound", "components": [
            {"type": "AudioPlayer", "m_sound": "GachaSpinLP", "m_playbackTiming": "PlayViaCode"}]},
        prize,
    ]
    comp = {"type": "SpinWheelPopup", "m_isPopMenu": True, "m_currencyRewards": rewards,
            "m_spinButton": {"ref": "#spin"}, "m_paySpinButton": {"ref": "#pay"}, "m_payCostText": {"ref": "#cost"},
            "m_spinAgainButton": {"ref": "#again"}, "m_closeButton": {"ref": "#close"},
            "m_spinWheel": {"ref": "#wheel"}, "m_rewardContainer": {"ref": "#prize"},
            "m_rewardQtyText": {"ref": "#prizeQty"}, "m_currencyIcon": {"ref": "#prizeCoin"},
            "m_reviveIcon": {"ref": "#prizeLife"}, "m_headStartIcon": {"ref": "#prizeRocket"},
            "m_rewardParticle": "Menus/SpinWheelBurst", "m_rewardParticleSpawnPoint": {"ref": "#burst"},
            "m_spinSound": {"ref": "#spinSound"}}
    return menu_root("SpinWheel", comp, children,
                     "The prize wheel: spin with the button or flick the wheel; the segment under the pointer "
                     "pays. Made by tools/make_reward_menus.py.")


def burst():
    return {"name": "SpinWheelBurst", "comment": "The prize burst behind the prize picture. Made by tools/make_reward_menus.py.",
            "components": [fixed((0.5, 0.5), (300, 300)),
                           {"type": "UiSprite", "sprite": "ui_coin_burst", "raycastTarget": False, "preserveAspect": True},
                           {"type": "UiTweenToggle", "property": "Scale", "closedValue": [0.2, 0.2, 1],
                            "openValue": [1.5, 1.5, 1], "duration": 0.6, "openEase": "OutBack"}]}


# ------------------------------------------------------------------ the free gift

def free_gift():
    days = []
    for d in range(5):
        x = (d - 2) * 84
        days.append({"name": f"Day {d + 1}", "components": [
            fixed((0.5, 1), (76, 104), (x, -178)),
            {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced", "sliceBorder": PILL_SLICE,
             "border": {"left": 20, "bottom": 20, "right": 20, "top": 20}, "color": "#E4E4EC", "raycastTarget": False}],
            "children": [
                {"name": "Lit", "id": f"day{d}", "active": False, "components": [
                    rect((0, 0), (1, 1)),
                    {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced", "sliceBorder": PILL_SLICE,
                     "border": {"left": 20, "bottom": 20, "right": 20, "top": 20}, "color": "#FFC933",
                     "raycastTarget": False}]},
                sprite("Icon", "ui_gift_box" if d == 4 else "ui_coin", fixed((0.5, 0.5), (40, 40), (0, 20))),
                label("Day", term="GIFT_DAY", size=17, r=fixed((0.5, 0.5), (72, 20), (0, -14))),
                label("Number", text=str(d + 1), size=24, r=fixed((0.5, 0.5), (72, 26), (0, -36)))]})
    card = panel("Card", fixed((0.5, 0.5), (480, 640)), children=[
        label("Heading", term="GIFT_HEADING", size=46, r=rect((0, 1), (1, 1), (-40, 70), (0, -28), (0.5, 1))),
        label("Sub", term="GIFT_SUB", size=22, color="#6A6380", r=rect((0, 1), (1, 1), (-50, 30), (0, -90), (0.5, 1))),
    ] + days + [
        {"name": "Coin Prize", "id": "coinPrize", "components": [fixed((0.5, 0.5), (300, 220), (0, -10))], "children": [
            sprite("Rays", "ui_wheel_rays", fixed((0.5, 0.5), (230, 230), (0, 24)), color="#FFE14D",
                   extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, 20]}]),
            sprite("Coin", "ui_coin", fixed((0.5, 0.5), (130, 130), (0, 30))),
            label("Amount", text="0", size=54, color="#FFFFFF", outline=4, r=fixed((0.5, 0.5), (280, 64), (0, -70)),
                  lid="giftQty")]},
        {"name": "Wheel Prize", "id": "wheelPrize", "active": False, "components": [fixed((0.5, 0.5), (300, 220), (0, -10))],
         "children": [
            sprite("Rays", "ui_wheel_rays", fixed((0.5, 0.5), (230, 230), (0, 24)), color="#CBB1FB",
                   extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, 20]}]),
            sprite("Wheel", "ui_wheel_face", fixed((0.5, 0.5), (150, 150), (0, 30)),
                   extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, -30]}]),
            sprite("Pointer", "ui_wheel_pointer", fixed((0.5, 0.5), (34, 44), (0, 104))),
            label("Free Spin", term="GIFT_FREE_SPIN", size=40, color="#FFFFFF", outline=4,
                  r=fixed((0.5, 0.5), (300, 56), (0, -72)))]},
        pill("Collect", "ClaimReward", fixed((0.5, 0), (280, 96), (0, 70)), "#7FE8AC", term="GIFT_COLLECT",
             tag="AutoPlayPress", bid="collect", active=False),
        pill("Spin", "ClaimSpin", fixed((0.5, 0), (300, 96), (0, 70)), "#CBB1FB", term="GIFT_SPIN",
             tag="AutoPlayPress", bid="spinGift", active=False),
    ])
    video = pill("Triple", "DoubleWithAd", fixed((0.5, 0.5), (300, 84), (0, -390)), "#A3DEF9", term="GIFT_TRIPLE",
                 bid="video", active=False, label_size=28, label_rect=rect((0, 0), (1, 1), (-110, 0), (34, 3)),
                 children=[sprite("Video", "ui_pm_video", fixed((0, 0.5), (56, 44), (52, 0)))])
    children = [dim("CloseByBacking"), card, video]
    comp = {"type": "FreeGiftPopup", "m_isPopMenu": True, "m_rewardQtyText": {"ref": "#giftQty"},
            "m_adButton": {"ref": "#video"}, "m_highlights": [{"ref": f"#day{d}"} for d in range(5)],
            "m_spinWheelButton": {"ref": "#spinGift"}, "m_collectButton": {"ref": "#collect"},
            "m_CurrencyPrize": {"ref": "#coinPrize"}, "m_WheelPrize": {"ref": "#wheelPrize"}}
    return menu_root("FreeGift", comp, children,
                     "The free gift: five days, coins on days 1 to 4 (tripled by a video), a free spin of the wheel "
                     "on day 5. Made by tools/make_reward_menus.py.")


# ------------------------------------------------------------------ the character box

def character_box():
    prize_icons = [
        sprite("Coin", "ui_coin", fixed((0.5, 0.5), (150, 150), (0, 40)), active=False, lid="boxCoin"),
        sprite("Life", "ui_life", fixed((0.5, 0.5), (150, 150), (0, 40)), active=False, lid="boxLife"),
        sprite("Head Start", "ui_rocket", fixed((0.5, 0.5), (150, 150), (0, 40)), active=False, lid="boxRocket"),
    ]
    character = {"name": "Character", "id": "boxCharacter", "active": False,
                 "components": [fixed((0.5, 0.5), (300, 300), (0, 10))], "children": [
                     {"name": "Picture", "components": [fixed((0.5, 0.5), (170, 170), (0, 40)),
                                                         {"type": "UiSprite", "sprite": "ball_default",
                                                          "preserveAspect": True, "raycastTarget": False}],
                      "id": "boxCharacterIcon"},
                     label("New", term="BOX_NEW_CHARACTER", size=30, color="#9B6BF2", r=fixed((0.5, 0.5), (300, 40), (0, -70))),
                     label("Name", text="", size=40, r=fixed((0.5, 0.5), (300, 50), (0, -112)), lid="boxCharacterName")]}
    card = panel("Card", fixed((0.5, 0.5), (460, 620)), children=[
        label("Heading", term="BOX_HEADING", size=46, r=rect((0, 1), (1, 1), (-40, 70), (0, -28), (0.5, 1))),
        label("Sub", term="BOX_SUB", size=24, color="#6A6380", r=rect((0, 1), (1, 1), (-40, 34), (0, -92), (0.5, 1))),
        sprite("Rays", "ui_wheel_rays", fixed((0.5, 0.5), (380, 380), (0, 40)), color="#CBB1FB",
               extra=[{"type": "RotateObj", "RotateSpeed": [0, 0, 18]}]),
        sprite("Box", "ui_box_closed", fixed((0.5, 0.5), (230, 230), (0, 30)), lid="box"),
    ] + prize_icons + [
        character,
        label("Amount", text="0", size=54, color="#FFFFFF", outline=4, r=fixed((0.5, 0.5), (280, 64), (0, -70)),
              lid="boxQty", active=False),
        pill("Open", "Open", fixed((0.5, 0), (300, 100), (0, 72)), "#FFD66B", bid="open", tag="AutoPlayPress", children=[
            label("Label", term="BOX_OPEN", size=38, align="MiddleRight", r=rect((0, 0), (0.5, 1), (-30, 0), (15, 3))),
            sprite("Coin", "ui_coin", fixed((0.6, 0.5), (42, 42), (0, 0))),
            label("Cost", text="300", size=34, align="MiddleLeft", r=rect((0.68, 0), (1, 1), (-10, 0), (0, 3)), lid="boxCost")]),
        pill("Close", "PopOffMenu", fixed((0.5, 0), (260, 96), (0, 72)), "#7FE8AC", term="BOX_GREAT", bid="boxClose",
             tag="AutoPlayPress", active=False),
    ])
    back = {"name": "Back", "components": [
        rect((1, 1), (1, 1), (84, 84), (-56, -56)), {"type": "UiSprite", "sprite": "ui_pm_close", "preserveAspect": True},
        {"type": "UiButton", "action": "PopOffMenu", "pressedScale": 0.9}]}
    children = [dim(), card, back]
    comp = {"type": "GachaUnlockPopup", "m_isPopMenu": True, "m_unlockBox": {"ref": "#box"},
            "m_coinIcon": {"ref": "#boxCoin"}, "m_powerupHeadStartIcon": {"ref": "#boxRocket"},
            "m_powerupReviveIcon": {"ref": "#boxLife"}, "m_qtyText": {"ref": "#boxQty"},
            "m_characterDisplay": {"ref": "#boxCharacter"}, "m_characterIcon": {"ref": "#boxCharacterIcon"},
            "m_characterName": {"ref": "#boxCharacterName"}, "m_openButton": {"ref": "#open"},
            "m_closeButton": {"ref": "#boxClose"}, "m_costText": {"ref": "#boxCost"}}
    return menu_root("CharacterBox", comp, children,
                     "The character box: an owned box or 300 coins opens it; a character, lives or head starts, or "
                     "coins. Made by tools/make_reward_menus.py.")


def main():
    out = os.path.join("resources", "Menus")
    write(os.path.join(out, "SpinWheel.json"), spin_wheel())
    write(os.path.join(out, "SpinWheelBurst.json"), burst())
    write(os.path.join(out, "FreeGift.json"), free_gift())
    write(os.path.join(out, "CharacterBox.json"), character_box())
    with open(os.path.join("resources", "Art", "ui", "wheel", "face.svg"), "w", encoding="utf-8") as f:
        f.write(wheel_face())


if __name__ == "__main__":
    main()
