#!/usr/bin/env python3
"""Writes the level scenes' shared user interface as prefabs:

  level/hud.json          the HUD canvas "HUD": top bar, the driving controls
                          ("Controls") and the cockpit wiring ("RCC Customized
                          Control"), holding the panels below
  level/panels/*.json     instructions, pause, level complete, level failed,
                          game complete, the penalty notice, the loading cover,
                          the tutorial's pointers and its completion panel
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
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PREFABS = os.path.normpath(os.path.join(HERE, ".."))
GC = "GameController"
CC = "rccCustomControl"
CONTROLLER = "/" + GC  # the scene's level controller, seen from a prefab
PANEL_FILES = {"Instructions": "instructions", "Paused": "paused", "LevelComplete": "level_complete",
               "LevelFailed": "level_failed", "GameComplete": "game_complete", "Deduction": "deduction",
               "Loading": "loading", "Tutorial": "tutorial", "TutorialComplete": "tutorial_complete"}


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


def panel(name, title, children, color="#000000c0", active=False, animated=None, height=420):
    """A popup; an animated one opens and closes through its panel animator
    (a short scale-and-fade), which waits in game time, so only panels that
    open while the game runs are animated. The box sits in the middle of the
    screen; where the screen is too narrow for a centred box to keep clear
    of the big banner slot at the bottom left (4:3, 16:10), it moves right as
    far as it must (ClearOfBigBanner)."""
    animated = name in ANIMATED if animated is None else animated
    anim = [comp("UiAnmations", AnimDuration=0.2, AnimationName=6)] if animated else []
    box_ = ui("Box", at(0.5, 0.5, 0, 0, 620, height), [image("#1e2a3aee"), comp("ClearOfBigBanner")] + anim,
              [label("Title", at(0.5, 1, 0, -50, 600, 60), title, 40, "#ffd34d", bold=True)] + children)
    sm = [comp("ScreenManager", ClickSound="level_click")] if animated else []
    return ui(name, FULL, [image(color, True)] + anim + sm, [box_], active)


def pad_settings():
    """The game pad's dead zone and sensitivity (kept in config.json)."""
    box = "Box/Pad"
    def slider_row(name, y, caption, lo, hi, op):
        return [label(name + "Caption", at(0, 0.5, 110, y, 200, 36), caption, 20, "#c8d3e0", align=3),
                ui(name, at(0, 0.5, 345, y, 240, 26), [image("#22262e", True), comp("Slider", minValue=lo, maxValue=hi, value=lo,
                   handleRect=f"{box}/{name}/Handle", onValueChanged=[bind(box, "PadSettings", op, dynamic=True)])],
                   [ui("Handle", at(0, 0.5, 0, 0, 26, 36), [image("#e0e0e0")])]),
                label(name + "Value", at(1, 0.5, -50, y, 80, 36), "", 20, "#ffffff", align=5, bold=True)]
    return ui("Pad", at(0.5, 0.5, 0, -10, 580, 110), [comp("PadSettings", deadZoneSlider=f"{box}/DeadZone",
              sensitivitySlider=f"{box}/PadSensitivity", deadZoneText=f"{box}/DeadZoneValue",
              sensitivityText=f"{box}/PadSensitivityValue")],
              slider_row("DeadZone", 25, "PAD DEAD ZONE", 0.0, 0.9, "SetDeadZone") +
              slider_row("PadSensitivity", -25, "PAD SENSITIVITY", 0.1, 4.0, "SetPadSensitivity"))


def remote_link_row():
    """Viewer mode: who is linked as remote controller, and a button that drops the link."""
    row = "Box/Remote"
    return ui("Remote", at(0.5, 0.5, 0, -95, 580, 40), [comp("RemoteLinkPanel", status_=f"{row}/Status", disconnect_=f"{row}/Disconnect")], [
        label("Status", at(0.5, 0.5, -80, 0, 400, 34), "", 22, "#d0e4ff"),
        button("Disconnect", at(1, 0.5, -85, 0, 170, 40), "DISCONNECT", click=[bind(row, "RemoteLinkPanel", "Disconnect")],
               color="#9b2c2c", size=20, active=False)])


# The tutorial's steps: pointer object, its arrow (picture, anchor and
# offset in reference pixels, the way it bobs) and its card's two lines.
# The card names the on-screen control and what a desktop player presses.
TUTORIAL_STEPS = [
    ("DriveAnim", ("down", (0, 0), (340, 232), (0, 14)), "STEP 1 OF 5  \u00b7  PUT THE BUS IN DRIVE",
     "Click D on the gear lever, or press Up / W (pad: stick up)"),
    ("RaceAnim", ("down", (0, 0), (195, 242), (0, 14)), "STEP 2 OF 5  \u00b7  DRIVE OFF",
     "Hold GO, or hold Up / W (pad: stick up)"),
    ("LeftTiltAnim", ("left", (1, 0), (-230, 300), (-14, 0)), "STEP 3 OF 5  \u00b7  STEER LEFT",
     "Hold Left / A or steer left on screen  \u00b7  tilt: Q or 3"),
    ("RightTiltAnim", ("right", (1, 0), (-70, 300), (14, 0)), "STEP 4 OF 5  \u00b7  STEER RIGHT",
     "Hold Right / D or steer right on screen  \u00b7  tilt: E or 4"),
    ("DestPointAnim", ("up", (0.5, 0.5), (0, 30), (0, 14)), "STEP 5 OF 5  \u00b7  DRIVE TO THE YELLOW BAY",
     "Straight on past the junction: the yellow mark on the map"),
    ("ParkBus", None, "PARK IN THE YELLOW BAY",
     "Slow down with BRAKE or Down / S and stop inside the bay"),
    ("BrakeAnim", ("down", (0, 0), (75, 242), (0, 14)), "BRAKE TO FINISH",
     "Click BRAKE, or press Down / S or Space (pad: stick down)"),
]


def tutorial_overlay():
    """The tutorial's pointers over the driving screen: each a card at the top
    centre and an arrow bobbing at the control it teaches (the "HandAnimation"
    state). Only the overlay root shows at first; the tutorial shows the rest
    one at a time. Nothing of it takes the pointer: the controls under it stay
    usable."""
    pointers = []
    for name, arrow, title, keys in TUTORIAL_STEPS:
        kids = [ui("Card", at(0.5, 0.5, 0, 175, 780, 104), [image("#101820f0")], [
            label("Title", at(0.5, 1, 0, -30, 760, 40), title, 28, "#ffd34d", bold=True),
            label("Keys", at(0.5, 0, 0, 28, 760, 34), keys, 20, "#ffffff")])]
        if arrow:
            pic, anchor, pos, move = arrow
            kids.append(ui("Hand", at(anchor[0], anchor[1], pos[0], pos[1], 64, 80) if pic in ("down", "up")
                           else at(anchor[0], anchor[1], pos[0], pos[1], 80, 64),
                           [comp("Image", sprite=f"hud_pointer_{pic}", color="#ffffff", raycastTarget=False, preserveAspect=True),
                            comp("Animator", states=[{"name": "HandAnimation", "move": list(move), "period": 0.8}])]))
        pointers.append(ui(name, FULL, [comp("PlayAnimationScript")], kids, active=False))
    # Shown by the tutorial while a tilt pointer is up.
    tilt = ui("Tilt", at(0.5, 0.5, 0, 108, 220, 30), [image("#101820d0")], active=False, children=[
        label("Caption", at(0, 0.5, 62, 0, 120, 30), "PHONE TILT", 16, "#c8d3e0", align=3),
        label("Accel", at(1, 0.5, -45, 0, 80, 30), "0.00", 18, "#ffffff", align=5, bold=True)])
    return ui("Tutorial", FULL, [], pointers + [tilt], active=False)


def ghost_switch():
    """The GHOST switch (kept in config.json): the best earlier run of the level
    as a translucent bus. On the remote row, which only viewer mode fills; in
    viewer mode the switch hides itself."""
    return button("Ghost", at(0.5, 0.5, 0, -95, 200, 44), "GHOST",
                  click=[bind("Box/Ghost", "GhostSwitch", "Toggle"), gc_btn("BtnSound")], color="#33415c",
                  children=[ui("Check", at(1, 1, -12, -12, 20, 20), [image("#00ff0a")], active=False)],
                  extra=[comp("GhostSwitch", check="Box/Ghost/Check")])


def hud():
    """The HUD prefab and its panel prefabs: {path: prefab root}."""
    ctl = "Controls"
    cockpit = "RCC Customized Control"
    def cc(method, arg=None): return bind(cockpit, CC, method, arg)
    def pedal(name, pos, text, kind, down, up, active=True, color="#2f7a2f", pressed="#7fe07f", own_looks=False):
        looks = {"pressedLook": f"{ctl}/{name}/Pressed", "unpressedLook": f"{ctl}/{name}/Unpressed"} if own_looks else {}
        extra = [comp("CarTouchButton", kind=kind, **looks)] if kind is not None else []
        d = ([bind(f"{ctl}/{name}", "CarTouchButton", "PointerDown")] if kind is not None else []) + down
        u = ([bind(f"{ctl}/{name}", "CarTouchButton", "PointerUp")] if kind is not None else []) + up
        return button(name, at(*pos, 110, 170), "", down=d, up=u, color="#00000000", extra=extra, active=active, children=[
            ui("Pressed", FULL, [image(pressed)], [label("L", FULL, text, 24, "#102010", bold=True)], active=False),
            ui("Unpressed", FULL, [image(color)], [label("L", FULL, text, 24, bold=True)])])
    # The one gear control: the D / N / R slider, and its letters to tap.
    gear_marks = []
    taps = {"D": [cc("gearDown"), cc("GamePlayBtnSound", 2)], "N": [cc("gearNeutral"), cc("GamePlayBtnSound", 2)],
            "R": [cc("gearup"), cc("GamePlayBtnSound", 2)]}
    for k, g in enumerate("DNR"):
        looks = [ui("Selected", FULL, [image("#00ff0a")], [label("L", FULL, g, 26, "#000000", bold=True)], active=(k == 0)),
                 ui("UnSelected", FULL, [image("#33415c")], [label("L", FULL, g, 26, bold=True)], active=(k != 0))]
        r = at(0, 0, 340, 155 - 50 * k, 44, 44)
        gear_marks.append(button(f"Gear{g}", r, "", click=taps[g], color="#00000000", children=looks) if taps[g]
                          else ui(f"Gear{g}", r, [], looks))
    def small(name, x, y, text, click=(), down=(), up=(), color="#33415c", size=18, text_color="#ffffff"):
        b = button(name, at(0, 1, x, y, 100, 44), "", click=click, down=down, up=up, color=color)
        b["children"] = [label("Label", FULL, text, size, text_color, bold=True)]
        return b
    def steer(name, x, text, kind):
        return button(name, at(1, 0, x, 85, 120, 130), text, down=[bind(f"{ctl}/{name}", "CarTouchButton", "PointerDown")],
                      up=[bind(f"{ctl}/{name}", "CarTouchButton", "PointerUp")], extra=[comp("CarTouchButton", kind=kind)], size=48)
    controls = ui("Controls", FULL, [comp("ControlModeView", wheel=[f"{ctl}/SteeringWheel"],
                                          buttons=[f"{ctl}/Left", f"{ctl}/Right"], tilt=[f"{ctl}/TiltHint"])], [
        # Bottom left, in every mode: the pedals, the gear control, the hand brake
        # and the engine. BRAKE stops the bus whichever way it rolls; in R the
        # pedal beside it drives backwards (the cockpit's reverse pedal).
        pedal("Brake", (0, 0, 75, 105), "BRAKE", 5, [cc("backBtnDown")], [cc("backBtnUp")],
              color="#9b2c2c", pressed="#ff9a8a", own_looks=True),
        pedal("Race", (0, 0, 195, 105), "GO", 0, [cc("RaceClickEngineStart"), cc("RacePresed")], [cc("RaceUnPresed")]),
        pedal("Reverse", (0, 0, 195, 105), "REV", 1, [cc("brakePressed")], [cc("brakeUnPressed")], active=False,
              color="#8a5a14", pressed="#ffc46b"),
        pedal("DummyRace", (0, 0, 195, 105), "N", None, [cc("dumRacePresed")], [cc("dumRaceUnPresed")], active=False, color="#4a5568"),
        ui("GearScroll", at(0, 0, 290, 105, 40, 150), [image("#22262e", True), comp("Scrollbar", direction=3, size=0.34, numberOfSteps=3,
           handleRect=f"{ctl}/GearScroll/Handle", onValueChanged=[bind(cockpit, CC, "GearSwitch", dynamic=True)])],
           [ui("Handle", at(0.5, 1, 0, -27, 40, 54), [image("#e0e0e0")])]),
        *gear_marks,
        ui("ForwardGear", at(0, 0, 368, 155, 8, 8), [image("#00ff0a")]),
        ui("ReverceGear", at(0, 0, 368, 55, 8, 8), [image("#ff3b30")], active=False),
        button("HandBrake", at(0, 0, 430, 60, 90, 80), "P", down=[bind(f"{ctl}/HandBrake", "CarTouchButton", "PointerDown"), cc("handBrakeDown")],
               up=[bind(f"{ctl}/HandBrake", "CarTouchButton", "PointerUp"), cc("handBrakeUp")], extra=[comp("CarTouchButton", kind=4)], color="#9b2c2c", size=36),
        button("EngineButton", at(0, 0, 430, 150, 90, 80), "", click=[cc("engineStartStop"), cc("GamePlayBtnSound", 0)], color="#333a44",
               children=[ui("EngineOnOff", FULL, [], [
                   dict(label("Starting", FULL, "STARTING", 16, "#ffd34d", bold=True), active=False),
                   label("Waiting", FULL, "ENGINE", 18, "#ff9a9a", bold=True),
                   dict(label("Running", FULL, "ENGINE ON", 14, "#7dffa0", bold=True), active=False)])]),
        # Bottom right: the steering wheel (wheel mode) or the < > buttons (buttons mode).
        obj("SteeringWheel", comps=[comp("onscreen_steer", wheelTexture="hud_wheel_held", wheelTexture2="hud_wheel",
                                         coveredBy="Loading")]),
        steer("Left", -205, "<", 2),
        steer("Right", -75, ">", 3),
        ui("TiltHint", at(1, 0, -170, 60, 300, 50), [image("#101820e6")],
           [label("L", FULL, "TILT TO STEER  \u00b7  Q / E", 20, "#ffffff", bold=True)], active=False),
        # Top left, under the pause and camera buttons: the gauges, then the cockpit's small buttons.
        ui("Gauges", at(0, 1, 120, -215, 200, 110), [image("#101820e6"), comp("BusGauges", speedText=f"{ctl}/Gauges/Speed",
           gearText=f"{ctl}/Gauges/Gear", engineText=f"{ctl}/Gauges/Engine")], [
            label("Speed", at(0, 1, 55, -35, 100, 54), "0", 44, "#ffffff", align=5, bold=True),
            label("Unit", at(0, 1, 140, -42, 70, 30), "km/h", 18, "#c8d3e0", align=3),
            label("Gear", at(1, 1, -30, -35, 50, 44), "D1", 30, "#ffffff", bold=True),
            label("Engine", at(0.5, 0, 0, 20, 190, 26), "ENGINE OFF", 16, "#ff9a9a", bold=True)]),
        small("Headlights", 65, -310, "LIGHT", click=[cc("headlights"), cc("GamePlayBtnSound", 2)], color="#ffffff", text_color="#000000"),
        small("Horn", 175, -310, "HORN", down=[gc_btn("PlayHornSoundBtnPress")], up=[gc_btn("PlayHornSoundBtnUp")], color="#6a4c93"),
        small("Mirror", 65, -365, "MIRROR", click=[cc("sideMirrors"), cc("GamePlayBtnSound", 4)], color="#ffffff", size=16, text_color="#000000"),
        small("DashToggle", 175, -365, "DASH", click=[cc("ControlOnOff"), cc("GamePlayBtnSound", 3)], color="#ffffff", text_color="#000000"),
        button("IndicatorLeft", at(0, 1, 65, -420, 100, 44), "", click=[cc("IndicatorOnOff", 1), cc("GamePlayBtnSound", 1)], color="#00000000",
               children=[ui("Off", FULL, [image("#444444")], [label("L", FULL, "<<", 24)]), ui("On", FULL, [image("#ffb300")], [label("L", FULL, "<<", 24, "#000000")], active=False)]),
        button("IndicatorRight", at(0, 1, 175, -420, 100, 44), "", click=[cc("IndicatorOnOff", 2), cc("GamePlayBtnSound", 1)], color="#00000000",
               children=[ui("Off", FULL, [image("#444444")], [label("L", FULL, ">>", 24)]), ui("On", FULL, [image("#ffb300")], [label("L", FULL, ">>", 24, "#000000")], active=False)]),
        button("Camera", at(0, 1, 160, -50, 90, 60), "CAM", click=[gc_btn("CameraSwitch"), gc_btn("BtnSound")], color="#2b6cb0"),
        # Top centre, below the banner slots: what the dashboard says, and the start hint.
        ui("Dashboard", at(0.5, 1, 0, -80, 340, 40), [image("#000000d8")], [label("L", FULL, "CITY BUS  ·  drive on the right", 18, "#9fd3ff")]),
        label("DnrHint", at(0.5, 1, 0, -130, 480, 36), "Start the engine, then drive to the blue stop", 22, "#ffe680"),
        ui("TouchPad", at(0.5, 0.5, 0, 0, 10, 10), [], active=False),
    ])
    cockpit_obj = obj("RCC Customized Control", comps=[
        comp("AudioSource"),
        comp(CC,
             gearSel_=[{"selectedObj_": f"{ctl}/Gear{g}/Selected", "UnSelectedObj_": f"{ctl}/Gear{g}/UnSelected"} for g in "DNR"],
             button_={"engineOnOff_": f"{ctl}/EngineButton", "controlsOnOff": f"{ctl}/DashToggle", "sideMirrorOnOff": f"{ctl}/Mirror"},
             touchPad=f"{ctl}/TouchPad", race=f"{ctl}/Race", brake=f"{ctl}/Reverse", dummyRace=f"{ctl}/DummyRace",
             EngineOnOff=f"{ctl}/EngineButton/EngineOnOff", headLightOnOff=f"{ctl}/Headlights", dnrOnOff=f"{ctl}/DnrHint",
             dashBoard_=f"{ctl}/Dashboard", gpSounds=cockpit, gpClips=[f"cockpit_{n}" for n in range(5)],
             RacePressed={"Pressed": f"{ctl}/Race/Pressed", "Unpressed": f"{ctl}/Race/Unpressed"},
             BrakePresed={"Pressed": f"{ctl}/Reverse/Pressed", "Unpressed": f"{ctl}/Reverse/Unpressed"},
             dummyRacePressed={"Pressed": f"{ctl}/DummyRace/Pressed", "Unpressed": f"{ctl}/DummyRace/Unpressed"},
             forwardGear_=f"{ctl}/ForwardGear", ReverceGear_=f"{ctl}/ReverceGear", scroll_=f"{ctl}/GearScroll",
             indicattorLeft=f"{ctl}/IndicatorLeft", indicattorRight=f"{ctl}/IndicatorRight")])

    def row(name, y, caption, color):
        """A caption on the left and its number on the right."""
        return [label(name + "Caption", at(0.5, 0.5, -110, y, 280, 40), caption, 26, "#c8d3e0", align=3),
                label(name, at(0.5, 0.5, 150, y, 200, 40), "", 30, color, align=5, bold=True)]
    def result_texts():
        return ([label("Level", at(0.5, 1, 0, -105, 500, 40), "", 30, "#ffffff")] +
                row("Reward", 55, "Reward paid", "#7fe07f") + row("Penalty", 10, "Penalties", "#ff9a9a") +
                row("Coins", -35, "Balance", "#ffd34d"))
    pause_toggles = []
    for k, (name, op, text) in enumerate((("Steering", "steeringOn", "WHEEL"), ("Tap", "tapOn", "BUTTONS"), ("Tilt", "tiltOn", "TILT"))):
        pause_toggles.append(button(name, at(0.5, 0.5, -190 + 190 * k, 140, 170, 60), text, click=[gc_btn(op), gc_btn("BtnSound")], color="#33415c",
                                    children=[ui("Check", at(1, 1, -12, -12, 20, 20), [image("#00ff0a")], active=False)]))
    panels = [
        panel("Instructions", "HOW TO PLAY", [
            label("Text", at(0.5, 0.5, 0, 20, 560, 200), "", 28),
            button("Ok", at(0.5, 0, 0, 60, 200, 70), "OK", click=[gc_btn("InstructionCloseBtn"), gc_btn("BtnSound")], color="#2f855a")]),
        panel("Paused", "PAUSED", pause_toggles + [
            ui("Sensitivity", at(0.5, 0.5, 0, 75, 400, 30), [image("#22262e", True), comp("Slider", minValue=0.3, maxValue=3.0, value=1.0,
               handleRect="Box/Sensitivity/Handle", onValueChanged=[bind(CONTROLLER, GC, "SetSensitivity", dynamic=True)])],
               [ui("Handle", at(0, 0.5, 0, 0, 30, 40), [image("#e0e0e0")])], active=False),
            pad_settings(),
            remote_link_row(),
            ghost_switch(),
            button("Resume", at(0.5, 0, -200, 60, 180, 70), "RESUME", click=[gc_btn("GameResume"), gc_btn("BtnSound")], color="#2f855a"),
            button("Restart", at(0.5, 0, 0, 60, 180, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")]),
            button("Menu", at(0.5, 0, 200, 60, 180, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")],
            height=560),
        panel("LevelComplete", "LEVEL COMPLETE", result_texts() + [
            button("Map", at(0.5, 0, 0, 125, 160, 44), "MAP", click=[bind("/HUD", "RouteDebrief", "Open"), gc_btn("BtnSound")],
                   color="#33415c", size=20),
            button("Next", at(0.5, 0, -200, 60, 180, 70), "NEXT", click=[gc_btn("NextLevel"), gc_btn("BtnSound")], color="#2f855a"),
            button("Restart", at(0.5, 0, 0, 60, 180, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")]),
            button("Menu", at(0.5, 0, 200, 60, 180, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")]),
        panel("LevelFailed", "LEVEL FAILED", [label("Level", at(0.5, 1, 0, -105, 500, 40), "", 30)] + row("Coins", 10, "Balance", "#ffd34d") + [
            button("Map", at(0.5, 0, 0, 130, 160, 44), "MAP", click=[bind("/HUD", "RouteDebrief", "Open"), gc_btn("BtnSound")],
                   color="#33415c", size=20),
            button("Restart", at(0.5, 0, -110, 60, 200, 70), "RESTART", click=[gc_btn("GameRestart"), gc_btn("BtnSound")], color="#2f855a"),
            button("Menu", at(0.5, 0, 110, 60, 200, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#9b2c2c")]),
        panel("GameComplete", "ALL ROUTES DRIVEN!", [label("Text", at(0.5, 0.5, 0, 50, 560, 100), "You finished every career level.", 28)] +
            row("Coins", -20, "Balance", "#ffd34d") + [
            button("Menu", at(0.5, 0, 0, 60, 220, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#2f855a")]),
        tutorial_overlay(),
        # Opens with the game frozen (the tutorial stops time at once), so it is not animated.
        panel("TutorialComplete", "TUTORIAL COMPLETE", [
            label("Text", at(0.5, 0.5, 0, 40, 560, 120), "You can drive the bus! Now pick up passengers in the career.", 28),
            button("Menu", at(0.5, 0, 0, 60, 220, 70), "MENU", click=[gc_btn("MainMenu"), gc_btn("BtnSound")], color="#2f855a")],
            height=360),
        ui("Deduction", at(0.5, 1, 0, -160, 360, 60), [image("#9b2c2cdd")], [label("L", FULL, "RED LIGHT  -10 COINS", 26, bold=True)], active=False),
        ui("Loading", FULL, [image("#0b1320ff", True)], [label("L", at(0.5, 0.5, 0, 0, 600, 80), "LOADING...", 48, "#ffd34d", bold=True)], active=False),
    ]
    top = [
        button("Pause", at(0, 1, 60, -50, 80, 60), "II", click=[gc_btn("GamePaused"), gc_btn("BtnSound")], color="#2b6cb0", size=30),
        # Left, under the pause button: the banner slots along the top edge stay clear.
        ui("TimerPanel", at(0, 1, 120, -120, 200, 60), [], [
            ui("TimerFrame", FULL, [image("#000000c8")], [label("TimeText", FULL, "00:00", 36, "#ffffff", bold=True)], active=False)]),
        label("MapLabel", at(1, 1, -145, -305, 260, 30), "", 20, "#ffffff"),
        label("MapLabelVR", at(1, 1, -145, -305, 260, 30), "", 20, "#ffffff"),
        button("TapArea", at(0, 1, 262, -50, 90, 60), "", click=[gc_btn("OnButtonTap")], color="#00000000"),
        # Five quick taps on TapArea show it: one frame's milliseconds and rate, refreshed each second.
        ui("Fps", at(0, 1, 120, -482, 200, 50), [image("#000000b0"), comp("FPSDebug", MsText_="Fps/L")],
           [label("L", FULL, "FPS", 18, "#7fe07f")]),
        # Shown once the bonus route has delivered someone.
        label("Deliveries", at(1, 1, -145, -356, 260, 22), "", 18, "#ffe680"),
    ]
    top[3]["active"] = False
    top[5]["active"] = False
    prefabs = {}
    instances = []
    for p in panels:
        path = "level/panels/" + PANEL_FILES[p["name"]]
        prefabs[path] = p
        instances.append({"prefab": path})
    prefabs["level/hud"] = obj("HUD", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1.0), FULL,
                                             comp("RouteDebrief")],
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
                        "gameComplete_": f"{P}/GameComplete", "tutorialComplete_": f"{P}/TutorialComplete",
                        # Viewer mode shows the same panels (the pause panel carries the remote link's line).
                        "vRGamePop": {"Instructions_": f"{P}/Instructions", "levelComplete": f"{P}/LevelComplete",
                                      "levelFailed": f"{P}/LevelFailed", "gamePaused": f"{P}/Paused",
                                      "deductionPopUp": f"{P}/Deduction", "loading_": f"{P}/Loading"}},
             gameObjs={"vrmodeMiniMap_": f"{P}/MapLabelVR", "miniMapSimple_": f"{P}/MapLabel",
                       "timeObj": f"{P}/TimerPanel/TimerFrame", "screenControls": f"{P}/Controls"},
             textObj={"totalCoinTxt": [f"{P}/LevelComplete/Box/Coins", f"{P}/LevelFailed/Box/Coins", f"{P}/GameComplete/Box/Coins"],
                      "rewardTxt": [f"{P}/LevelComplete/Box/Reward"],
                      "penaltyTxt": [f"{P}/LevelComplete/Box/Penalty"],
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


def png_rgba(path, size, pixel):
    """An RGBA PNG of size x size from pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                 chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def wheel_pixel(rim, grip, spoke):
    """The on-screen steering wheel, 256 px: a rim with a grip band, three
    spokes and a hub; a mark at the top shows how far it is turned."""
    def pixel(x, y):
        dx, dy = x - 127.5, y - 127.5
        r = math.hypot(dx, dy)
        a = math.degrees(math.atan2(dx, -dy)) % 360  # 0 at the top, clockwise
        def aa(d):  # soft edge, 1 px
            return max(0.0, min(1.0, d + 0.5))
        ring = min(aa(124 - r), aa(r - 98))
        if ring > 0:
            c = grip if abs(r - 111) < 6 else rim
            if (a < 8 or a > 352) and r > 100: c = (255, 200, 40)
            return c + (int(255 * ring),)
        hub = aa(30 - r)
        if hub > 0:
            return spoke + (int(255 * hub),)
        for s in (90, 270, 180):
            d = abs((a - s + 180) % 360 - 180)
            if r < 100 and math.radians(d) * r < 11:
                return spoke + (255,)
        return (0, 0, 0, 0)
    return pixel


def pointer_pixel(direction):
    """The tutorial's pointing arrow, 128 px: a gold arrow with a dark rim,
    pointing `direction` ("down", "up", "left", "right")."""
    def inside(u, v, grow):
        # The arrow pointing down in unit coordinates: a shaft, then a head.
        shaft = abs(u) <= 0.17 + grow and -0.92 - grow <= v <= 0.05
        head = 0.0 - grow <= v <= 0.92 + grow and abs(u) <= (0.92 - v) * 0.95 + grow * 1.4
        return shaft or head
    def pixel(x, y):
        u, v = (x - 63.5) / 64, (y - 63.5) / 64
        u, v = {"down": (u, v), "up": (u, -v), "left": (v, -u), "right": (v, u)}[direction]
        if inside(u, v, 0):
            return (255, 211, 77, 255)
        if inside(u, v, 0.07):
            return (16, 24, 32, 255)
        return (0, 0, 0, 0)
    return pixel


def textures():
    """The HUD's pictures, written when missing."""
    tex = os.path.normpath(os.path.join(PREFABS, "..", "textures"))
    os.makedirs(tex, exist_ok=True)
    for name, colours in (("hud_wheel", ((40, 44, 52), (70, 76, 88), (58, 62, 72))),
                          ("hud_wheel_held", ((52, 64, 92), (96, 120, 170), (70, 84, 116)))):
        path = os.path.join(tex, name + ".png")
        if not os.path.exists(path):
            png_rgba(path, 256, wheel_pixel(*colours))
            print(f"wrote {path}")
    for d in ("down", "up", "left", "right"):
        path = os.path.join(tex, f"hud_pointer_{d}.png")
        if not os.path.exists(path):
            png_rgba(path, 128, pointer_pixel(d))
            print(f"wrote {path}")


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
    if not a.check:
        textures()
    if stale:
        sys.exit("out of date: " + ", ".join(stale) + ": run assets/prefabs/level/make_level_ui.py")


if __name__ == "__main__":
    main()
