#!/usr/bin/env python3
"""Writes the leaderboard list and its two row templates (resources/Menus/Leaderboard*.json).

Run from the repository root after changing the layout:
    python3 tools/make_leaderboard_menus.py
"""
import functools

import menukit
from menukit import INK, PILL_BORDER, PILL_SLICE, fixed, rect, write

# Labels here never take presses; sprites fill their rect.
label = functools.partial(menukit.label, raycast=False)
sprite = functools.partial(menukit.sprite, preserve_aspect=False)


def pill(name, action, r, color, term=None, text=None, size=30, **kw):
    """Pills here keep their label narrow beside a one-character text, wider beside a term."""
    return menukit.pill(name, action, r, color, term=term, text=text, label_size=size,
                        label_rect=rect((0, 0), (1, 1), (-12 if text else -30, 0), (0, 3)),
                        label_args={"raycast": False}, **kw)


ROW_SLICE=({"left":0.15,"bottom":0.3,"right":0.15,"top":0.3},{"left":30,"bottom":30,"right":30,"top":30})
def entry(own):
    name_color=INK
    kids=[
        sprite("Background","ui_lb_row_own" if own else "ui_lb_row",rect((0,0),(1,1)),sliced=ROW_SLICE),
        sprite("Position Box","ui_lb_medal",fixed((0,0.5),(64,64),(46,2)),color="#EDEBF4",lid="box"),
        label("Position",text="",size=26,r=fixed((0,0.5),(58,40),(46,3)),lid="pos"),
        sprite("Picture","ui_lb_avatar",fixed((0,0.5),(56,56),(116,2)),lid="pic"),
        label("Initial",text="",size=28,color="#FFFFFF",outline=2,r=fixed((0,0.5),(50,50),(116,4)),lid="initial"),
        label("Name",text="",size=30,align="MiddleLeft",r=rect((0,0),(1,1),(-330,0),(-5,3)),lid="name"),
        label("Score",text="",size=30,align="MiddleRight",r=rect((1,0),(1,1),(160,0),(-98,3)),lid="score"),
    ]
    if own:
        kids.insert(1,sprite("You Tag","ui_pill",fixed((0.5,1),(96,30),(-30,0)),color="#FFC933",sliced=(PILL_SLICE,{"left":14,"bottom":14,"right":14,"top":14})))
        kids.insert(2,label("You","PROFILE_YOU",size=20,r=fixed((0.5,1),(86,26),(-30,1))))
    comp={"type":"LeaderboardEntry","userPictureImage":{"ref":"#pic"},"userPositionBox":{"ref":"#box"},
          "userPositionText":{"ref":"#pos"},"userNameText":{"ref":"#name"},"userScoreText":{"ref":"#score"},
          "userInitialText":{"ref":"#initial"},"golden":"#FFC933","silver":"#C9D0DE","bronze":"#E0945A"}
    return {"name":"Leaderboard Entry Own" if own else "Leaderboard Entry",
            "comment":("The signed-in player's row of the leaderboard list: mint, with a 'you' tag." if own else "A row of the leaderboard list: position badge (gold, silver, bronze for the top three), picture, name, score."),
            "components":[rect((0,1),(1,1),(-8,88),(0,-48)),comp],"children":kids}

def name_panel():
    keys=[]
    chars=[chr(c) for c in range(ord("A"),ord("Z")+1)]
    for i,c in enumerate(chars+[" ","DEL"]):
        col,row=i%7,i//7
        pos=((col-3)*62,-row*66)
        if c=="DEL":
            keys.append(pill("Backspace","NameBackspace",fixed((0.5,1),(56,58),pos),"#FFD66B",text="<",size=28))
        else:
            k=pill("Key "+("Space" if c==" " else c),"NameKey",fixed((0.5,1),(56,58),pos),"#FFFFFF",text=("_" if c==" " else c),size=28)
            k["components"].append({"type":"NameKey","m_char":c})
            keys.append(k)
    card=[
        label("Heading","PROFILE_NAME_HEADING",size=38,r=rect((0,1),(1,1),(-60,50),(0,-50),(0.5,1))),
        {"name":"Field","components":[rect((0,1),(1,1),(-60,70),(0,-120),(0.5,1)),{"type":"UiSprite","sprite":"ui_pill","imageType":"Sliced","sliceBorder":PILL_SLICE,"border":PILL_BORDER,"color":"#E8F7FA","raycastTarget":False}],
         "children":[label("Name",text="",size=34,r=rect((0,0),(1,1),(-40,0),(0,2)),lid="typedName")]},
        label("Error",text="",size=22,color="#C42848",r=rect((0,1),(1,1),(-60,28),(0,-196),(0.5,1)),lid="nameError"),
        {"name":"Keys","components":[rect((0,1),(1,1),(0,0),(0,-262),(0.5,1))],"children":keys},
        pill("Cancel","NameCancel",fixed((0.5,0),(180,72),(-100,50)),"#FFFFFF",term="UI_CANCEL",size=28),
        pill("OK","NameOk",fixed((0.5,0),(180,72),(100,50)),"#7FE8AC",term="UI_OK",size=28,tag="AutoPlayPress"),
    ]
    return {"name":"Name Panel","id":"namePanel","active":False,"components":[rect((0,0),(1,1)),
             {"type":"ProfileNamePanel","m_nameText":{"ref":"#typedName"},"m_errorText":{"ref":"#nameError"},"m_maxLength":16}],
            "children":[{"name":"Dim","components":[rect((0,0),(1,1)),{"type":"UiSprite","color":"#2B2440B0"}]},
                        {"name":"Card","components":[fixed((0.5,0.5),(500,640),(0,20)),{"type":"UiSprite","sprite":"ui_pm_card","imageType":"Sliced",
                          "sliceBorder":{"left":0.2,"bottom":0.2,"right":0.2,"top":0.2},"border":{"left":40,"bottom":40,"right":40,"top":40}}],"children":card}]}

def board():
    list_area=rect((0,0),(1,1),(-48,-314),(0,-133))
    card=[
        sprite("Trophy","ui_lb_trophy",fixed((0.5,1),(96,96),(0,-18))),
        label("Heading","BOARD_HEADING",size=44,r=rect((0,1),(1,1),(-60,56),(0,-100),(0.5,1))),
        label("Subheading","BOARD_SUBHEADING",size=24,color="#6A6380",r=rect((0,1),(1,1),(-60,32),(0,-152),(0.5,1))),
        {"name":"Profile","components":[rect((0,1),(1,1),(-48,84),(0,-232)),{"type":"UiSprite","sprite":"ui_pill","imageType":"Sliced","sliceBorder":PILL_SLICE,"border":PILL_BORDER,"color":"#E8F7FA","raycastTarget":False}],
         "children":[
            {"name":"Edit Name","id":"editName","components":[fixed((0,0.5),(60,60),(44,0)),{"type":"UiSprite","sprite":"ui_lb_profile"},{"type":"UiButton","action":"EditName"}],
             "children":[sprite("Pencil","ui_lb_pencil",fixed((1,0),(30,30),(-4,6)))]},
            label("Who",text="",size=26,align="MiddleLeft",r=rect((0,0),(1,1),(-260,0),(-40,2)),lid="who"),
            pill("Sign Out","SignOut",fixed((1,0.5),(150,60),(-84,0)),"#FFFFFF",term="PROFILE_SIGN_OUT",size=24,bid="signOut"),
            pill("Sign In","SignIn",fixed((1,0.5),(150,60),(-84,0)),"#7FE8AC",term="PROFILE_SIGN_IN",size=24,bid="signIn",active=False)]},
        {"name":"List","id":"panel","components":[list_area],"children":[
            {"name":"View","components":[rect((0,0),(1,1)),{"type":"UiSprite","color":"#F3EFE6"},{"type":"UiMask"},
                                         {"type":"UiScrollView","content":{"ref":"#rows"},"vertical":True,"horizontal":False,"movementType":"Elastic"}],
             "children":[{"name":"Rows","id":"rows","components":[rect((0,1),(1,1),(0,0),(0,0),(0.5,1))]}]}]},
        {"name":"Loading","id":"loading","active":False,"components":[list_area],"children":[
            label("Text","BOARD_LOADING",size=30,color="#6A6380")]},
        {"name":"Message","id":"message","active":False,"components":[list_area],"children":[
            label("Text","BOARD_EMPTY",size=28,color="#6A6380",r=rect((0,0),(1,1),(-60,0)),lid="messageText")]},
    ]
    # the label of a wrapped message
    for o in card:
        if o.get("name")=="Message":
            o["children"][0]["components"][1]["wrap"]=True
    lb={"type":"LeaderboardListUI","leaderboardPanel":{"ref":"#panel"},"entryTemplate":"Menus/LeaderboardEntry",
        "ownEntryTemplate":"Menus/LeaderboardEntryOwn","leaderboardEntryParent":{"ref":"#rows"},
        "messagePanel":{"ref":"#message"},"loadingDisplay":{"ref":"#loading"},"m_messageText":{"ref":"#messageText"},
        "m_profileText":{"ref":"#who"},"m_signInButton":{"ref":"#signIn"},"m_signOutButton":{"ref":"#signOut"},"m_editNameButton":{"ref":"#editName"},"m_namePanel":{"ref":"#namePanel"},"m_rowHeight":96}
    children=[
        {"name":"Dim","components":[rect((0,0),(1,1)),{"type":"UiSprite","color":"#2B2440E0"}]},
        {"name":"Safe Area","components":[{"type":"UiRect","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"UiSafeArea"}],"children":[
            {"name":"Board","components":[rect((0.5,0),(0.5,1),(500,-230),(0,55)),{"type":"UiSprite","sprite":"ui_pm_card","imageType":"Sliced",
              "sliceBorder":{"left":0.2,"bottom":0.2,"right":0.2,"top":0.2},"border":{"left":40,"bottom":40,"right":40,"top":40}},lb],"children":card},
            # Before Close: while the name panel is open its OK is the primary button (Enter, the
            # built-in player), and Close stays reachable below its card.
            name_panel(),
            pill("Close","PopOffMenu",fixed((0.5,0),(240,84),(0,64)),"#A3DEF9",term="UI_CLOSE",tag="AutoPlayPress",size=34)]}]
    return {"name":"Leaderboard","comment":"The leaderboard list (slot LEADERBOARD): the device's best endless climbs, one row per player, best first; the signed-in player's row in its own look. The profile strip signs in and out. Opened over the title and the results by their leaderboard buttons.",
            "components":[rect((0,0),(1,1)),{"type":"UiGroup"},
              {"type":"UiTweenToggle","property":"Alpha","closedValue":[0,0,0],"openValue":[1,0,0],"duration":0.25,"openEase":"OutSine","closeEase":"InSine"},
              {"type":"GameMenu","m_isPopMenu":True}],"children":children}
write("resources/Menus/Leaderboard.json",board())
write("resources/Menus/LeaderboardEntry.json",entry(False))
write("resources/Menus/LeaderboardEntryOwn.json",entry(True))
