#!/usr/bin/env python3
"""Writes the level scenes' shared user interface as prefabs:

  level/hud.json          the HUD canvas "HUD": top bar, the driving controls
                          ("Controls") and the cockpit wiring ("RCC Customized
                          Control"), holding the panels below
  level/panels/*.json     instructions, pause, level complete, level failed,
                          game complete, the penalty notice and the loading cover
  level/controller.json   the level controller "GameController" with its sounds,
                          wired to the HUD

Run from anywhere: python3 assets/prefabs/level/make_level_ui.py [--check]
The prefabs are what the game loads; this script is only their source.

A level scene places both at its top level, named "HUD" and "GameController"
(the buttons bind to "/GameController", the controller's popups and texts are
"/HUD/..."), and sets what belongs to the scene itself through overrides:
  GameController: levels, buses_, cameraObjs, gameObjs.miniMap_
  HUD, "RCC Customized Control": sideMirror_
tools/citygen/citygen.py does so for the career scene.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PREFABS = os.path.normpath(os.path.join(HERE, ".."))
GC = "GameController"
CC = "rccCustomControl"
CONTROLLER = "/" + GC  # the scene's level controller, seen from a prefab
PANEL_FILES = {"Instructions": "instructions", "Paused": "paused", "LevelComplete": "level_complete",
               "LevelFailed": "level_failed", "GameComplete": "game_complete", "Deduction": "deduction",
               "Loading": "loading"}


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None, layer=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if not active: o["active"] = False
    if pos is not None: o["position"] = [round(float(x), 3) for x in pos]
    if rot is not None: o["rotation"] = [round(float(x), 3) for x in rot]
    if scale is not None: o["scale"] = [round(float(x), 3) for x in scale]
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o


def comp(t, **fields):
    return {"type": t, "fields": fields}


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def at(ax, ay, x, y, w, h):
    """An element of w x h reference pixels, anchored at (ax, ay) of its parent, offset (x, y)."""
    return rect((ax, ay), (ax, ay), (x, y), (w, h))


FULL = rect((0, 0), (1, 1))


def ui(name, r, comps=(), children=(), active=True):
    return obj(name, comps=[r] + list(comps), children=list(children) or None, active=active)


def image(color, raycast=False):
    return comp("Image", color=color, raycastTarget=raycast)


def label(name, r, text, size=28, color="#ffffff", align=4, bold=False):
    return ui(name, r, [comp("Text", text=text, fontSize=size, color=color, alignment=align, bold=bold)])


def bind(target, component, method, arg=None, dynamic=False):
    b = {"target": target, "component": component, "method": method}
    if arg is not None: b["arg"] = arg
    if dynamic: b["dynamic"] = True
    return b


def button(name, r, text, click=(), down=(), up=(), color="#2b6cb0", children=(), extra=(), size=24, active=True):
    fields = {}
    if click: fields["onClick"] = list(click)
    if down: fields["onPointerDown"] = list(down)
    if up: fields["onPointerUp"] = list(up)
    kids = list(children)
    if text: kids.append(label("Label", FULL, text, size=size, bold=True))
    return ui(name, r, [image(color, True), {"type": "Button", "fields": fields}] + list(extra), kids, active)


def gc_btn(method, arg=None):
    return bind(CONTROLLER, GC, method, arg)


# The popups that open while game time runs (the instruction panel opens
# with the game frozen, so it appears at once).
ANIMATED = {"Paused", "LevelComplete", "LevelFailed", "GameComplete"}


def panel(name, title, children, color="#000000c0", active=False, animated=None):
    """A popup; an animated one opens and closes through its panel animator
    (a short scale-and-fade), which waits in game time, so only panels that
    open while the game runs are animated."""
    animated = name in ANIMATED if animated is None else animated
    anim = [comp("UiAnmations", AnimDuration=0.2, AnimationName=6)] if animated else []
    box_ = ui("Box", at(0.5, 0.5, 0, 0, 620, 420), [image("#1e2a3aee")] + anim,
              [label("Title", at(0.5, 1, 0, -50, 600, 60), title, 40, "#ffd34d", bold=True)] + children)
    sm = [comp("ScreenManager", ClickSound="level_click")] if animated else []
    return ui(name, FULL, [image(color, True)] + anim + sm, [box_], active)


def remote_link_row():
    """Viewer mode: who is linked as remote controller, and a button that drops the link."""
    row = "Box/Remote"
    return ui("Remote", at(0.5, 0.5, 0, -80, 580, 40), [comp("RemoteLinkPanel", status_=f"{row}/Status", disconnect_=f"{row}/Disconnect")], [
        label("Status", at(0.5, 0.5, -80, 0, 400, 34), "", 22, "#d0e4ff"),
        button("Disconnect", at(1, 0.5, -85, 0, 170, 40), "DISCONNECT", click=[bind(row, "RemoteLinkPanel", "Disconnect")],
               color="#9b2c2c", size=20, active=False)])


def hud():
    """The HUD prefab and its panel prefabs: {path: prefab root}."""
    ctl = "Controls"
    cockpit = "RCC Customized Control"
    def cc(method, arg=None): return bind(cockpit, CC, method, arg)
    def pedal(name, pos, text, kind, down, up, active=True):
        extra = [comp("CarTouchButton", kind=kind)] if kind is not None else []
        d = ([bind(f"{ctl}/{name}", "CarTouchButton", "PointerDown")] if kind is not None else []) + down
        u = ([bind(f"{ctl}/{name}", "CarTouchButton", "PointerUp")] if kind is not None else []) + up
        return button(name, at(*pos, 130, 170), "", down=d, up=u, color="#00000000", extra=extra, active=active, children=[
            ui("Pressed", FULL, [image("#7fe07f")], [label("L", FULL, text, 26, "#102010", bold=True)], active=False),
            ui("Unpressed", FULL, [image("#3c8f3c")], [label("L", FULL, text, 26, bold=True)])])
    gear_marks = []
    for k, g in enumerate("DNR"):
        gear_marks.append(ui(f"Gear{g}", at(1, 0, -250, 350 - 50 * k, 44, 44), [], [
            ui("Selected", FULL, [image("#00ff0a")], [label("L", FULL, g, 26, "#000000", bold=True)], active=(k == 0)),
            ui("UnSelected", FULL, [image("#33415c")], [label("L", FULL, g, 26, bold=True)], active=(k != 0))]))
    controls = ui("Controls", FULL, [], [
        pedal("Race", (1, 0, -90, 110), "GO", 0, [cc("RaceClickEngineStart"), cc("RacePresed")], [cc("RaceUnPresed")]),
        pedal("DummyRace", (1, 0, -90, 110), "N", None, [cc("dumRacePresed")], [cc("dumRaceUnPresed")], active=False),
        pedal("Brake", (1, 0, -230, 110), "BRAKE", 1, [cc("brakePressed"), cc("backBtnDown")], [cc("brakeUnPressed"), cc("backBtnUp")]),
        button("Left", at(0, 0, 90, 100, 120, 120), "<", down=[bind(f"{ctl}/Left", "CarTouchButton", "PointerDown")],
               up=[bind(f"{ctl}/Left", "CarTouchButton", "PointerUp")], extra=[comp("CarTouchButton", kind=2)], size=48),
        button("Right", at(0, 0, 230, 100, 120, 120), ">", down=[bind(f"{ctl}/Right", "CarTouchButton", "PointerDown")],
               up=[bind(f"{ctl}/Right", "CarTouchButton", "PointerUp")], extra=[comp("CarTouchButton", kind=3)], size=48),
        button("HandBrake", at(0, 0, 370, 80, 110, 80), "P", down=[bind(f"{ctl}/HandBrake", "CarTouchButton", "PointerDown"), cc("handBrakeDown")],
               up=[bind(f"{ctl}/HandBrake", "CarTouchButton", "PointerUp"), cc("handBrakeUp")], extra=[comp("CarTouchButton", kind=4)], color="#aa3333", size=36),
        ui("GearScroll", at(1, 0, -300, 300, 40, 150), [image("#22262e", True), comp("Scrollbar", direction=3, size=0.34, numberOfSteps=3,
           handleRect=f"{ctl}/GearScroll/Handle", onValueChanged=[bind(cockpit, CC, "GearSwitch", dynamic=True)])],
           [ui("Handle", at(0.5, 1, 0, -27, 40, 54), [image("#e0e0e0")])]),
        *gear_marks,
        button("ForwardGearBtn", at(1, 0, -370, 330, 60, 50), "D", click=[cc("gearDown")], color="#333355"),
        button("ReverseGearBtn", at(1, 0, -370, 270, 60, 50), "R", click=[cc("gearup")], color="#333355"),
        ui("ForwardGear", at(1, 0, -412, 330, 14, 14), [image("#00ff0a")]),
        ui("ReverceGear", at(1, 0, -412, 270, 14, 14), [image("#ff3b30")], active=False),
        button("EngineButton", at(1, 0, -370, 90, 100, 100), "", click=[cc("engineStartStop"), cc("GamePlayBtnSound", 0)], color="#333a44",
               children=[ui("EngineOnOff", FULL, [], [
                   dict(label("Starting", FULL, "STARTING", 18, "#ffd34d", bold=True), active=False),
                   label("Waiting", FULL, "ENGINE", 20, "#ff6b6b", bold=True)])]),
        label("DnrHint", at(0.5, 0, 0, 250, 700, 40), "Start the engine, then drive to the blue stop", 24, "#ffe680"),
        button("IndicatorLeft", at(0.5, 0, -250, 40, 70, 50), "", click=[cc("IndicatorOnOff", 1), cc("GamePlayBtnSound", 1)], color="#00000000",
               children=[ui("Off", FULL, [image("#444444")], [label("L", FULL, "<<", 24)]), ui("On", FULL, [image("#ffb300")], [label("L", FULL, "<<", 24, "#000000")], active=False)]),
        button("IndicatorRight", at(0.5, 0, 170, 40, 70, 50), "", click=[cc("IndicatorOnOff", 2), cc("GamePlayBtnSound", 1)], color="#00000000",
               children=[ui("Off", FULL, [image("#444444")], [label("L", FULL, ">>", 24)]), ui("On", FULL, [image("#ffb300")], [label("L", FULL, ">>", 24, "#000000")], active=False)]),
        button("Headlights", at(0.5, 0, -165, 40, 80, 50), "LIGHT", click=[cc("headlights"), cc("GamePlayBtnSound", 2)], color="#ffffff", size=18,
               children=[]),
        button("Horn", at(0.5, 0, -80, 40, 80, 50), "HORN", down=[gc_btn("PlayHornSoundBtnPress")], up=[gc_btn("PlayHornSoundBtnUp")], color="#6a4c93", size=18),
        button("Mirror", at(0.5, 0, 5, 40, 80, 50), "MIRROR", click=[cc("sideMirrors"), cc("GamePlayBtnSound", 4)], color="#ffffff", size=16),
        button("DashToggle", at(0.5, 0, 90, 40, 80, 50), "DASH", click=[cc("ControlOnOff"), cc("GamePlayBtnSound", 3)], color="#ffffff", size=18),
        button("Camera", at(0, 1, 170, -50, 90, 60), "CAM", click=[gc_btn("CameraSwitch"), gc_btn("BtnSound")], color="#2b6cb0"),
        ui("Dashboard", at(0.5, 0, 40, 110, 400, 50), [image("#000000a0")], [label("L", FULL, "CITY BUS  ·  drive on the right", 20, "#9fd3ff")]),
        ui("TouchPad", at(0.5, 0.5, 0, 0, 10, 10), [], active=False),
    ])
    cockpit_obj = obj("RCC Customized Control", comps=[
        comp("AudioSource"),
        comp(CC,
             gearSel_=[{"selectedObj_": f"{ctl}/Gear{g}/Selected", "UnSelectedObj_": f"{ctl}/Gear{g}/UnSelected"} for g in "DNR"],
             button_={"engineOnOff_": f"{ctl}/EngineButton", "controlsOnOff": f"{ctl}/DashToggle", "sideMirrorOnOff": f"{ctl}/Mirror"},
             touchPad=f"{ctl}/TouchPad", race=f"{ctl}/Race", brake=f"{ctl}/Brake", dummyRace=f"{ctl}/DummyRace",
             EngineOnOff=f"{ctl}/EngineButton/EngineOnOff", headLightOnOff=f"{ctl}/Headlights", dnrOnOff=f"{ctl}/DnrHint",
             dashBoard_=f"{ctl}/Dashboard", gpSounds=cockpit, gpClips=[f"cockpit_{n}" for n in range(5)],
             RacePressed={"Pressed": f"{ctl}/Race/Pressed", "Unpressed": f"{ctl}/Race/Unpressed"},
             BrakePresed={"Pressed": f"{ctl}/Brake/Pressed", "Unpressed": f"{ctl}/Brake/Unpressed"},
             dummyRacePressed={"Pressed": f"{ctl}/DummyRace/Pressed", "Unpressed": f"{ctl}/DummyRace/Unpressed"},
             forwardGear_=f"{ctl}/ForwardGear", ReverceGear_=f"{ctl}/ReverceGear", scroll_=f"{ctl}/GearScroll",
             indicattorLeft=f"{ctl}/IndicatorLeft", indicattorRight=f"{ctl}/IndicatorRight")])

    def result_texts():
        return [label("Level", at(0.5, 1, 0, -105, 500, 40), "", 30, "#ffffff"),
                label("Reward", at(0.5, 0.5, 0, 40, 500, 44), "", 30, "#7fe07f"),
                label("Coins", at(0.5, 0.5, 0, -10, 500, 44), "", 30, "#ffd34d")]
    pause_toggles = []
    for k, (name, op, text) in enumerate((("Steering", "steeringOn", "WHEEL"), ("Tap", "tapOn", "BUTTONS"), ("Tilt", "tiltOn", "TILT"))):
        pause_toggles.append(button(name, at(0.5, 0.5, -190 + 190 * k, 40, 170, 60), text, click=[gc_btn(op), gc_btn("BtnSound")], color="#33415c",
                                    children=[ui("Check", at(1, 1, -12, -12, 20, 20), [image("#00ff0a")], active=False)]))
    panels = [
        panel("Instructions", "HOW TO PLAY", [
            label("Text", at(0.5, 0.5, 0, 20, 560, 200), "", 28),
            button("Ok", at(0.5, 0, 0, 60, 200, 70), "OK", click=[gc_btn("InstructionCloseBtn"), gc_btn("BtnSound")], color="#2f855a")]),
        panel("Paused", "PAUSED", pause_toggles + [
            ui("Sensitivity", at(0.5, 0.5, 0, -40, 400, 30), [image("#22262e", True), comp("Slider", minValue=0.3, maxValue=3.0, value=1.0,
               handleRect="Box/Sensitivity/Handle", onValueChanged=[bind(CONTROLLER, GC, "SetSensitivity", dynamic=True)])],
               [ui("Handle", at(0, 0.5, 0, 0, 30, 40), [image("#e0e0e0")])], active=False),
            remote_link_row(),
            button("Resume", at(0.5, 0, -200, 60, 180, 70), "RESUME", click=[gc_btn("GameResume"), gc_btn("BtnSound")], color="#2f855a"),
            button("Restart", at(0.5, 0, 0, 60, 180, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")]),
            button("Menu", at(0.5, 0, 200, 60, 180, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")]),
        panel("LevelComplete", "LEVEL COMPLETE", result_texts() + [
            button("Next", at(0.5, 0, -200, 60, 180, 70), "NEXT", click=[gc_btn("NextLevel"), gc_btn("BtnSound")], color="#2f855a"),
            button("Restart", at(0.5, 0, 0, 60, 180, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")]),
            button("Menu", at(0.5, 0, 200, 60, 180, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")]),
        panel("LevelFailed", "LEVEL FAILED", [label("Level", at(0.5, 1, 0, -105, 500, 40), "", 30),
            label("Coins", at(0.5, 0.5, 0, 0, 500, 44), "", 30, "#ffd34d"),
            button("Restart", at(0.5, 0, -110, 60, 200, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")], color="#2f855a"),
            button("Menu", at(0.5, 0, 110, 60, 200, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")]),
        panel("GameComplete", "ALL ROUTES DRIVEN!", [label("Text", at(0.5, 0.5, 0, 30, 560, 120), "You finished every career level.", 28),
            label("Coins", at(0.5, 0.5, 0, -30, 500, 44), "", 30, "#ffd34d"),
            button("Menu", at(0.5, 0, 0, 60, 220, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#2f855a")]),
        ui("Deduction", at(0.5, 1, 0, -160, 360, 60), [image("#9b2c2cdd")], [label("L", FULL, "RED LIGHT  -10 COINS", 26, bold=True)], active=False),
        ui("Loading", FULL, [image("#0b1320ff", True)], [label("L", at(0.5, 0.5, 0, 0, 600, 80), "LOADING...", 48, "#ffd34d", bold=True)], active=False),
    ]
    top = [
        button("Pause", at(0, 1, 60, -50, 80, 60), "II", click=[gc_btn("GamePaused"), gc_btn("BtnSound")], color="#2b6cb0", size=30),
        ui("TimerPanel", at(0.5, 1, 0, -45, 220, 70), [], [
            ui("TimerFrame", FULL, [image("#000000a0")], [label("TimeText", FULL, "00:00", 40, "#ffffff", bold=True)], active=False)]),
        label("MapLabel", at(1, 1, -145, -305, 260, 30), "MAP", 20, "#ffffffaa"),
        label("MapLabelVR", at(1, 1, -145, -305, 260, 30), "MAP (viewer)", 20, "#ffffffaa", ),
        button("TapArea", at(0.5, 1, 260, -40, 120, 60), "", click=[gc_btn("OnButtonTap")], color="#00000000"),
        label("Fps", at(0, 1, 300, -50, 160, 40), "FPS", 24, "#7fe07f"),
        label("Deliveries", at(1, 1, -145, -334, 260, 22), "", 18, "#ffe680"),
    ]
    top[3]["active"] = False
    top[5]["active"] = False
    prefabs = {}
    instances = []
    for p in panels:
        path = "level/panels/" + PANEL_FILES[p["name"]]
        prefabs[path] = p
        instances.append({"prefab": path})
    prefabs["level/hud"] = obj("HUD", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1.0), FULL],
                               children=top + [controls, cockpit_obj] + instances)
    return prefabs


def controller():
    """The level controller prefab, wired to the HUD prefab's objects."""
    P = "/HUD"
    return obj(GC, comps=[
        comp("AudioSource", clip="level_click"),
        comp(GC,
             toggleButtons={"tilt": f"{P}/Paused/Box/Tilt", "tap": f"{P}/Paused/Box/Tap", "steering": f"{P}/Paused/Box/Steering",
                            "sensitivity": f"{P}/Paused/Box/Sensitivity"},
             gamepopup={"Instructions_": f"{P}/Instructions", "levelComplete": f"{P}/LevelComplete", "levelFailed": f"{P}/LevelFailed",
                        "gamePaused": f"{P}/Paused", "deductionPopUp": f"{P}/Deduction", "loading_": f"{P}/Loading",
                        "gameComplete_": f"{P}/GameComplete",
                        # Viewer mode shows the same panels (the pause panel carries the remote link's line).
                        "vRGamePop": {"Instructions_": f"{P}/Instructions", "levelComplete": f"{P}/LevelComplete",
                                      "levelFailed": f"{P}/LevelFailed", "gamePaused": f"{P}/Paused",
                                      "deductionPopUp": f"{P}/Deduction", "loading_": f"{P}/Loading"}},
             gameObjs={"vrmodeMiniMap_": f"{P}/MapLabelVR", "miniMapSimple_": f"{P}/MapLabel",
                       "timeObj": f"{P}/TimerPanel/TimerFrame", "screenControls": f"{P}/Controls"},
             textObj={"totalCoinTxt": [f"{P}/LevelComplete/Box/Coins", f"{P}/LevelFailed/Box/Coins", f"{P}/GameComplete/Box/Coins"],
                      "rewardTxt": [f"{P}/LevelComplete/Box/Reward"],
                      "levelTxt": [f"{P}/LevelComplete/Box/Level", f"{P}/LevelFailed/Box/Level"],
                      "timeTxt": f"{P}/TimerPanel/TimerFrame/TimeText", "instruction_": f"{P}/Instructions/Box/Text"},
             sounds={"btnSound": "Click", "bgSound": "Music", "timeEndSound": "TimeEnd",
                     "otherSound": "Jingle", "otherSoundClip": ["level_complete", "level_failed", "level_penalty"]},
             FpsObj=f"{P}/Fps"),
        comp("PassengerWardrobe", passengers={
            "passengerClothWomen": [f"cloth_women_{k}" for k in range(4)],
            "passengerClothMen": [f"cloth_men_{k}" for k in range(4)],
            "passengerWomen": ["passenger_women_0", "passenger_women_1"],
            "passengerMen": "passenger_men"})],
        children=[obj("Click", comps=[comp("AudioSource", clip="level_click")]),
                  obj("Music", comps=[comp("AudioSource", clip="level_music", loop=True, volume=0.4, bus=1)]),
                  obj("TimeEnd", comps=[comp("AudioSource", clip="level_timeend")]),
                  obj("Jingle", comps=[comp("AudioSource")])])


def prefabs():
    out = hud()
    out["level/controller"] = controller()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="fail when a prefab on disk differs")
    a = ap.parse_args()
    stale = []
    for path, root in prefabs().items():
        file = os.path.join(PREFABS, path + ".json")
        text = json.dumps({"root": root}, indent=1) + "\n"
        if a.check:
            if not os.path.exists(file) or open(file).read() != text:
                stale.append(file)
            continue
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as fh:
            fh.write(text)
        print(f"wrote {file}")
    if stale:
        sys.exit("out of date: " + ", ".join(stale) + ": run assets/prefabs/level/make_level_ui.py")


if __name__ == "__main__":
    main()
