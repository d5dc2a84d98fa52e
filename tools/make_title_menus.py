#!/usr/bin/env python3
"""Writes the title, tutorial, shop and upgrade menus (resources/Menus/) from the tables below.

Run from the repository root after changing a price, an item or the layout:
    python3 tools/make_title_menus.py
"""
import os

from menukit import PILL_SLICE, coin_row, fixed, label, menu_root, panel, pill, privacy_page, rect, write

# Coin shop: item, quantity, price, title term.
PURCHASES = [
    ("REVIVE", 1, 250, "SHOP_LIFE"),
    ("REVIVE", 5, 1000, "SHOP_LIVES"),
    ("HEADSTART", 1, 200, "SHOP_HEAD_START"),
]
# Upgrades: level item, prices per level (its length is the top level), title and description.
UPGRADES = [
    ("POWERUP_BOOST", [100, 200, 400, 800, 1600], "UPGRADE_BOOST", "UPGRADE_BOOST_DESC"),
    ("POWERUP_MAGNET", [100, 200, 400, 800, 1600], "UPGRADE_MAGNET", "UPGRADE_MAGNET_DESC"),
    ("POWERUP_SHIELD", [100, 200, 400, 800, 1600], "UPGRADE_SHIELD", "UPGRADE_SHIELD_DESC"),
    ("POWERUP_TREASURE", [150, 300, 600, 1200, 2400], "UPGRADE_TREASURE", "UPGRADE_TREASURE_DESC"),
]


def switch(name, action, title_term, on_id, off_id, r):
    on = label("On", term="UI_ON", size=28, r=rect((0.62, 0), (1, 1), (-12, 0)), lid=on_id)
    off = label("Off", term="UI_OFF", size=28, color="#8A8399", r=rect((0.62, 0), (1, 1), (-12, 0)),
                lid=off_id)
    return pill(name, action, r, "#FFFFFF", children=[
        label("Title", term=title_term, size=28, r=rect((0, 0), (0.62, 1), (-16, 0), (8, 3))), on, off])


def main_menu():
    privacy = privacy_page(pill)
    children = [
        label("Title", term="TITLE_NAME", size=76, color="#FFFFFF", outline=4,
              r=rect((0, 0.74), (1, 0.9), (-40, 0))),
        label("Subtitle", term="TITLE_SUBTITLE", size=30, color="#2B2440",
              r=rect((0, 0.69), (1, 0.74), (-40, 0))),
        coin_row(fixed((0.5, 0.93), (220, 56))),
        pill("Play", "PlayGame", fixed((0.5, 0.5), (290, 120)), "#7FE8AC", term="TITLE_PLAY",
             tag="AutoPlayPress", bid="play", interactable=False),
        # The level map's button (levels mode): the caption and the levels done.
        pill("Levels", "PushMenu", fixed((0.5, 0.5), (300, 64), (0, -100)), "#C9B8FF",
             extra=[{"type": "MenuButton", "m_menu": "LEVELS"}, {"type": "LevelsButton"}], children=[
                 label("Caption", term="TITLE_LEVELS", size=28, align="MiddleRight", r=rect((0, 0), (0.62, 1), (0, 0), (0, 3))),
                 label("Count", text="0/0", size=28, align="MiddleLeft", r=rect((0.65, 0), (1, 1), (0, 0), (0, 3)), lid="levels")]),
        pill("Shop", "PushMenu", fixed((0.5, 0.5), (220, 84), (-120, -190)), "#FFD66B", term="TITLE_SHOP",
             extra=[{"type": "MenuButton", "m_menu": "SHOP"}]),
        pill("Upgrades", "PushMenu", fixed((0.5, 0.5), (220, 84), (120, -190)), "#A3DEF9", term="TITLE_UPGRADES",
             extra=[{"type": "MenuButton", "m_menu": "UPGRADE_SCREEN"}]),
        # The character menu: its icon wears the equipped character.
        pill("Characters", "PushMenu", fixed((0.5, 0.5), (300, 56), (0, -263)), "#CBB1FB",
             extra=[{"type": "MenuButton", "m_menu": "CHARACTERS"}, {"type": "CharactersButton", "m_icon": {"ref": "#charIcon"}}],
             children=[{"name": "Icon", "id": "charIcon", "components": [fixed((0, 0.5), (44, 44), (40, 0)),
                                                                          {"type": "UiSprite", "sprite": "ball_default", "preserveAspect": True, "raycastTarget": False}]},
                       label("Label", term="CHARMENU_BUTTON", size=30, r=rect((0, 0), (1, 1), (-110, 0), (26, 3)))]),
        switch("Music", "ToggleMusic", "TITLE_MUSIC", "musicOn", "musicOff", fixed((0.5, 0), (220, 72), (-120, 150))),
        switch("Sound", "ToggleSFX", "TITLE_SOUND", "sfxOn", "sfxOff", fixed((0.5, 0), (220, 72), (120, 150))),
        pill("Privacy", "OpenPrivacyPolicy", fixed((0.5, 0), (240, 60), (0, 60)), "#FFFFFF", term="TITLE_PRIVACY"),
        privacy,
        # The moving backdrop: the built-in player climbs a run of its own behind the title.
        {"name": "Attract Backdrop", "components": [
            rect((0, 0), (1, 1)), {"type": "AttractRun", "m_playButton": {"ref": "#play"}, "sortingOrder": 0}]},
    ] + reward_buttons()
    # The leaderboard: a round trophy button at the top left (ui/LeaderboardButton).
    children += [
        {"name": "Leaderboard", "components": [
            fixed((0, 0.93), (80, 80), (66, 6)), {"type": "UiSprite", "sprite": "ui_lb_trophy"},
            {"type": "UiButton", "action": "ShowLeaderboardUI"}, {"type": "LeaderboardButton"}],
         "children": [label("Caption", term="BOARD_BUTTON", size=18, color="#FFFFFF", outline=2,
                            r=rect((0.5, 0), (0.5, 0), (116, 24), (0, -10)))]},
    ]
    comp = {"type": "MainMenu", "LevelCompleteText": {"ref": "#levels"}, "m_playButton": {"ref": "#play"},
            "m_musicOn": {"ref": "#musicOn"}, "m_musicOff": {"ref": "#musicOff"},
            "m_sfxOn": {"ref": "#sfxOn"}, "m_sfxOff": {"ref": "#sfxOff"},
            "m_privacyPage": {"ref": "#privacy"}, "m_levelCount": 1}
    return menu_root("MainMenu", comp, children,
                     "The title menu: play (pressed by the built-in player), the shop, the upgrades, the music "
                     "and sound switches and the privacy page. Play waits until the game is prepared.")


# --- Reward buttons (title gift and daily gift; the shop's box and wheel rows) -------------------
GIFT_DELAYS = [(10, 1.0), (30, 1.5), (60, 2.0), (120, 2.5)]  # minutes to wait after a claim, factor
DAILY_COINS = [50, 75, 100, 150, 0]  # days 1 to 5 (day 5: a free spin)
BOX_PRICE = 300
WHEEL_SPIN_PRICE = 150


def round_button(name, action, pos, color, icon, term, extra, children):
    return {"name": name, "components": [
        fixed((0.5, 0.5), (90, 90), pos),
        {"type": "UiSprite", "sprite": "ui_pill", "imageType": "Sliced", "sliceBorder": PILL_SLICE,
         "border": {"left": 50, "bottom": 50, "right": 50, "top": 50}, "color": color},
        {"type": "UiButton", "action": action, "pressedScale": 0.92}] + extra, "children": [
        {"name": "Icon", "components": [fixed((0.5, 0.5), (58, 58), (0, 6)),
                                         {"type": "UiSprite", "sprite": icon, "raycastTarget": False}]},
        label("Caption", term=term, size=22, r=fixed((0.5, 0), (110, 28), (0, -14)), outline=0)] + children}


def reward_buttons():
    gift_timer = {"type": "RewardTimer", "rewardKey": "GiftTimer"}
    gift = round_button("Gift", "Claim", (-203, 0), "#FFD66B", "ui_wheel_face", "WHEEL_TITLE_GIFT",
                        [gift_timer, {"type": "GiftButton", "m_timer": {"ref": "#giftTimer"},
                                      "m_timerText": {"ref": "#giftTime"}, "m_adBacking": {"ref": "#giftVideo"},
                                      "m_title": {"ref": "#giftTitle"},
                                      "m_minuteDelays": [{"minuteDelays": m, "rewardModifier": f}
                                                         for m, f in GIFT_DELAYS]}],
                        [{"name": "Video", "id": "giftVideo", "components": [
                            fixed((1, 1), (44, 34), (-8, -6)), {"type": "UiSprite", "sprite": "ui_pm_video",
                                                                "raycastTarget": False}]},
                         {"name": "Waiting", "id": "giftTitle", "active": False, "components": [fixed((0.5, 0.5), (1, 1))]},
                         label("Time", text="0:00:00", size=20, color="#FFFFFF", outline=2,
                               r=fixed((0.5, 1), (110, 26), (0, 10)), lid="giftTime")])
    gift["id"] = "giftTimer"
    daily_timer = {"type": "RewardTimer", "rewardKey": "FreeGiftTimer"}
    daily = round_button("Daily Gift", "OpenFreeGift", (203, 0), "#FF8C9C", "ui_gift_box", "GIFT_DAILY",
                         [daily_timer, {"type": "FreeGiftButton", "m_timer": {"ref": "#dailyTimer"},
                                        "m_timerText": {"ref": "#dailyTime"}, "m_readyBadge": {"ref": "#dailyBadge"},
                                        "m_coinRewards": DAILY_COINS, "m_hours": 20}],
                         [{"name": "Badge", "id": "dailyBadge", "components": [
                             fixed((1, 1), (30, 30), (-10, -10)), {"type": "UiSprite", "sprite": "ui_pill",
                                                                   "color": "#F2405A", "raycastTarget": False}]},
                          label("Time", text="0:00:00", size=20, color="#FFFFFF", outline=2,
                                r=fixed((0.5, 1), (110, 26), (0, 10)), lid="dailyTime")])
    daily["id"] = "dailyTimer"
    return [gift, daily]


def reward_shop_rows(first):
    box = {"name": "Buy BOX_SHOP_TITLE", "components": [rect((0, 1), (0, 1)), {"type": "UiSprite", "color": "#FFFFFF"}],
           "children": [
               label("Title", term="BOX_SHOP_TITLE", size=30, align="MiddleLeft", r=rect((0, 0.5), (0.55, 1), (-20, 0), (10, 0))),
               {"name": "Icon", "components": [fixed((0, 0.27), (38, 38), (38, 0)),
                                                {"type": "UiSprite", "sprite": "ui_box_closed", "preserveAspect": True,
                                                 "raycastTarget": False}]},
               label("Owned", text="", size=28, align="MiddleLeft", color="#6A6380",
                     r=rect((0, 0), (0.55, 0.5), (-70, 0), (35, 0)), lid="boxOwned"),
               pill("Buy", "OpenCharacterBox", rect((0.58, 0.12), (0.98, 0.88)), "#FFD66B",
                    extra=[{"type": "CharacterBoxButton", "m_cost": BOX_PRICE, "m_costText": {"ref": "#boxCost"},
                            "m_ownedText": {"ref": "#boxOwned"}}],
                    children=[{"name": "Coin", "components": [fixed((0, 0.5), (36, 36), (34, 0)), {"type": "UiSprite", "sprite": "ui_coin"}]},
                              label("Cost", text=str(BOX_PRICE), size=30, r=rect((0, 0), (1, 1), (-70, 0), (20, 3)), lid="boxCost")])]}
    spin = {"name": "Buy WHEEL_SHOP_SPIN", "components": [rect((0, 1), (0, 1)), {"type": "UiSprite", "color": "#FFFFFF"}],
            "children": [
                label("Title", term="WHEEL_SHOP_SPIN", size=30, align="MiddleLeft", r=rect((0, 0.5), (0.55, 1), (-20, 0), (10, 0))),
                {"name": "Icon", "components": [fixed((0, 0.27), (38, 38), (38, 0)),
                                                 {"type": "UiSprite", "sprite": "ui_wheel_face", "raycastTarget": False}]},
                pill("Buy", "OpenGacha", rect((0.58, 0.12), (0.98, 0.88)), "#FFD66B",
                     extra=[{"type": "GachaButton", "m_cost": WHEEL_SPIN_PRICE, "m_costText": {"ref": "#spinCost"}}],
                     children=[{"name": "Coin", "components": [fixed((0, 0.5), (36, 36), (34, 0)), {"type": "UiSprite", "sprite": "ui_coin"}]},
                               label("Cost", text=str(WHEEL_SPIN_PRICE), size=30, r=rect((0, 0), (1, 1), (-70, 0), (20, 3)), lid="spinCost")])]}
    return [box, spin]
# --- end of the reward buttons ---------------------------------------------------------------------


def tutorial():
    children = [
        {"name": "Tap Area", "tag": "AutoPlayPress", "components": [
            rect((0, 0), (1, 1)), {"type": "UiSprite", "color": "#2B2440B0"},
            {"type": "UiButton", "action": "NextPressed", "pressedScale": 1}]},
        panel("Panel", fixed((0.5, 0.5), (460, 420)), takes_pointer=False, children=[
            label("Heading", term="TUTORIAL_HEADING", size=40, r=rect((0, 1), (1, 1), (-60, 70), (0, -40), (0.5, 1))),
            label("Text", term="TUTORIAL_PAGE_1", size=30, wrap=True, r=rect((0, 0), (1, 1), (-70, -190), (0, 10)),
                  lid="text"),
            {"name": "Tap Icon", "components": [fixed((0.5, 0), (80, 80), (0, 60)), {"type": "UiSprite", "sprite": "ui_tap_hand", "raycastTarget": False}]}]),
        label("Next", term="TUTORIAL_NEXT", size=30, color="#FFFFFF", outline=2, r=fixed((0.5, 0.5), (440, 50), (0, -260)),
              lid="next"),
    ]
    comp = {"type": "TutorialPopup", "m_text": {"ref": "#text"}, "m_nextText": {"ref": "#next"},
            "m_strings": ["TUTORIAL_PAGE_1", "TUTORIAL_PAGE_2", "TUTORIAL_PAGE_3"]}
    return menu_root("Tutorial", comp, children,
                     "The first-use tutorial: three pages, one a tap anywhere; the last tap closes it and "
                     "records it as seen.")


def shop_frame(name, heading, rows, comment, cell_height):
    grid = {"name": "List", "components": [
        rect((0, 0), (1, 1), (-40, -130), (0, -40)),
        {"type": "UiGrid", "cellSize": [400, cell_height], "spacing": [0, 14], "columns": 1,
         "childAlignment": "UpperCenter"},
        {"type": "CellWidth"}], "children": rows}
    children = [
        {"name": "Dim", "components": [rect((0, 0), (1, 1)), {"type": "UiSprite", "color": "#2B244090"}]},
        panel("Panel", rect((0.04, 0.12), (0.96, 0.88)), children=[
            label("Heading", term=heading, size=44, r=rect((0, 1), (1, 1), (-60, 70), (0, -24), (0.5, 1))),
            grid]),
        coin_row(fixed((0.5, 0.93), (220, 56))),
        pill("Close", "ClosePowerupMenu", fixed((0.5, 0.06), (220, 80)), "#A3DEF9", term="UI_CLOSE",
             tag="AutoPlayPress"),
    ]
    comp = {"type": "ShopMenu", "m_isPopMenu": True}
    return menu_root(name, comp, children, comment)


def purchase_row(i, item, qty, price, term):
    cid, qid = f"cost{i}", f"qty{i}"
    return {"name": f"Buy {term}", "components": [rect((0, 1), (0, 1)),
                                                   {"type": "UiSprite", "color": "#FFFFFF"}],
            "children": [
                label("Title", term=term, size=30, align="MiddleLeft", r=rect((0, 0.5), (0.55, 1), (-20, 0), (10, 0))),
                label("Qty", text="x1", size=28, align="MiddleLeft", color="#6A6380", r=rect((0, 0), (0.55, 0.5), (-20, 0), (10, 0)), lid=qid),
                pill("Buy", "Purchase", rect((0.58, 0.12), (0.98, 0.88)), "#FFD66B",
                     extra=[{"type": "InventoryPurchaseButton", "m_purchaseItem": item, "m_purchaseQty": qty,
                             "m_currencyCost": price, "m_costText": {"ref": "#" + cid},
                             "m_qtyText": {"ref": "#" + qid}}],
                     children=[{"name": "Coin", "components": [fixed((0, 0.5), (36, 36), (34, 0)), {"type": "UiSprite", "sprite": "ui_coin"}]},
                               label("Cost", text=str(price), size=30, r=rect((0, 0), (1, 1), (-70, 0), (20, 3)), lid=cid)])]}


def upgrade_row(i, item, prices, term, desc):
    cid, sid = f"ucost{i}", f"usub{i}"
    hl = [f"hl{i}_{k}" for k in range(len(prices))]
    pips = []
    for k, h in enumerate(hl):
        x = 14 + k * 34
        pips.append({"name": f"Pip {k + 1}", "components": [rect((0, 0), (0, 0), (26, 14), (x + 13, 22), (0.5, 0.5)),
                                                             {"type": "UiSprite", "sprite": "ui_pill", "color": "#D9D4E4"}],
                     "children": [{"name": "Lit", "id": h, "active": False, "components": [
                         rect((0, 0), (1, 1)), {"type": "UiSprite", "sprite": "ui_pill", "color": "#7FE8AC"}]}]})
    return {"name": f"Upgrade {term}", "components": [rect((0, 1), (0, 1)), {"type": "UiSprite", "color": "#FFFFFF"}],
            "children": [
                label("Title", term=term, size=30, align="MiddleLeft", r=rect((0, 0.62), (0.6, 1), (-20, 0), (10, 0))),
                label("Description", term=desc, size=22, align="MiddleLeft", color="#6A6380",
                      r=rect((0, 0.32), (0.6, 0.62), (-20, 0), (10, 0)), lid=sid),
            ] + pips + [
                pill("Buy", "Purchase", rect((0.62, 0.15), (0.98, 0.85)), "#FFD66B",
                     extra=[{"type": "InventoryUpgradeButton", "m_purchaseItem": item, "m_currencyCost": prices,
                             "m_costText": {"ref": "#" + cid}, "m_subText": {"ref": "#" + sid},
                             "m_highlights": [{"ref": "#" + h} for h in hl]}],
                     children=[{"name": "Coin", "components": [fixed((0, 0.5), (36, 36), (30, 0)), {"type": "UiSprite", "sprite": "ui_coin"}]},
                               label("Cost", text=str(prices[0]), size=30, r=rect((0, 0), (1, 1), (-60, 0), (18, 3)), lid=cid)])]}


def main():
    out = os.path.join("resources", "Menus")
    write(os.path.join(out, "MainMenu.json"), main_menu())
    write(os.path.join(out, "Tutorial.json"), tutorial())
    write(os.path.join(out, "Shop.json"), shop_frame(
        "Shop", "SHOP_HEADING", [purchase_row(i, *p) for i, p in enumerate(PURCHASES)] + reward_shop_rows(len(PURCHASES)),
        "The coin shop: lives, head starts and character boxes for coins. Made by tools/make_title_menus.py.", 98))
    write(os.path.join(out, "Upgrades.json"), shop_frame(
        "Upgrades", "UPGRADE_HEADING", [upgrade_row(i, *u) for i, u in enumerate(UPGRADES)],
        "The power-up upgrades: five levels each, one highlight per level owned. Made by tools/make_title_menus.py.", 130))


if __name__ == "__main__":
    main()
