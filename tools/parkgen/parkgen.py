#!/usr/bin/env python3
"""Writes the parking scene assets/scenes/BusParkingMode.json from the course
description tools/parkgen/courses.json: a paved yard, the five courses (cones
and barriers tagged "parkingHurdles" with their fall clips, coins tagged
"Coin", a marked finish bay tagged "Finsh" with its confetti), the way a
careful driver takes each course (the autopilot's "Path" markers), the three
buses with their parking rules, proximity view and cut-scene shots, the
chase camera, and the shared level controller and HUD prefabs
(assets/prefabs/level) with the parking part and its own small HUD. Also
writes the five parking sounds when they are missing.
Run: tools/parkgen/parkgen.py [--check]"""
import argparse, json, math, os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
sys.path.insert(0, os.path.join(ROOT, "tools", "citygen"))
sys.path.insert(0, os.path.join(ASSETS, "prefabs", "level"))
import citygen  # noqa: E402
import make_level_ui as lui  # noqa: E402

obj, comp, box, r3 = citygen.obj, citygen.comp, citygen.box, citygen.r3
GC = "GameController"
BUSES = [f"Bus_{b}" for b in range(3)]
HURDLE = "parkingHurdles"

SOUNDS = {
    "parking_hurdle": [(180, 0.12), (120, 0.2)],
    "parking_finish": [(523, 0.12), (659, 0.12), (784, 0.12), (1047, 0.12), (1319, 0.35)],
    "parking_celebrate": [(784, 0.15), (988, 0.15), (1175, 0.15), (988, 0.15), (0, 0.2)],
    "parking_coin": [(1319, 0.06), (1760, 0.12)],
    "parking_respawn": [(300, 0.1), (450, 0.1), (600, 0.2)],
}


def rot_xz(x, z, yaw):
    y = math.radians(yaw)
    return (x * math.cos(y) + z * math.sin(y), -x * math.sin(y) + z * math.cos(y))


def fall_clip(degrees, seconds):
    """The hurdle's animation controller: disabled in the scene until the hurdle is hit."""
    return {"type": "Animator", "enabled": False, "fields": {"fallDegrees": degrees, "fallSeconds": seconds}}


def cone(name, x, z):
    """A traffic cone: the root tips over with its fall clip when hit; child 0 the hit flash, child 1 the body."""
    return obj(name, pos=(x, 0, z), tag=HURDLE, comps=[fall_clip(82, 0.45)], children=[
        box("Hit", (0, 0.6, 0), (0.9, 0.05, 0.9), "#ffd34d", unlit=True, active=False),
        obj("Body", pos=(0, 0.45, 0), tag=HURDLE, children=[
            box("Shell", (0, 0, 0), (0.55, 0.9, 0.55), "#ff6a13", mesh="cylinder"),
            box("Stripe", (0, 0.1, 0), (0.58, 0.14, 0.58), "#ffffff", mesh="cylinder")],
            comps=[comp("BoxCollider", size=[0.55, 0.9, 0.55])])])


def barrier(name, x, z, yaw):
    return obj(name, pos=(x, 0, z), rot=(0, yaw, 0), tag=HURDLE,
               comps=[fall_clip(80, 0.6)], children=[
        box("Hit", (0, 1.1, 0), (3.2, 0.05, 0.6), "#ffd34d", unlit=True, active=False),
        obj("Body", pos=(0, 0.5, 0), tag=HURDLE, comps=[comp("BoxCollider", size=[3.0, 1.0, 0.4])], children=[
            box("Board", (0, 0, 0), (3.0, 1.0, 0.4), "#c0392b"),
            box("Band", (0, 0.1, 0), (3.04, 0.25, 0.44), "#ffffff")])])


def cones_along(poly, gap, prefix):
    out = []
    for a, b in zip(poly, poly[1:]):
        d = math.dist(a, b)
        n = max(1, int(round(d / gap)))
        for i in range(n + (1 if b is poly[-1] else 0)):
            t = i / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return [cone(f"{prefix}_{k}", x, z) for k, (x, z) in enumerate(out)]


def bay(k, x, z, yaw, w, l):
    """The finish: its trigger (child 0 the confetti, whose child 1 is the second burst) and its painted frame."""
    bursts = []
    colours = ["#ff3b30", "#ffcc00", "#34c759", "#007aff", "#af52de", "#ff9500"]
    # Big enough to read from the cut-scene cameras, over and around the roof.
    for i in range(24):
        a = i * 15
        reach = 0.35 + 0.3 * (i % 2)
        px, pz = math.cos(math.radians(a)) * w * reach, math.sin(math.radians(a)) * l * reach
        bursts.append(box(f"Bit{i}", (px, 3.6 + (i % 4) * 0.7, pz), (0.6, 0.06, 0.45), colours[i % 6], unlit=True,
                          rot=(a, a * 2, 0)))
    second = [box(f"Spark{i}", (math.cos(math.radians(i * 30)) * 2.2, 6.2 + (i % 2) * 0.8, math.sin(math.radians(i * 30)) * 3.5),
                  (0.45, 0.45, 0.45), colours[(i + 2) % 6], unlit=True) for i in range(12)]
    confetti = obj("Confetti", active=False, children=[obj("Burst", children=bursts),
                                                       obj("Sparks", active=False, children=second)])
    finish = obj("Finish", pos=(x, 0, z), rot=(0, yaw, 0), tag="Finsh",
                 comps=[comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0], size=[w, 3, l])], children=[confetti])
    t = 0.25
    marks = obj("BayMarks", pos=(x, 0, z), rot=(0, yaw, 0), children=[
        box("Fill", (0, 0.015, 0), (w, 0.01, l), "#3a3f2a", shadows=False),
        box("Left", (-w / 2, 0.03, 0), (t, 0.02, l), "#ffd34d", unlit=True, shadows=False),
        box("Right", (w / 2, 0.03, 0), (t, 0.02, l), "#ffd34d", unlit=True, shadows=False),
        box("Far", (0, 0.03, l / 2), (w, 0.02, t), "#ffd34d", unlit=True, shadows=False),
        box("Near", (0, 0.03, -l / 2), (w, 0.02, t), "#ffffff", unlit=True, shadows=False)])
    return finish, marks


def course(k, c, spacing, gap):
    ox = k * spacing
    kids = []
    for w, poly in enumerate(c["walls"]):
        kids += cones_along([(ox + x, z) for x, z in poly], gap, f"Cone{w}")
    for b, (x, z, yaw) in enumerate(c["barriers"]):
        kids.append(barrier(f"Barrier{b}", ox + x, z, yaw))
    for i, (x, z) in enumerate(c["coins"]):
        kids.append(obj(f"Coin{i}", pos=(ox + x, 1.2, z), tag="Coin",
                        comps=[comp("BoxCollider", isTrigger=True, size=[1.2, 2.0, 1.2])],
                        children=[box("Disc", (0, 0, 0), (0.9, 0.12, 0.9), "#ffd700", mesh="cylinder", rot=(90, 0, 0))]))
    x, z, yaw, w, l = c["bay"]
    finish, marks = bay(k, ox + x, z, yaw, w, l)
    kids += [finish, marks]
    kids.append(obj("Path", children=[obj(f"{d}{i}", pos=(ox + px, 0, pz)) for i, (px, pz, d) in enumerate(c["path"])]))
    kids.append(box("Pad", (ox + 5, 0.005, 40), (40, 0.01, 110), "#5b6068", shadows=False))
    sx, sz = c["start"]
    start = obj(f"Start_{k}", pos=(ox + sx, 0, sz), rot=(0, c["yaw"], 0))
    level = obj(f"Level_{k}", active=False, children=kids)
    lv = {"Objectives_": 2, "isTime": c["time"] > 0, "maxTime_": float(c["time"]), "isInstruction": "instruction" in c,
          "instructionText_": c.get("instruction", ""), "busPosition_": f"Levels/Start_{k}", "isSignal": False,
          "reward_": c["reward"], "LevelObj": f"Levels/Level_{k}"}
    return start, level, lv


def bus(b):
    """A bus with its parking rules, the proximity view and the finish cut-scene's two shots."""
    hud = "ParkingHud"
    clips = ["parking_hurdle", "parking_finish", "parking_celebrate", "parking_coin", "parking_respawn"]
    cut = obj("CutScene", active=False, children=[
        obj("Shot0", pos=(-9, 7, 16), rot=(22, 150, 0), comps=[comp("Camera", fieldOfView=55, depth=3, farClipPlane=600,
                                                                    backgroundColor=[0.53, 0.72, 0.92, 1])]),
        obj("Shot1", active=False, pos=(14, 4, -6), rot=(10, -62, 0),
            comps=[comp("Camera", fieldOfView=50, depth=4, farClipPlane=600, backgroundColor=[0.53, 0.72, 0.92, 1])]),
        obj("SkipCanvas", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1.0), lui.FULL], children=[
            lui.ui("BarTop", lui.at(0.5, 1, 0, -35, 1280, 70), [lui.image("#000000")]),
            lui.ui("BarBottom", lui.at(0.5, 0, 0, 35, 1280, 70), [lui.image("#000000")]),
            lui.label("Title", lui.at(0.5, 1, 0, -110, 700, 60), "PARKED!", 52, "#ffd34d", bold=True),
            lui.button("Skip", lui.at(1, 0, -110, 110, 170, 64), "SKIP",
                       click=[lui.bind("/GameController", "ParkingController", "SkipCutScene")], color="#2f855a")])])
    prox = obj("Proximity", comps=[comp("BoxCollider", isTrigger=True, center=[0, 1.2, 0], size=[5.6, 2.4, 12.6]),
                                   comp("CameraMirrorOn", mirror=f"{BUSES[b]}/MirrorCam", mirrorView=f"{hud}/MirrorView")],
               children=[obj("MirrorMount", pos=(0, 14, -1), rot=(90, 0, 0))])
    mirror = obj("MirrorCam", active=False, comps=[comp("Camera", fieldOfView=60, depth=5, farClipPlane=60,
                                                        rect=[0.785, 0.375, 0.2, 0.317], backgroundColor=[0.2, 0.2, 0.2, 1])])
    return {"prefab": f"buses/bus{b}", "name": BUSES[b], "position": [0, 1.0, 0], "active": b == 0,
            "set": [{"path": "Cameras/Cam0", "active": False}, {"path": "Cameras/Cam1", "active": True},
                    {"path": "Cameras/Cam1", "component": "Camera", "enabled": False}],
            "components": [comp("AudioSource"),
                           comp("PlayerParkingMode", extraSound=BUSES[b], clips=clips, reSpawntxt="HUD/Controls/Chances/Count",
                                LeftChancesTxt=f"{hud}/ChancesNotice/Text", cutScene=f"{BUSES[b]}/CutScene",
                                leftChancesObj=f"{hud}/ChancesNotice",
                                # No pausing or timing in the cut-scene: its bars
                                # show alone (SKIP ends it).
                                hideDuringCutScene=[f"HUD/{p}" for p in ("Pause", "TimerPanel", "Deliveries", "MapLabel")])],
            "children": [cut, prox, mirror]}


def parking_controls():
    """The parking elements among the shared HUD's driving controls (top right):
    the chances left and the respawn button."""
    ui, at, label, image = lui.ui, lui.at, lui.label, lui.image
    return [
        ui("Chances", at(1, 1, -130, -95, 220, 56), [image("#000000b0")], [
            label("Caption", at(0.5, 0.5, -40, 0, 130, 40), "CHANCES", 22, "#c8d3e0"),
            label("Count", at(0.5, 0.5, 70, 0, 60, 44), "3", 34, "#ffd34d", bold=True)]),
        lui.button("RespawnBtn", at(1, 1, -130, -155, 220, 50), "RESET TO START",
                   click=[lui.bind("/GameController", "ParkingController", "RespawnFunc")], color="#33415c", size=20)]


def parking_hud():
    """The parking screen's own notices, under the shared HUD (its loading
    screen and result panels cover them): the chances notice, the respawn
    panel and the proximity picture's caption."""
    ui, at, label, image = lui.ui, lui.at, lui.label, lui.image
    return obj("ParkingHud", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1.0, sortingOrder=-1),
                                    lui.FULL], children=[
        ui("ChancesNotice", at(0.5, 0.5, 0, 120, 460, 70), [image("#9b2c2cdd")], [
            label("Text", lui.FULL, "Chances Left : 3", 32, "#ffffff", bold=True)], active=False),
        ui("Respawn", at(0.5, 0.5, 0, 0, 520, 120), [image("#1e2a3aee")], [
            label("Text", lui.FULL, "BACK TO THE START...", 36, "#ffd34d", bold=True)], active=False),
        # The caption over the proximity camera's picture (the camera's own
        # rect: the right edge, between the chances and the steering wheel).
        ui("MirrorView", at(1, 1, -147, -205, 256, 30), [image("#000000c8")], [
            label("Text", lui.FULL, "CONE NEAR", 20, "#ff9a9a", bold=True)], active=False)])


def build(desc):
    if len(desc["courses"]) != 5:
        raise SystemExit("the parking scene has five courses")
    for c in desc["courses"]:
        if not c.get("instruction") or not c.get("strip"):
            raise SystemExit(f"course '{c['name']}' needs an instruction and a strip text")
    starts, levels, defs = [], [], []
    for k, c in enumerate(desc["courses"]):
        s, l, d = course(k, c, desc["spacing"], desc["coneGap"])
        starts.append(s)
        levels.append(l)
        defs.append(d)
    w = desc["spacing"] * 5
    controller = {"prefab": "level/controller", "set": [{"component": GC, "fields": {
        "levels": defs, "buses_": BUSES,
        "cameraObjs": {"VRcamera": "VRCamera", "VRcamPos": [f"{b}/VRMount" for b in BUSES], "rccCamera": "RCCCamera"},
        "gamepopup": {"reSpawn_": "ParkingHud/Respawn"}}}],
        "components": [comp("ParkingController", courseTxt="HUD/Controls/Dashboard/L",
                            courseNames=[c["strip"] for c in desc["courses"]])]}
    # The shared HUD with the parking texts: the strip names the course, the
    # start hint points at the bay instead of a bus stop.
    hud = {"prefab": "level/hud", "set": [
        {"path": "RCC Customized Control", "component": "rccCustomControl", "fields": {"sideMirror_": []}},
        {"path": "Controls/Dashboard/L", "component": "Text", "fields": {"text": "PARKING"}},
        {"path": "Controls/DnrHint", "component": "Text", "fields": {"text": "Start the engine, then park in the yellow bay"}},
        # The driving controls wait for the set-up (no wheel over the loading
        # screen) and carry the parking ones: the chances and RESET go away
        # with them for the instruction, the cut-scene and the result.
        {"path": "Controls", "active": False, "children": parking_controls()},
        # A course costs chances, never coins: the result shows no penalty
        # row, and the reward and balance rows close up around its place.
        {"path": "LevelComplete/Box/PenaltyCaption", "active": False},
        {"path": "LevelComplete/Box/Penalty", "active": False},
        *[{"path": f"LevelComplete/Box/{row}{part}", "component": "RectTransform",
           "fields": {"anchoredPosition": [x, y]}}
          for row, y in (("Reward", 35), ("Coins", -15)) for part, x in (("Caption", -110), ("", 150))]]}
    world = [
        obj("Sun", rot=(50, -30, 0), comps=[comp("Light", intensity=1.0)]),
        obj("RCCCamera", tag="MainCamera", active=False, pos=(0, 6, -14), comps=[
            comp("Camera", fieldOfView=60, farClipPlane=900, backgroundColor=[0.53, 0.72, 0.92, 1]),
            comp("CarCamera", distance=14, height=6.5, lookHeight=2.0)]),
        obj("VRCamera", active=False, comps=[comp("Camera", fieldOfView=70, farClipPlane=900)]),
        box("Ground", (w / 2 - 45, -0.5, 40), (w + 200, 1, 400), "#ffffff", collider=True, tex="asphalt",
            tiles=((w + 200) / 7, 400 / 7)),
    ]
    buses = [bus(b) for b in range(3)]
    for bb in buses:
        bb["children"].append(obj("VRMount", pos=(0, 2.5, 4.95)))  # the controller expects it; parking never runs in viewer mode
    objects = [controller] + world + buses + [obj("Levels", children=starts + levels), hud, parking_hud()]
    return {"objects": objects}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--courses", default=os.path.join(HERE, "courses.json"))
    ap.add_argument("--out", default=os.path.join(ASSETS, "scenes", "BusParkingMode.json"))
    ap.add_argument("--check", action="store_true", help="fail when the scene on disk differs")
    a = ap.parse_args()
    with open(a.courses) as fh:
        desc = json.load(fh)
    scene = build(desc)
    text = json.dumps(scene, indent=1) + "\n"
    if a.check:
        with open(a.out) as fh:
            if fh.read() != text:
                sys.exit(f"{a.out} is out of date: run tools/parkgen/parkgen.py")
        return
    with open(a.out, "w") as fh:
        fh.write(text)
    for name, notes in SOUNDS.items():
        p = os.path.join(ASSETS, "sounds", name + ".wav")
        if not os.path.exists(p):
            citygen.tone(p, notes)
    print(f"wrote {a.out}: {len(scene['objects'])} top-level objects, {len(desc['courses'])} courses")


if __name__ == "__main__":
    main()
