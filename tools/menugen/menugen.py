#!/usr/bin/env python3
"""Writes the menu scene (assets/scenes/menu.json).

    python3 tools/menugen/menugen.py           # write the scene
    python3 tools/menugen/menugen.py --check   # fail when the file on disk differs

Layout is in 1280x720 reference pixels (the canvas scales with the window's
height). Panels are shown and hidden through their ScreenManager; the menu
controller (UiController) and the level list (LevelSelection) hold the
references. Garage prices rise with the item number; item 0 is free.
"""
import argparse
import json
import math
import os
import sys

import icons

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "scenes", "menu.json")
TEXTURES = os.path.join(HERE, "..", "..", "assets", "textures")

UC = "UiController"
MS = "MenuScript"  # the object holding the menu script (sound switches, back key, viewer screens)
C = "Canvas"
CAREER_LEVELS, PARKING_LEVELS = 15, 5
CATEGORIES = [  # bottom-bar order; index 1 is the colour tab the garage opens on
    ("horn", "Horn", "HORN", "SetHornPriceBtn", 150),
    ("color", "Color", "COLOUR", "SetColorPriceBtn", 100),
    ("tyre", "Tyre", "TYRES", "SetTyrePriceBtn", 120),
    ("sticker", "Sticker", "STICKER", "SetStickerPriceBtn", 80),
    ("steering", "Steering", "WHEEL", "SetSteeringPriceBtn", 90),
]
ITEM_COLOURS = {
    "color": ["#f2c230", "#d8342c", "#2f7fd8", "#3aa655", "#f4f4f4"],
    "tyre": ["#1c1c1c", "#2e2e2e", "#3b2a1e", "#202840", "#5a5a5a"],
    "sticker": ["#ffffff", "#ffd400", "#00a0e0", "#ff3c78", "#40d040"],
    "steering": ["#202020", "#6b3a1e", "#b0b0b0", "#a01010", "#1040a0"],
    "horn": ["#8e6cc4", "#6c8ec4", "#c48e6c", "#6cc48e", "#c46c8e"],
}
# Colours chosen for at least 4.5:1 between text and what is behind it.
BG = "#14203a"
PANEL = "#1e2d4f"
GREEN = "#177a3d"
BLUE = "#2358a0"
RED = "#9b2c2c"
GREY = "#3a4660"
GOLD = "#ffcc33"
WHITE = "#ffffff"


def comp(t, **fields):
    return {"type": t, "fields": fields} if fields else {"type": t}


def obj(name, comps=None, children=None, active=True, **extra):
    o = {"name": name}
    o.update(extra)
    if not active:
        o["active"] = False
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def at(ax, ay, x, y, w, h):
    return rect((ax, ay), (ax, ay), (x, y), (w, h))


FULL = rect((0, 0), (1, 1))


def ui(name, r, comps=(), children=(), active=True):
    return obj(name, [r] + list(comps), list(children) or None, active)


def image(color, raycast=False):
    return comp("Image", color=color, raycastTarget=raycast)


def label(name, r, text, size=28, color=WHITE, align=4, bold=True):
    return ui(name, r, [comp("Text", text=text, fontSize=size, color=color, alignment=align, bold=bold)])


def bind(method, arg=None, target=UC, component=UC, dynamic=False):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    if dynamic:
        b["dynamic"] = True
    return b


def ref(path):
    return {"object": path}


def button(name, r, text, click=(), color=BLUE, size=30, children=(), text_color=WHITE, active=True, extra=()):
    kids = list(children)
    if text:
        kids.append(label("Label", FULL, text, size, text_color))
    fields = {"onClick": list(click) + [bind("PlayBtnSound")]}
    return ui(name, r, [image(color, True), {"type": "Button", "fields": fields}] + list(extra), kids, active)


def animated(kind=6, duration=0.2):
    return [comp("UiAnmations", AnimDuration=duration, AnimationName=kind),
            comp("ScreenManager", ClickSound="menu_click", PanelOpenSound="menu_panel_open")]


def panel(name, children, active=False, color=None, kind=6):
    comps = animated(kind) + ([image(color, True)] if color else [])
    return ui(name, FULL, comps, children, active)


def popup(name, title, body, buttons, w=640, h=380):
    box = ui("Box", at(0.5, 0.5, 0, 0, w, h), [image(PANEL, True)], [
        label("Title", at(0.5, 1, 0, -50, w - 40, 60), title, 44, GOLD),
        label("Body", at(0.5, 0.5, 0, 20, w - 60, 140), body, 30),
    ] + buttons)
    return panel(name, [box], color="#000000b0")


# Panels ------------------------------------------------------------------------------
def top_bar():
    return ui("TopBar", rect((0, 1), (1, 1), (0, 0), (0, 90), (0.5, 1)), [image("#0c1426e6")], [
        label("Title", at(0, 0.5, 210, 0, 380, 80), "CITY BUS", 56, GOLD, align=3),
        # Clear of the top banner slot down to a 4:3 screen: the banner takes
        # the middle of the bar, the coins keep to the right.
        button("TapArea", at(0, 0.5, 170, 0, 300, 80), "", click=[bind("OnButtonTap")], color="#00000000"),
        ui("Coins", at(1, 0.5, -300, 0, 200, 64), [image("#2a3a5c")], [
            ui("Coin", at(0, 0.5, 30, 0, 36, 36), [image(GOLD)]),
            label("Amount", at(0, 0.5, 120, 0, 140, 60), "0", 34, GOLD),
        ]),
        button("WatchVideo", at(1, 0.5, -110, 0, 170, 64), "+300", click=[bind("WatchVideo")], color=GREEN, size=32),
    ])


def home():
    return panel("HomePanel", [
        label("Tagline", at(0.5, 1, 0, -170, 900, 60), "Drive the city. Pick up passengers. Earn coins.", 34),
        button("Play", at(1, 0.5, -300, -10, 420, 150), "PLAY",
               click=[bind("StartBusInfoPanel"), bind("OnPlay", target=MS, component="menu")], color=GREEN, size=72),
        button("Settings", at(0.5, 0, -330, 110, 280, 96), "SETTINGS",
               click=[bind("SettingOn"), bind("ObjectSetActiveFalse", ref(f"{C}/HomePanel")),
                      bind("ObjectSetActiveTrue", ref(f"{C}/SettingPanel"))], size=34),
        button("RateUs", at(0.5, 0, 0, 110, 280, 96), "RATE US", click=[bind("clickRateUs")], size=34),
        button("Daily", at(0, 0.5, 230, -10, 300, 130), "DAILY REWARD",
               click=[bind("CheckConnection", target=DR, component="ClaimRewardScript")], color="#b7791f", size=34,
               text_color="#1a1000"),
        button("MoreGames", at(0.5, 0, 330, 110, 280, 96), "MORE GAMES", click=[bind("MoreGamesPopUpOn")], size=34),
    ], active=True)


def rating(name, y, text):
    return ui(name + "Row", at(0, 0.5, 200, y, 320, 44), [], [
        label("Name", at(0, 0.5, 60, 0, 120, 40), text, 24, align=3),
        ui("Track", at(0, 0.5, 210, 0, 180, 20), [image("#0c1426")], [
            ui("Bar", rect((0, 0), (1, 1), (0, 0), (0, 0), (0, 0.5)), [image(GOLD)])]),
    ])


def showroom():
    p = f"{C}/BusInfoPanel"
    return panel("BusInfoPanel", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("BackBtn", 0)], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 600, 60), "CHOOSE YOUR BUS", 44, GOLD),
        ui("Ratings", at(0, 0.5, 200, 0, 360, 220), [image("#0c1426c0")], [
            rating("Speed", 60, "SPEED"), rating("Control", 0, "CONTROL"), rating("Power", -60, "POWER")]),
        button("Prev", at(0, 0.5, 440, -40, 100, 120), "<", click=[bind("SetPrevBusNumber")], color=BLUE, size=64),
        button("NextBus", at(1, 0.5, -440, -40, 100, 120), ">", click=[bind("SetNextBusNumber")], color=BLUE, size=64),
        ui("Locked", at(0.5, 0.5, 0, -40, 420, 90), [image("#000000c8")], [
            label("Text", FULL, "LOCKED", 44, "#ff8a80")], active=False),
        ui("Padlock", at(0.5, 0.5, 0, 40, 70, 70), [image("#ff8a80")], [label("L", FULL, "X", 40, "#14203a")], active=False),
        button("Buy", at(0.5, 0, 0, 70, 360, 96), "", click=[bind("BuyBus")], color="#b7791f", active=False, children=[
            label("Label", at(0.5, 0.5, -60, 0, 150, 80), "BUY", 36, "#1a1000"),
            label("Price", at(0.5, 0.5, 80, 0, 170, 80), "5000", 36, "#1a1000")]),
        button("Garage", at(0, 0, 170, 70, 260, 96), "GARAGE", click=[bind("StartGeragePanel")], color=BLUE, size=36),
        button("Next", at(1, 0, -170, 70, 260, 96), "NEXT >", click=[bind("StartModeSelectionPanel")], color=GREEN, size=36),
    ], kind=3)


def garage_item(cat, op, k, base):
    price = 0 if k == 0 else base * k * (k + 1) // 2
    return button(f"Item{k}", at(0, 0.5, 95 + 170 * k, 0, 150, 130), "", click=[bind(op, k)], color="#00000000", children=[
        ui("Unlock", FULL, [image("#2a3a5c")]),
        ui("Icon", at(0.5, 0.5, 0, 14, 72, 72), [image(ITEM_COLOURS[cat][k]), comp("Pulse")]),
        ui("Selected", FULL, [], [ui("Frame", rect((0, 0), (1, 0), (0, 0), (0, 8), (0.5, 0)), [image("#2fd16b")]),
                                  label("Tick", at(1, 1, -20, -16, 40, 32), "OK", 20, "#2fd16b")], active=(k == 0)),
        ui("Lock", FULL, [image("#000000a0")], [label("L", at(0.5, 0.5, 0, 16, 150, 40), "LOCKED", 24, "#ffb4a8")],
           active=(k != 0)),
        label("Price", at(0.5, 0, 0, 20, 140, 34), str(price), 26, GOLD),
    ])


def garage():
    p = f"{C}/BusGeragePanel"
    tabs, bottom = [], []
    for k, (cat, tab, text, op, base) in enumerate(CATEGORIES):
        # Low on the screen, between the bus and the category buttons.
        tabs.append(ui(tab, rect((0, 0), (0, 0), (40, 112), (910, 150), (0, 0)), animated(1) + [image("#0c1426d0")], [
            ui("Hint", at(0.5, 1, 0, 20, 880, 34), [comp("Text", text=f"{text}: tap an item to try it on", fontSize=26,
                                                         color=GOLD, alignment=4, bold=True), comp("Pulse", amount=0.02)]),
        ] + [garage_item(cat, op, i, base) for i in range(5)], active=False))
        bottom.append(button(text.capitalize() + "Btn", at(0, 0, 115 + 180 * k, 60, 170, 80), "",
                             click=[bind("SelectedBtn", k), bind("GeragePanelSelectiion", cat), bind("GaragePlayBtnSound")],
                             color=GREY, extra=[{"type": "Pulse", "enabled": False, "fields": {"amount": 0.03}}], children=[
                                 ui("Highlight", FULL, [image(BLUE)], [ui("Bar", rect((0, 0), (1, 0), (0, 0), (0, 8), (0.5, 0)), [image(GOLD)])],
                                    active=(k == 1)),
                                 label("Label", FULL, text, 28)]))
    return panel("BusGeragePanel", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("BackBtn", 1)], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 600, 60), "GARAGE", 44, GOLD),
        *tabs, *bottom,
        button("Next", at(1, 0, -170, 100, 260, 96), "NEXT >", click=[bind("StartModeSelectionPanel")], color=GREEN, size=36),
        ui("BuyProduct", at(1, 0.5, -200, 60, 340, 250), [image(PANEL, True)], [
            label("Title", at(0.5, 1, 0, -40, 320, 50), "BUY THIS?", 34, GOLD),
            label("Price", at(0.5, 0.5, 0, 20, 320, 50), "0", 40, GOLD),
            button("Buy", at(0.5, 0, -80, 50, 140, 70), "BUY", click=[bind("BuyThings")], color=GREEN),
            button("Cancel", at(0.5, 0, 80, 50, 140, 70), "NO", click=[bind("ObjectSetActiveFalse", ref(f"{p}/BuyProduct")),
                                                                       bind("ObjectSetActiveTrue", ref(f"{p}/Next"))], color=GREY),
        ], active=False),
    ], kind=1)


def entry(name, x, title, body, click, color, r=None):
    return button(name, r or at(0, 0.5, x, 0, 300, 320), "", click=click, color="#00000000", children=[
        ui("Unselected", FULL, [image(GREY)], active=True),
        ui("Selected", FULL, [image(color)], [ui("Frame", rect((0, 0), (1, 0), (0, 0), (0, 10), (0.5, 0)), [image(GOLD)])],
           active=False),
        label("Title", at(0.5, 1, 0, -60, 280, 60), title, 38),
        label("Body", at(0.5, 0.5, 0, -30, 270, 150), body, 24, "#e8eefc", bold=False),
    ])


def scroll_list(name, content_comp, children, view_w=1000, spacing=320, y=0, h=340):
    n = len(children)
    content_w = view_w + (n - 1) * spacing
    for k, ch in enumerate(children):
        ch["components"][0] = at(0, 0.5, view_w / 2 + k * spacing, 0, ch["components"][0]["fields"]["sizeDelta"][0],
                                 ch["components"][0]["fields"]["sizeDelta"][1])
    return ui(name, at(0.5, 0.5, 0, y, view_w, h), [
        image("#00000000", True), comp("RectMask2D"),
        comp("ScrollRect", content=f"{{VIEW}}/Content", horizontal=True, vertical=False,
             horizontalScrollbar=f"{{VIEW}}/Bar")], [
        ui("Content", rect((0, 0), (0, 1), (0, 0), (content_w, 0), (0, 0.5)), [content_comp], children),
        ui("Bar", rect((0, 0), (1, 0), (0, -30), (0, 14), (0.5, 0)), [image("#0c1426", True),
           comp("Scrollbar", size=0.2, handleRect=f"{{VIEW}}/Bar/Handle")],
           [ui("Handle", rect((0, 0), (0.2, 1)), [image("#8aa0c8")])]),
    ])


def fix_paths(o, view):
    s = json.dumps(o).replace("{VIEW}", view)
    return json.loads(s)


def modes():
    p = f"{C}/ModeSelectionPanel"
    go_controls = [bind("ObjectSetActiveFalse", ref(p)), bind("ObjectSetActiveTrue", ref(f"{C}/controlSelectionPanel"))]
    entries = [
        entry("Level1", 0, "CAREER", "15 city routes: pick up, drop off, beat the clock", [bind("ModeSelect", 0)] + go_controls, GREEN),
        entry("Level2", 0, "PARKING", "5 parking courses", [bind("ModeSelect", 1)] + go_controls, BLUE),
        entry("Level3", 0, "EVENT ROUTE", "8 stops, 500 coins", [bind("StartEventRoute")], "#6a3d9a"),
        entry("Level4", 0, "TUTORIAL", "A guided first drive: gears, pedals, steering", [bind("StartTutorial")], "#6a3d9a"),
    ]
    view = fix_paths(scroll_list("ModeList", comp("swipModeSelection"), entries, y=-20, h=360), f"{p}/ModeList")
    return panel("ModeSelectionPanel", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("BackBtn", 1)], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 600, 60), "CHOOSE A MODE", 44, GOLD),
        view,
        label("Hint", at(0.5, 0, 0, 60, 900, 40), "Swipe the cards; tap one to choose it", 26, "#e8eefc", bold=False),
    ], kind=5, color="#14203af2")


def controls():
    p = f"{C}/controlSelectionPanel"
    return panel("controlSelectionPanel", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("ObjectSetActiveFalse", ref(p)),
               bind("ObjectSetActiveTrue", ref(f"{C}/ModeSelectionPanel"))], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 700, 60), "HOW DO YOU DRIVE?", 44, GOLD),
        entry("Touch", 0, "SCREEN", "Wheel, buttons or tilt (change it in Settings)", [bind("ControlSelect", 0)], GREEN,
              at(0.5, 0.5, -200, 0, 340, 320)),
        entry("Viewer", 0, "VIEWER + PAD", "Head-mounted viewer with a game pad", [bind("ControlSelect", 1), bind("VRModeOn")],
              BLUE, at(0.5, 0.5, 200, 0, 340, 320)),
        ui("NoPad", at(0.5, 0, 0, 190, 700, 70), [image("#7a1f1f")], [label("L", FULL, "No game pad found: using the wheel", 30)],
           active=False),
        button("Next", at(1, 0, -170, 70, 260, 96), "NEXT >", click=[bind("StartLevelSelectionPanel")], color=GREEN, size=36),
    ], kind=4, color="#14203af2")


def level_button(k, parking):
    op = [bind("SelectLevel", k, target=f"{C}/LevelSelectionPanel", component="LevelSelection")]
    return button(f"Level{k + 1}", at(0, 0.5, 0, 0, 220, 220), "", click=op, color="#00000000", children=[
        # The first level of each list is open from the start; the others
        # stay locked until the level before them is completed.
        ui("Locked", FULL, [image("#2a3243")], [label("L", at(0.5, 0, 0, 40, 200, 40), "LOCKED", 26, "#c8d0e0")], active=(k != 0)),
        ui("Unlocked", FULL, [image(BLUE)], active=(k == 0)),
        ui("Selected", FULL, [image(GREEN)], [ui("Frame", rect((0, 0), (1, 0), (0, 0), (0, 10), (0.5, 0)), [image(GOLD)]),
                                              label("L", at(0.5, 0, 0, 40, 200, 40), "SELECTED", 26)], active=False),
        label("Number", at(0.5, 0.5, 0, 20, 200, 110), str(k + 1), 84),
    ])


def level_selection():
    p = f"{C}/LevelSelectionPanel"
    career = fix_paths(scroll_list("CareerList", comp("swipe"), [level_button(k, False) for k in range(CAREER_LEVELS)],
                                   spacing=250, h=300, y=10), f"{p}/CareerList")
    parking = fix_paths(scroll_list("ParkingList", comp("swipe"), [level_button(k, True) for k in range(PARKING_LEVELS)],
                                    spacing=250, h=300, y=10), f"{p}/ParkingList")
    parking["active"] = False
    parking["children"].append(label("Soon", at(0.5, 1, 0, 10, 800, 40), "Parking courses are coming soon", 28, GOLD))

    def looks(list_path, n):
        return [{"LevelNo_": f"{list_path}/Content/Level{k + 1}/Number", "LevelLocked_": f"{list_path}/Content/Level{k + 1}/Locked",
                 "LevelUnlocked_": f"{list_path}/Content/Level{k + 1}/Unlocked",
                 "LevelSelected_": f"{list_path}/Content/Level{k + 1}/Selected"} for k in range(n)]
    comps = animated(2) + [image("#14203af2", True), comp("LevelSelection", Levels_=looks(f"{p}/CareerList", CAREER_LEVELS),
                                ParkingLevels_=looks(f"{p}/ParkingList", PARKING_LEVELS), uiControl=UC,
                                loading_=f"{C}/Loading", careerList_=f"{p}/CareerList", parkingList_=f"{p}/ParkingList")]
    return ui("LevelSelectionPanel", FULL, comps, [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("BackBtn", 4)], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 700, 60), "SELECT A LEVEL", 44, GOLD),
        career, parking,
        button("Play", at(0.5, 0, 0, 70, 360, 110), "PLAY",
               click=[bind("LoadLevel", target=p, component="LevelSelection")], color=GREEN, size=56),
    ], active=False)


def settings():
    p = f"{C}/SettingPanel"
    def toggle(name, x, y, text, op, target=UC, component=UC, h=100):
        return button(name, at(0.5, 0.5, x, y, 220, h), "", click=[bind(op, target=target, component=component)], color=GREY, children=[
            ui("On", FULL, [image(GREEN)], [ui("Frame", rect((0, 0), (1, 0), (0, 0), (0, 8), (0.5, 0)), [image(GOLD)])], active=False),
            label("Label", FULL, text, 32)])
    box = ui("Box", at(0.5, 0.5, 0, 0, 1100, 600), [image(PANEL, True)], [
        label("Title", at(0.5, 1, 0, -45, 800, 60), "SETTINGS", 48, GOLD),
        label("Sub", at(0.5, 1, 0, -100, 900, 40), "Steering in a level", 28, "#e8eefc", bold=False),
        toggle("Steering", -390, 115, "WHEEL", "steeringOn"), toggle("Tap", -130, 115, "BUTTONS", "tapOn"),
        toggle("Tilt", 130, 115, "TILT", "tiltOn"), toggle("Viewer", 390, 115, "VIEWER", "VRModeOn"),
        ui("Sensitivity", at(0.5, 0.5, 0, 10, 700, 80), [], [
            label("Label", at(0, 0.5, 130, 0, 260, 50), "TILT SENSITIVITY", 26, align=3),
            ui("Slider", at(1, 0.5, -220, 0, 420, 40), [image("#0c1426", True),
               comp("Slider", minValue=0.3, maxValue=3.0, value=1.0, fillRect=f"{p}/Box/Sensitivity/Slider/Fill",
                    handleRect=f"{p}/Box/Sensitivity/Slider/Handle", onValueChanged=[bind("SetSensitivity", dynamic=True)])], [
                ui("Fill", rect((0, 0), (1, 1)), [image("#2f7fd8")]),
                ui("Handle", at(0, 0.5, 0, 0, 40, 60), [image("#e8eefc")])]),
        ], active=False),
        # The bottom-left corner is left to the big banner shown while the panel is open.
        label("Sub2", at(0.5, 0.5, 130, -55, 760, 36), "Music, sound effects and privacy", 28, "#e8eefc", bold=False),
        toggle("Music", -130, -115, "MUSIC", "OnMusic", MS, "menu", 80),
        toggle("Sound", 130, -115, "SOUND", "OnSound", MS, "menu", 80),
        button("Privacy", at(0.5, 0.5, 390, -115, 220, 80), "PRIVACY", click=[bind("OnPrivacy", target=MS, component="menu")],
               color=GREY, size=30),
        button("Close", at(0.5, 0, 0, 55, 240, 80), "CLOSE", click=[bind("SettingOff")], color=GREEN, size=36),
        button("ViewerMode", at(0.5, 0, 390, 55, 240, 80), "VIEWER MODE",
               click=[bind("ObjectSetActiveFalse", ref(p)), bind("RateUsBtn"), bind("vrModeEnter", target=MS, component="menu")],
               color=BLUE, size=28),
    ])
    return panel("SettingPanel", [box], color="#000000b0")


def notice(name, text, color="#7a1f1f"):
    return ui(name, at(0.5, 0, 0, 110, 760, 70), [image(color)], [label("L", FULL, text, 30)], active=False)


def viewer_screen():
    go = [bind("vrModeExit", target=MS, component="menu"), bind("ObjectSetActiveTrue", ref(f"{C}/HomePanel"))]
    return panel("ViewerScreen", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=go, color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 700, 60), "VIEWER MODE", 44, GOLD),
        label("Sub", at(0.5, 1, 0, -215, 1000, 40), "Put on the viewer and drive the career route hands-free", 28, "#e8eefc", bold=False),
        entry("GamePad", 0, "GAME PAD", "Plug in a game pad, then tap here to drive", [bind("GamePadMode", target=MS, component="menu")],
              GREEN, at(0.5, 0.5, -200, -20, 340, 260)),
        entry("Remote", 0, "REMOTE", "Drive from a second phone or computer on the same network",
              [bind("ObjectSetActiveFalse", ref(f"{C}/ViewerScreen")), bind("RemoteVRX", target=MS, component="menu")],
              BLUE, at(0.5, 0.5, 200, -20, 340, 260)),
        notice("ConnectGamePad", "Connect a game pad first"),
        notice("NoRemote", "No phone remote is linked yet"),
    ], kind=4, color="#14203af2")


def remote_screen():
    p = f"{C}/RemoteScreen"
    status = [
        ui("Waiting", at(0.5, 0.5, 0, 10, 760, 90), [image("#2a3a5c")], [
            label("L", FULL, "WAITING FOR A REMOTE...", 34, GOLD)]),
        ui("Linked", at(0.5, 0.5, 0, 10, 760, 90), [image(GREEN)], [label("L", FULL, "REMOTE LINKED: READY TO DRIVE", 34)],
           active=False),
    ]
    back = [bind("ObjectSetActiveFalse", ref(p)), bind("ObjectSetActiveTrue", ref(f"{C}/ViewerScreen"))]
    return ui("RemoteScreen", FULL, animated(4) + [image("#14203af2", True),
              comp("vrxConnection", connect_=f"{p}/Linked", not_connect=f"{p}/Waiting")], [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=back, color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 700, 60), "PHONE REMOTE", 44, GOLD),
        label("Body", at(0.5, 1, 0, -240, 1000, 90),
              "On the other device run citybus-remote (or the remote app) on the same network: it finds this game by itself",
              28, "#e8eefc", bold=False),
        *status,
        button("Drive", at(0.5, 0, 0, 80, 360, 110), "DRIVE", click=[bind("RemoteMode", target=MS, component="menu")],
               color=GREEN, size=56),
    ], active=False)


def privacy():
    body = ("City Bus keeps your progress and settings on this computer only; its ads and analytics are simulated "
            "here too. It asks one web page for today's date for the daily reward, opens store pages only when you "
            "tap them, and only in viewer mode announces itself on your local network so a remote can find it. "
            "No personal data leaves this computer.")
    box = ui("Box", at(0.5, 0.5, 20, 20, 660, 560), [image(PANEL, True)], [
        label("Title", at(0.5, 1, 0, -50, 620, 60), "PRIVACY", 44, GOLD),
        label("Body", at(0.5, 0.5, 0, 20, 620, 320), body, 26, bold=False),
        button("Close", at(0.5, 0, 0, 60, 240, 80), "CLOSE", click=[bind("showPP", False, target=MS, component="menu")],
               color=GREEN, size=34),
    ])
    return panel("PrivacyCanvas", [box], color="#000000b0")


def coins_panels():
    g = f"{C}/BusGeragePanel"
    return [
        popup("BuyCoinsPanel", "NOT ENOUGH COINS", "Watch a video to earn 300 coins", [
            button("Watch", at(0.5, 0, -130, 60, 220, 80), "WATCH", click=[bind("WatchVideo"), bind("ObjectSetActiveFalse", ref(f"{C}/BuyCoinsPanel"))], color=GREEN),
            button("Close", at(0.5, 0, 130, 60, 220, 80), "CLOSE", click=[bind("ObjectSetActiveFalse", ref(f"{C}/BuyCoinsPanel")),
                                                                        bind("ObjectSetActiveTrue", ref(f"{g}/Next"))], color=GREY)]),
        popup("NotEnoughCoins", "NOT ENOUGH COINS", "Drive more routes or watch a video", [
            button("Ok", at(0.5, 0, 0, 60, 220, 80), "OK", click=[bind("ObjectSetActiveFalse", ref(f"{C}/NotEnoughCoins"))], color=GREEN)]),
    ]


def small_popups():
    return [
        rate_us(),
        more_games(),
        popup("ExitPanel", "QUIT?", "Leave City Bus now?", [
            button("Yes", at(0.5, 0, -130, 60, 220, 80), "YES", click=[bind("Yes")], color=RED),
            button("No", at(0.5, 0, 130, 60, 220, 80), "NO", click=[bind("No"), bind("No", target=MS, component="menu")],
                   color=GREEN)]),
        privacy(),
        daily_reward(),
        # Offered at a first launch (until answered; the answer is kept in config.json).
        popup("TutorialOffer", "NEW TO CITY BUS?", "Take a guided first drive: the gears, the pedals, steering and braking, with the keys to press.", [
            button("Start", at(0.5, 0, -150, 60, 260, 80), "START TUTORIAL", click=[bind("StartTutorial")], color=GREEN, size=26),
            button("NotNow", at(0.5, 0, 150, 60, 260, 80), "NOT NOW", click=[bind("DeclineTutorial")], color=GREY, size=26)],
              w=700),
        ui("ComingSoon", at(0.5, 0, 0, 200, 640, 80), [image("#6a3d9a")], [label("L", FULL, "COMING SOON", 40)], active=False),
        # Diagnostics (five quick taps on the home screen): the frame rate and the model viewer.
        ui("Fps", at(0, 1, 200, -150, 360, 104), [image("#000000c0")], [
            label("L", at(0.5, 1, -60, -20, 220, 32), "DIAGNOSTICS ON", 22, "#7fe07f"),
            ui("Rate", at(1, 1, -60, -20, 100, 32), [comp("Text", text="", fontSize=22, color="#7fe07f", alignment=4),
                                                   comp("FpsMs", FPS=f"{C}/Fps/Rate")]),
            button("ModelViewer", at(0.5, 0, 0, 30, 300, 46), "MODEL VIEWER", click=[bind("OpenModelViewer")], color=BLUE,
                   size=22)], active=False),
        ui("Loading", FULL, [image("#0b1320", True)], [label("L", at(0.5, 0.5, 0, 0, 600, 80), "LOADING...", 56, GOLD)]),
    ]


# Rate us and more games ----------------------------------------------------------------
PROMOTED = [("com.example.taxirush", "promo_taxi"), ("com.example.truckcargo", "promo_truck"),
            ("com.example.traindriver", "promo_train")]


def rate_us():
    p = f"{C}/RateUsPopUp/Box"
    def star(k):
        return ui(f"Star{k}", at(0.5, 0.5, -200 + 100 * k, 10, 90, 90), [
            comp("Image", color=WHITE, sprite="star_off", raycastTarget=True, preserveAspect=True),
            {"type": "Button", "fields": {"onClick": [bind("OnClickStar", k, target=p, component="Rateus"),
                                                      bind("PlayBtnSound")]}}])
    box = ui("Box", at(0.5, 0.5, 0, 0, 640, 420), [image(PANEL, True), comp("Rateus", stars=[f"{p}/Star{k}" for k in range(5)])], [
        label("Title", at(0.5, 1, 0, -50, 600, 60), "ENJOYING CITY BUS?", 44, GOLD),
        label("Body", at(0.5, 1, 0, -110, 600, 44), "Tap the stars to rate the game", 28, "#e8eefc", bold=False),
        *[star(k) for k in range(5)],
        button("Later", at(0.5, 0, -130, 60, 220, 80), "LATER",
               click=[bind("OnLater", target=p, component="Rateus"), bind("RateUsBtn")], color=GREY),
        button("Rate", at(0.5, 0, 130, 60, 220, 80), "RATE",
               click=[bind("OnClickRateUs", target=p, component="Rateus"), bind("RateUsBtn")], color=GREEN),
    ])
    return panel("RateUsPopUp", [box], color="#000000b0")


def more_games():
    p = f"{C}/MoreGamesPanel"
    # Clear of the big banner, which takes the bottom-left 300 x 250 while the panel is open.
    tile = button("Featured", at(0.5, 0.5, -150, 20, 280, 280), "", click=[bind("GetLink", target=f"{p}/Featured", component="UtmLink")],
                  color="#00000000", extra=[comp("UtmLink", Info=[{"link": l, "gameIcon": i} for l, i in PROMOTED],
                                                 AdIcon=f"{p}/Featured/Icon")], children=[
        ui("Icon", FULL, [comp("Image", color=WHITE, sprite=PROMOTED[0][1], preserveAspect=True)])])
    return panel("MoreGamesPanel", [
        button("Back", at(0, 1, 110, -150, 180, 80), "< BACK", click=[bind("MoreGamesPopUpOff")], color=GREY),
        label("Heading", at(0.5, 1, 0, -150, 600, 60), "MORE GAMES", 44, GOLD),
        tile,
        label("Pitch", at(0.5, 0.5, 250, 120, 440, 70), "Taxis, trucks and trains: more driving games from our garage", 28),
        label("Caption", at(0.5, 0.5, 250, 55, 440, 40), "Tap the picture to open it in the store", 24, "#e8eefc", bold=False),
        button("AllGames", at(0.5, 0.5, 250, -40, 380, 96), "ALL OUR GAMES", click=[bind("clickMoreGames")], color=GREEN, size=34),
        button("RateStore", at(0.5, 0.5, 250, -160, 380, 96), "RATE CITY BUS", click=[bind("RateUsLink")], color=BLUE, size=34),
    ], color="#14203af2")


DR = "DailyReward"  # the object holding ClaimRewardScript
DAYS = [("MON", 100), ("TUE", 150), ("WED", 200), ("THU", 250), ("FRI", 300), ("SAT", 400), ("SUN", 500)]


def day_card(k, name, coins):
    # The looks lie under the labels; the claimed look is gold so "CLAIMED" in #2B2800 reads on it.
    return ui(f"Day{k}", at(0.5, 0.5, -480 + 160 * k, -10, 150, 300), [image("#2a3a5c")], [
        ui("Locked", FULL, [image("#262e40")], [label("L", at(0.5, 0, 0, 40, 140, 36), "LOCKED", 22, "#c8d0e0")]),
        ui("Missed", FULL, [image("#5a2626")], active=False),
        ui("Claimed", FULL, [image("#1d3a2a")], [ui("Band", at(0.5, 0.5, 0, -20, 150, 64), [image(GOLD)])], active=False),
        label("Name", at(0.5, 1, 0, -36, 140, 50), name, 32),
        ui("Coin", at(0.5, 0.5, 0, 40, 48, 48), [image("#ffdd66")]),
        label("Reward", at(0.5, 0.5, 0, -20, 140, 50), str(coins), 32, WHITE),
        button("Claim", at(0.5, 0, 0, 45, 130, 64), "CLAIM", click=[bind("ClaimReward", k, target=DR, component="ClaimRewardScript")],
               color=GREEN, size=28, active=False),
    ])


def daily_reward():
    p = f"{C}/DailyRewardPanel"
    box = ui("Box", at(0.5, 0.5, 0, -20, 1180, 560), [image(PANEL, True)], [
        label("Title", at(0.5, 1, 0, -50, 900, 60), "DAILY REWARD", 48, GOLD),
        label("Sub", at(0.5, 1, 0, -100, 1000, 40), "Claim today's coins; come back every day of the week", 26, "#e8eefc", bold=False),
        *[day_card(k, n, c) for k, (n, c) in enumerate(DAYS)],
        button("Close", at(0.5, 0, 0, 50, 260, 80), "CLOSE", click=[bind("ObjectSetActiveFalse", ref(p))], color=GREY, size=34),
    ])
    loading = ui("Loading", FULL, [image("#0b1320e0", True)], [label("L", at(0.5, 0.5, 0, 0, 800, 80), "CHECKING TODAY'S DATE...", 44, GOLD)],
                 active=False)
    offline = ui("NoConnection", FULL, [image("#000000b0", True)], [ui("Box", at(0.5, 0.5, 0, 0, 700, 340), [image(PANEL, True)], [
        label("Title", at(0.5, 1, 0, -50, 660, 60), "NO CONNECTION", 44, GOLD),
        label("Body", at(0.5, 0.5, 0, 20, 640, 120), "Connect to the internet to claim your daily reward", 30),
        button("Ok", at(0.5, 0, 0, 60, 220, 80), "OK", click=[bind("ObjectSetActiveFalse", ref(f"{p}/NoConnection"))], color=GREEN)])],
        active=False)
    return panel("DailyRewardPanel", [box, loading, offline], color="#000000b0")


def daily_script():
    p = f"{C}/DailyRewardPanel"
    days = [{"DayObject": f"{p}/Box/Day{k}", "DayName": n, "DayNameTxt": f"{p}/Box/Day{k}/Name",
             "claim": f"{p}/Box/Day{k}/Claim", "claimed": f"{p}/Box/Day{k}/Claimed", "missed": f"{p}/Box/Day{k}/Missed",
             "locked": f"{p}/Box/Day{k}/Locked", "RewardQuantity": c, "RewardQuantityTxt": f"{p}/Box/Day{k}/Reward"}
            for k, (n, c) in enumerate(DAYS)]
    return obj(DR, components=[comp("ClaimRewardScript", InternetNotConnectedPnl=f"{p}/NoConnection", loadingPnl=f"{p}/Loading",
                                    DaysList=days)])


# World -------------------------------------------------------------------------------
SHOWROOM_YAW = 120  # the showroom buses turn their doors to the camera


def garage_views(b):
    """The garage's camera markers for bus b (children 5, 6 and 7): the
    sticker side, the front wheel and the cab, framed above the item panel.
    Made from the bus model's own camera places (tools/modelgen writes them)
    and turned with the bus on its turntable."""
    with open(os.path.join(HERE, "..", "..", "assets", "prefabs", "buses", f"bus{b}.json")) as fh:
        model = next(c for c in json.load(fh)["root"]["children"] if c["name"] == "BusModel")
    place = {c["name"]: c for c in model["children"]}
    tyres = {t["name"]: t["position"] for t in place["Tyres"]["children"]}
    yaw = math.radians(SHOWROOM_YAW)

    def world(p):
        x, y, z = p
        return [round(x * math.cos(yaw) + z * math.sin(yaw), 3), round(y, 3), round(-x * math.sin(yaw) + z * math.cos(yaw), 3)]

    sx, sy, sz = place["CamSticker"]["position"]
    sticker = [sx * 2.0, sy + 0.5, sz]  # twice as far out: the whole side shows
    tx, ty, tz = tyres["Tyre_FR"]
    cx, _, cz = place["CamTyre"]["position"]
    tyre = [tx + 2 * (cx - tx), 1.6, tz + 2 * (cz - tz)]  # the front wheel with the bus's nose
    tyre_yaw = math.degrees(math.atan2(tx - tyre[0], tz - tyre[2]))
    wx, wy, wz = place["CamSteering"]["position"]
    # Turned 10 degrees towards the nose: the bus stands left of the BUY panel.
    return [("StickerCam", world(sticker), [7, place["CamSticker"]["rotation"][1] + SHOWROOM_YAW + 10, 0]),
            ("TyreCam", world(tyre), [8, round(tyre_yaw + SHOWROOM_YAW, 1), 0]),
            ("SteeringCam", world([wx, wy + 0.05, wz - 0.2]), [35, SHOWROOM_YAW, 0])]


def showroom_bus(b):
    model = {"prefab": f"buses/bus{b}", "name": f"Bus_{b}", "position": [0, 0.0, 0], "rotation": [0, SHOWROOM_YAW, 0], "set": [
        {"component": "Rigidbody", "fields": {"isKinematic": True}},
        {"component": "CarController", "enabled": False},
        {"component": "OmniVehicleInput", "enabled": False},
        {"path": "Cameras", "active": False}]}
    def marker(name, pos, rot):
        return obj(name, position=pos, rotation=rot)
    return obj(f"ShowroomBus{b}", active=(b == 0), children=[
        model,
        obj("Turntable", position=[0, -0.05, 0], scale=[14, 0.1, 14],
            components=[comp("MeshRenderer", mesh="cylinder", materials=[{"color": "#39465e"}])]),
        obj("Rim", position=[0, -0.1, 0], scale=[14.6, 0.08, 14.6],
            components=[comp("MeshRenderer", mesh="cylinder", materials=[{"color": GOLD}])]),
        obj("KeyLight", position=[6, 8, -6], rotation=[45, -45, 0], components=[comp("Light", intensity=0.5)]),
        obj("Plinth", position=[0, -0.6, 0], scale=[16, 1, 16],
            components=[comp("MeshRenderer", mesh="cylinder", materials=[{"color": "#222a3a"}])]),
        *[marker(n, pos, rot) for n, pos, rot in garage_views(b)],
    ])


def world():
    return [
        obj("Main Camera", tag="MainCamera", position=[10.8, 4.7, -13.2], rotation=[16, -36, 0], components=[
            comp("Camera", fieldOfView=50, backgroundColor=BG, farClipPlane=300),
            comp("AudioListener") if False else comp("camRot", target="Showroom/Centre")]),
        # The bus stands in the upper middle of the picture, turned to show its
        # doors: clear of the showroom's title and of the garage's item panel.
        obj("DefaultCamPos", position=[10.8, 4.7, -13.2], rotation=[16, -36, 0]),
        obj("Sun", rotation=[50, -35, 0], components=[comp("Light", intensity=1.0)]),
        obj("Floor", position=[0, -1.1, 0], scale=[80, 1, 80],
            components=[comp("MeshRenderer", mesh="plane", materials=[{"color": "#1a2233"}])]),
        obj("Showroom", children=[obj("Centre", position=[0, 1.2, 0])] + [showroom_bus(b) for b in range(3)]),
        obj("SoundManager", components=[comp("AudioSource")]),
        # The remote link: it listens only in viewer mode, and lives on into the level.
        {"prefab": "remote/handler", "name": "Handler"},
    ]


def controller():
    p = C
    def cat_items(cat, tab):
        return [{"Object": f"{C}/BusGeragePanel/{tab}/Item{k}/Icon", "lock_": f"{C}/BusGeragePanel/{tab}/Item{k}/Lock",
                 "unlock_": f"{C}/BusGeragePanel/{tab}/Item{k}/Unlock", "selected_": f"{C}/BusGeragePanel/{tab}/Item{k}/Selected",
                 "priceTxt": f"{C}/BusGeragePanel/{tab}/Item{k}/Price"} for k in range(5)]
    tabs = {cat: tab for cat, tab, *_ in CATEGORIES}
    gp = {"BusColor_": cat_items("color", "Color"), "BusStickers_": cat_items("sticker", "Sticker"),
          "BusHorn_": cat_items("horn", "Horn"), "BusTyre_": cat_items("tyre", "Tyre"),
          "BusSteering_": cat_items("steering", "Steering")}
    for cat, tab, text, *_ in CATEGORIES:
        gp[tab] = f"{C}/BusGeragePanel/{tab}"
        gp[tab + "1"] = f"{C}/BusGeragePanel/{text.capitalize()}Btn"
    gp["botomPanel_"] = [f"{C}/BusGeragePanel/{text.capitalize()}Btn" for _, _, text, *_ in CATEGORIES]
    s = f"{C}/BusInfoPanel"
    return obj(UC, components=[
        comp(UC,
             toggleButtons={"tilt": f"{C}/SettingPanel/Box/Tilt", "tap": f"{C}/SettingPanel/Box/Tap",
                            "steering": f"{C}/SettingPanel/Box/Steering", "vrMode_": f"{C}/SettingPanel/Box/Viewer",
                            "sensitivity": f"{C}/SettingPanel/Box/Sensitivity"},
             menuPanel={"HomePanel_": f"{p}/HomePanel", "BusInfoPanel_": f"{p}/BusInfoPanel", "BusGeragePanel_": f"{p}/BusGeragePanel",
                        "BuyCoinsPanel_": f"{p}/BuyCoinsPanel", "ModeSelectionPanel_": f"{p}/ModeSelectionPanel",
                        "controlSelectionPanel_": f"{p}/controlSelectionPanel", "LevelSelectionPanel_": f"{p}/LevelSelectionPanel",
                        "rateUsPopUp_": f"{p}/RateUsPopUp", "loading_": f"{p}/Loading", "MoreGamesPanel_": f"{p}/MoreGamesPanel",
                        "SettingPanel_": f"{p}/SettingPanel", "BuyProductPanel_": f"{p}/BusGeragePanel/BuyProduct",
                        "dailyRewardPanel_": f"{p}/DailyRewardPanel", "notenoughycoinPanel": f"{p}/NotEnoughCoins",
                        "busGarageNextButton": f"{p}/BusGeragePanel/Next", "exitPanel_": f"{p}/ExitPanel"},
             Controls=[{"ObjSelect": f"{p}/controlSelectionPanel/Touch/Selected", "ObjUnselect": f"{p}/controlSelectionPanel/Touch/Unselected"},
                       {"ObjSelect": f"{p}/controlSelectionPanel/Viewer/Selected", "ObjUnselect": f"{p}/controlSelectionPanel/Viewer/Unselected",
                        "GamePadStatus_": f"{p}/controlSelectionPanel/NoPad"}],
             Modes=[{"ObjSelect": f"{p}/ModeSelectionPanel/ModeList/Content/Level{k}/Selected",
                     "ObjUnselect": f"{p}/ModeSelectionPanel/ModeList/Content/Level{k}/Unselected"} for k in (1, 2)],
             BtnSound_=f"{UC}/Click", btnSoundClip_=["menu_click", "menu_garage_click"],
             bgMusic=f"{UC}/Music", bgInstruction=f"{UC}/Instruction",
             sensitivitySlider=f"{C}/SettingPanel/Box/Sensitivity/Slider",
             FpsObj=f"{p}/Fps", comingSoon_=f"{p}/ComingSoon", tutorialOffer_=f"{p}/TutorialOffer",
             garagepanel=gp,
             busesData={"Buses_": [f"Showroom/ShowroomBus{b}" for b in range(3)], "pricetxt_": f"{s}/Buy/Price",
                        "BusSpeed": f"{s}/Ratings/SpeedRow/Track/Bar", "BusPower": f"{s}/Ratings/PowerRow/Track/Bar",
                        "BusControl": f"{s}/Ratings/ControlRow/Track/Bar", "unlockBuses_": f"{s}/Locked",
                        "lockBusIcon_": f"{s}/Padlock", "lockBuyBtn_": f"{s}/Buy", "nextBtn": f"{s}/Next",
                        "slideNextBtn_": f"{s}/NextBus", "slidePrevBtn_": f"{s}/Prev"},
             coins_=[f"{C}/TopBar/Coins/Amount"], buyProductPrice=f"{C}/BusGeragePanel/BuyProduct/Price",
             MainCamera_="Main Camera", DefaultCamPos="DefaultCamPos")],
        children=[obj("Click", components=[comp("AudioSource")]),
                  obj("Music", components=[comp("AudioSource", clip="menu_music", loop=True, bus=1)]),
                  obj("Instruction", components=[comp("AudioSource", clip="menu_instruction", bus=2)])])


def menu_script():
    p = C
    return obj(MS, components=[comp("menu", ass=f"{UC}/Music", MusicBtn=f"{p}/SettingPanel/Box/Music",
                                    SoundBtn=f"{p}/SettingPanel/Box/Sound", home_=f"{p}/HomePanel",
                                    setting_=f"{p}/SettingPanel", rateUs_=f"{p}/RateUsPopUp",
                                    dailyReward_=f"{p}/DailyRewardPanel", ExitPopUp=f"{p}/ExitPanel",
                                    MainScreen=f"{p}/HomePanel", Loading=f"{p}/Loading", ppCanvas=f"{p}/PrivacyCanvas",
                                    vr_screen=f"{p}/ViewerScreen", remote_screen=f"{p}/RemoteScreen",
                                    remote_connected=f"{p}/RemoteScreen/Linked", pop_=f"{p}/ViewerScreen/NoRemote",
                                    ConnectGamePad=f"{p}/ViewerScreen/ConnectGamePad", uiControl=UC)])


def build():
    canvas = obj(C, components=[comp("Canvas", referenceResolution=[1280, 720], expand=True), FULL], children=[
        home(), showroom(), garage(), modes(), controls(), level_selection(), viewer_screen(), remote_screen(), settings(), *coins_panels(), *small_popups(),
        top_bar()])
    # The top bar draws over the panels but under the popups and the loading overlay.
    kids = canvas["children"]
    bar = kids.pop()
    first_popup = next(i for i, k in enumerate(kids) if k["name"] == "SettingPanel")
    kids.insert(first_popup, bar)
    return {"objects": world() + [controller(), menu_script(), daily_script(), canvas]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--check", action="store_true", help="fail when the scene on disk differs")
    a = ap.parse_args()
    text = json.dumps(build(), indent=1) + "\n"
    files = {a.out: text.encode()}
    files.update({os.path.join(TEXTURES, name + ".png"): draw() for name, draw in icons.PICTURES.items()})
    if a.check:
        for path, data in files.items():
            if not os.path.exists(path) or open(path, "rb").read() != data:
                sys.exit(f"{path} is out of date: run tools/menugen/menugen.py")
        return
    for path, data in files.items():
        with open(path, "wb") as fh:
            fh.write(data)
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
