#!/usr/bin/env python3
"""Writes the career scene assets/scenes/Environment.json from the compact city
description tools/citygen/city.json: the road grid with its junctions, kerbs,
pavements, buildings and parks (the roads carry the navigation mesh of the
guidance line), a pick-up and a drop-off stop per level with their
passengers, traffic lights at the junctions of the signal levels' routes,
looping traffic, a few free-running cars, pedestrians, a simple-stop bonus
route, the three buses with their front sensor and guidance line, cameras,
the minimap, the level controller with its 15 levels, the cockpit and the HUD
panels. Also writes the short level sounds and the passengers' clothing
textures it names when they are missing. Run: tools/citygen/citygen.py [--check]"""
import argparse, collections, json, math, os, random, struct, sys, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
GC = "GameController"
CC = "rccCustomControl"


def r3(v):
    return [round(float(x), 3) for x in v]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None, layer=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if not active: o["active"] = False
    if pos is not None: o["position"] = r3(pos)
    if rot is not None: o["rotation"] = r3(rot)
    if scale is not None: o["scale"] = r3(scale)
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o


def comp(t, **fields):
    return {"type": t, "fields": fields}


def box(name, center, size, color, collider=False, mesh="box", unlit=False, rot=None, active=True):
    comps = [comp("MeshRenderer", mesh=mesh, materials=[{"color": color, "unlit": unlit}])]
    if collider:
        comps.append(comp("BoxCollider", size=[1, 1, 1]))
    return obj(name, pos=center, rot=rot, scale=size, comps=comps, active=active)


# City --------------------------------------------------------------------------
class City:
    def __init__(self, d):
        self.d = d
        self.cols, self.rows = d["cols"], d["rows"]
        self.block, self.road, self.pav = d["block"], d["road"], d["pavement"]
        self.pitch = self.block + self.road
        self.rng = random.Random(d["seed"])

    def node(self, i, j):
        return (i * self.pitch, j * self.pitch)

    @staticmethod
    def parse_seg(seg):
        """'+h i j' -> ('+', 'h', i, j): direction sign, axis (h east-west, v north-south), start node."""
        head, i, j = seg.split()
        return head[0], head[1], int(i), int(j)

    def segment(self, seg):
        """'+h i j' -> start point, end point, yaw in degrees (the driving direction)."""
        sign, axis, i, j = self.parse_seg(seg)
        if axis == "h":
            if not (0 <= i < self.cols and 0 <= j <= self.rows): raise ValueError(seg)
            a, b, yaw = self.node(i, j), self.node(i + 1, j), 90.0
        else:
            if not (0 <= i <= self.cols and 0 <= j < self.rows): raise ValueError(seg)
            a, b, yaw = self.node(i, j), self.node(i, j + 1), 0.0
        if sign == "-":
            a, b, yaw = b, a, yaw + 180.0
        return a, b, yaw

    def lane_point(self, seg, t):
        """Point on the right-hand lane, fraction t along the segment, and the yaw."""
        a, b, yaw = self.segment(seg)
        y = math.radians(yaw)
        right = (math.cos(y), -math.sin(y))
        x = a[0] + (b[0] - a[0]) * t + right[0] * self.road / 4
        z = a[1] + (b[1] - a[1]) * t + right[1] * self.road / 4
        return (x, z), yaw

    def ground(self):
        w, h = self.cols * self.pitch, self.rows * self.pitch
        out = [box("Ground", (w / 2, -0.5, h / 2), (w + 400, 1, h + 400), "#5d8a4a", collider=True)]
        full_w, full_h = w + self.road, h + self.road
        # The road tops are the guidance line's navigation mesh; their colliders
        # give the line's ground probe the road's height.
        roads = []
        for j in range(self.rows + 1):
            z = j * self.pitch
            roads.append(box(f"RoadEW_{j}", (w / 2, 0.01, z), (full_w, 0.02, self.road), "#3a3b3f", collider=True))
        for i in range(self.cols + 1):
            x = i * self.pitch
            roads.append(box(f"RoadNS_{i}", (x, 0.012, h / 2), (self.road, 0.02, full_h), "#3a3b3f", collider=True))
        out.append(obj("Roads", comps=[comp("NavMeshSurface", cellSize=0.5, agentRadius=1.0, agentHeight=2.0)],
                       children=roads))
        # Lane dashes along every segment, kept clear of the junctions.
        dashes = []
        half = self.road / 2 + 2
        n = int((self.pitch - 2 * half) // 8)  # dashes per segment, 8 apart
        # East-west roads (one per row of junctions), then north-south ones.
        for axis, roads, segs in (("h", self.rows + 1, self.cols), ("v", self.cols + 1, self.rows)):
            for r in range(roads):
                for s in range(segs):
                    i, j = (s, r) if axis == "h" else (r, s)
                    for k in range(n):
                        along, across = s * self.pitch + half + 4 + 8 * k, r * self.pitch
                        pos, size = (((along, 0.025, across), (3, 0.01, 0.25)) if axis == "h" else
                                     ((across, 0.025, along), (0.25, 0.01, 3)))
                        dashes.append(box(f"Dash_{axis}{i}_{j}_{k}", pos, size, "#f2f2f2", unlit=True))
        # Zebra crossings at each junction's four mouths.
        for i in range(self.cols + 1):
            for j in range(self.rows + 1):
                x, z = self.node(i, j)
                for dx, dz in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    cx, cz = x + dx * (self.road / 2 + 1.2), z + dz * (self.road / 2 + 1.2)
                    if not (0 <= cx <= w and 0 <= cz <= h): continue
                    size = (1.6, 0.01, self.road * 0.8) if dx else (self.road * 0.8, 0.01, 1.6)
                    dashes.append(box(f"Crossing_{i}_{j}_{dx}{dz}", (cx, 0.026, cz), size, "#d8d8d8", unlit=True))
        out.append(obj("LaneMarks", children=dashes))
        return out

    def blocks(self):
        palette = ["#b8a68f", "#9aa5b1", "#c7b299", "#8e9aaf", "#d4c5a9", "#a3896c", "#7f8c8d", "#c9ada7"]
        out = []
        for i in range(self.cols):
            for j in range(self.rows):
                cx, cz = (i + 0.5) * self.pitch, (j + 0.5) * self.pitch
                kids = [box("Pavement", (0, 0.075, 0), (self.block, 0.15, self.block), "#b5b5b0", collider=True)]
                # Kerbs: a low rim along the road edges.
                e = self.block / 2
                for n, (px, pz, sx, sz) in enumerate(((0, e, self.block, 0.3), (0, -e, self.block, 0.3), (e, 0, 0.3, self.block), (-e, 0, 0.3, self.block))):
                    kids.append(box(f"Kerb_{n}", (px, 0.12, pz), (sx, 0.24, sz), "#dcdcd6", collider=True))
                inner = self.block - 2 * self.pav
                park = self.rng.random() < 0.18
                if park:
                    kids.append(box("Lawn", (0, 0.16, 0), (inner, 0.02, inner), "#4f8f3a"))
                    for t in range(6):
                        tx, tz = self.rng.uniform(-inner / 2 + 4, inner / 2 - 4), self.rng.uniform(-inner / 2 + 4, inner / 2 - 4)
                        kids.append(obj(f"Tree_{t}", pos=(tx, 0, tz), children=[
                            box("Trunk", (0, 2, 0), (0.6, 4, 0.6), "#6b4f34", mesh="cylinder", collider=True),
                            box("Crown", (0, 5.5, 0), (4.5, 4.5, 4.5), "#2f6b2a", mesh="sphere")]))
                else:
                    lot = inner / 2
                    for a in (-1, 1):
                        for b in (-1, 1):
                            if self.rng.random() < 0.12: continue
                            hgt = self.rng.choice([8, 12, 16, 22, 30, 42])
                            sx, sz = lot - self.rng.uniform(2, 6), lot - self.rng.uniform(2, 6)
                            col = self.rng.choice(palette)
                            kids.append(box(f"Building_{a}{b}", (a * lot / 2, hgt / 2 + 0.15, b * lot / 2), (sx, hgt, sz), col, collider=True))
                            kids.append(box(f"Roof_{a}{b}", (a * lot / 2, hgt + 0.3, b * lot / 2), (sx * 0.9, 0.3, sz * 0.9), "#555a60"))
                out.append(obj(f"Block_{i}_{j}", pos=(cx, 0, cz), children=kids))
        return [obj("Blocks", children=out)]

    def stop(self, name, seg, pickup, color, level):
        """A career stop from the route prefabs, on the lane at the middle of
        `seg`: the pick-up with its boarding passengers on the pavement, or the
        drop-off (inactive until the pick-up is done) with its alighting
        passengers under "Stopped"."""
        (x, z), yaw = self.lane_point(seg, 0.5)
        path = f"Levels/Level_{level}/{name}"
        rgba = [int(color[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        sets = [{"component": "MiniMapMarker", "fields": {"color": color, "size": 10}},
                {"path": "Marker", "component": "MeshRenderer",
                 "fields": {"materials": [{"color": rgba + [0.5], "unlit": True}]}},
                {"path": "Shelter", "component": "MeshRenderer", "fields": {"materials": [{"color": color}]}}]
        kinds = ["passenger_woman_a", "passenger_man", "passenger_woman_b"]
        # Local to the stop, whose origin is 1.5 above the road on the lane's centre.
        kerb = self.road / 4
        if pickup:
            riders = []
            for k in range(3):
                riders.append({"prefab": f"route/{kinds[k]}", "name": f"Rider{k}",
                               "position": r3((kerb + 1.1 + 0.4 * (k % 2), -1.35, -2.0 + 2.2 * k)),
                               "rotation": [0, -90, 0]})
            sets.append({"component": "BusStop", "fields": {"passenger": [f"{path}/Rider{k}" for k in range(3)],
                                                            "clips": ["stop_arrive", "bus_door_close"]}})
            inst = {"prefab": "route/pickup_stop", "name": name, "position": r3((x, 1.5, z)),
                    "rotation": [0, yaw, 0], "set": sets, "children": riders}
        else:
            leavers = []
            for k, kind in enumerate(["leaver_woman", "leaver_man"]):
                leavers.append({"prefab": f"route/{kind}", "name": f"Leaver{k}",
                                "position": r3((0.4, -1.4, 1.0 + 1.2 * k)), "rotation": [0, 0, 0]})
            sets.append({"path": "Stopped", "children": leavers})
            sets.append({"component": "BusStop", "fields": {
                "passengerDrop": [f"{path}/Stopped/Leaver{k}" for k in range(2)],
                "clips": ["stop_arrive", "bus_door_close"]}})
            inst = {"prefab": "route/dropoff_stop", "name": name, "position": r3((x, 1.5, z)),
                    "rotation": [0, yaw, 0], "active": False, "set": sets}
        return inst

    # Routes, signals, traffic -----------------------------------------------------
    def seg_nodes(self, seg):
        """Grid nodes (i, j) a segment drives from and to."""
        sign, axis, i, j = self.parse_seg(seg)
        a, b = (i, j), ((i + 1, j) if axis == "h" else (i, j + 1))
        return (b, a) if sign == "-" else (a, b)

    def grid_path(self, a, b):
        """Fewest-junction path between two nodes (both included), east/north first on ties."""
        prev, todo = {a: None}, collections.deque([a])
        while todo:
            n = todo.popleft()
            if n == b: break
            for d in ((1, 0), (0, 1), (-1, 0), (0, -1)):
                m = (n[0] + d[0], n[1] + d[1])
                if 0 <= m[0] <= self.cols and 0 <= m[1] <= self.rows and m not in prev:
                    prev[m] = n
                    todo.append(m)
        out, n = [], b
        while n is not None:
            out.append(n)
            n = prev[n]
        return out[::-1]

    def route(self, lv):
        """The junctions a level's bus crosses in order: along its start
        segment, to the pick-up segment, along it, to the drop-off segment."""
        s0, s1 = self.seg_nodes(lv["start"])
        p0, p1 = self.seg_nodes(lv["pick"])
        d0, _ = self.seg_nodes(lv["drop"])
        nodes = [s0] + self.grid_path(s1, p0) + self.grid_path(p1, d0)
        return [n for k, n in enumerate(nodes) if k == 0 or n != nodes[k - 1]]

    def signal_junctions(self):
        """Every junction a signal level's route crosses (past its start)."""
        out = []
        for lv in self.d["levels"]:
            if not lv.get("signals"): continue
            for n in self.route(lv)[1:]:
                if n not in out: out.append(n)
        return sorted(out)

    def early_nodes(self, count):
        """Junctions on the routes of the first `count` levels (kept free of traffic)."""
        out = set()
        for lv in self.d["levels"][:count]:
            out.update(self.route(lv))
        return out

    def traffic_lights(self):
        """A light at every approach of each signal junction. Crossing roads
        alternate: north-south heads run half a cycle (15 s) behind."""
        out = []
        cycle = {"greenTime": 12.0, "amberTime": 3.0, "redTime": 15.0}
        for (i, j) in self.signal_junctions():
            x, z = self.node(i, j)
            for name, (dx, dz), yaw in (("FromWest", (1, 0), 90.0), ("FromEast", (-1, 0), 270.0),
                                         ("FromSouth", (0, 1), 0.0), ("FromNorth", (0, -1), 180.0)):
                # Only approaches from a road that exists.
                fi, fj = i - dx, j - dz
                if not (0 <= fi <= self.cols and 0 <= fj <= self.rows): continue
                back = self.road / 2 + 2.5  # the stop line, before the zebra crossing
                right = (dz, -dx)           # the right-hand side of the driving direction
                px = x - dx * back + right[0] * self.road / 4
                pz = z - dz * back + right[1] * self.road / 4
                out.append({"prefab": "route/traffic_light", "name": f"Light_{i}_{j}_{name}",
                            "position": r3((px, 0, pz)), "rotation": [0, yaw, 0],
                            "set": [{"component": "TrafficLight",
                                     "fields": dict(cycle, offset=0.0 if dx else 15.0)}]})
        return [obj("TrafficLights", children=out)]

    def loop_points(self, bi, bj):
        """The right-hand lane round block (bi, bj), clockwise seen from above."""
        r4, p = self.road / 4, self.pitch
        x0, z0, x1, z1 = bi * p + r4, bj * p + r4, (bi + 1) * p - r4, (bj + 1) * p - r4
        corners = [(x0, z0), (x0, z1), (x1, z1), (x1, z0)]
        pts = []
        for k in range(4):
            (ax, az), (bx, bz) = corners[k], corners[(k + 1) % 4]
            for t in (0.0, 0.5):
                pts.append((ax + (bx - ax) * t, az + (bz - az) * t))
        return pts

    def loop_segments(self, bi, bj):
        """The segments a loop round block (bi, bj) drives, in the levels' notation."""
        return [f"+v {bi} {bj}", f"+h {bi} {bj + 1}", f"-v {bi + 1} {bj}", f"-h {bi} {bj}"]

    def traffic(self):
        """janta_cars looping round blocks whose junctions the first levels
        never cross, free-running ai_cars on the open ground east of the city,
        and pedestrians standing on the pavements."""
        early = self.early_nodes(4)
        # A level puts its bus on its start lane: a loop driving that lane
        # would have a car under the bus, or just ahead of it, at the start.
        starts = {lv["start"] for lv in self.d["levels"]}
        loops, cars = [], []
        blocks = [(bi, bj) for bj in range(self.rows) for bi in range(self.cols)
                  if not {(bi, bj), (bi + 1, bj), (bi + 1, bj + 1), (bi, bj + 1)} & early
                  and not set(self.loop_segments(bi, bj)) & starts]
        for bi, bj in blocks[:4]:
            pts = self.loop_points(bi, bj)
            for c in range(3):
                # Cars start a side apart at the middle of a side; a car's path
                # begins with the point it heads for first.
                k = 2 * c + 1
                mine = pts[k + 1:] + pts[:k + 1]
                loop = f"Loop_{bi}_{bj}_{c}"
                loops.append(obj(loop, children=[obj(f"P{q}", pos=(x, 0, z)) for q, (x, z) in enumerate(mine)]))
                (ax, az), (bx, bz) = pts[k], mine[0]
                yaw = math.degrees(math.atan2(bx - ax, bz - az))
                cars.append({"prefab": "route/janta_car", "name": f"janta_car_{len(cars)}",
                             "position": r3((ax, 0, az)), "rotation": [0, round(yaw, 3), 0],
                             "set": [{"component": "janta_car", "fields": {
                                 "waypoint_parent": f"Traffic/Loops/{loop}", "loop": True,
                                 "speed": 12.0, "horn": f"horn_{len(cars) % 5}"}}]})
        w = self.cols * self.pitch
        ai = []
        for k in range(3):
            name = f"ai_car_{k}"
            wheels, models = [], []
            for q, (wx, wz) in enumerate(((-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3))):
                models.append(box(f"Tyre{q}", (wx, -0.45, wz), (0.25, 0.7, 0.7), "#1a1a1a", mesh="cylinder", rot=(0, 0, 90)))
                wheels.append(obj(f"Wheel{q}", pos=(wx, -0.3, wz), comps=[comp(
                    "WheelCollider", radius=0.35, suspensionDistance=0.25, wheelModel=f"Traffic/{name}/Tyre{q}")]))
            ai.append(obj(name, pos=(w + 60 + 25 * k, 1.0, 40 + 60 * k), rot=(0, 180, 0), tag="TrafficCar", comps=[
                comp("Rigidbody", mass=1200, drag=0.2),
                comp("ai_car", temp_speed=150.0, steer=-12.0 - 4 * k,
                     wheels=[f"Traffic/{name}/Tyre{q}" for q in range(4)],
                     wheel_colliders=[f"Traffic/{name}/Wheel{q}" for q in range(4)])],
                children=[obj("Car_Body", tag="TrafficCar", pos=(0, 0.2, 0), scale=(1.8, 1.0, 4.2), comps=[
                    comp("BoxCollider"), comp("MeshRenderer", mesh="box", materials=[{"color": ["#c0392b", "#2980b9", "#8e44ad"][k]}])])]
                + wheels + models))
        peds = []
        for bj in range(self.rows):
            for bi in range(self.cols):
                cx, cz = (bi + 0.5) * self.pitch, (bj + 0.5) * self.pitch
                side = self.rng.randrange(4)
                along = self.rng.uniform(-self.block / 2 + 8, self.block / 2 - 8)
                edge = self.block / 2 - self.pav / 2
                px, pz = [(edge, along), (-edge, along), (along, edge), (along, -edge)][side]
                peds.append({"prefab": "route/pedestrian", "name": f"Pedestrian_{bi}_{bj}",
                             "position": r3((cx + px, 0.15, cz + pz)),
                             "rotation": [0, self.rng.choice([0, 90, 180, 270]), 0]})
        return [obj("Traffic", children=[obj("Loops", children=loops)] + cars + ai + peds)]

    def bonus_route(self):
        """The simple-stop route south of the city: a strip of road with a
        stop where three riders wait and a destination further on; the board
        tagged "gc" counts the deliveries on screen."""
        x0, z0 = 2 * self.pitch, -70.0
        road = box("BonusRoad", (x0, 0.01, z0), (160, 0.02, self.road), "#44464b", collider=True)
        (sx, sz) = (x0 - 30, z0 - self.road / 4)
        riders = [{"prefab": "route/rider", "name": f"Rider{k}", "position": r3((sx - 2 + 2 * k, 0.0, sz - 6.5)),
                   "rotation": [0, 0, 0]} for k in range(3)]
        stop = {"prefab": "route/simple_stop", "name": "SimpleStop", "position": r3((sx, 1.5, sz)), "rotation": [0, 90, 0],
                "set": [{"component": "bus_stop", "fields": {
                    "passenger": [f"BonusRoute/Rider{k}" for k in range(3)],
                    "alert": "stop_arrive", "alert2": "bus_indicator"}}]}
        dest = {"prefab": "route/destination", "name": "Destination", "position": r3((x0 + 50, 1.5, sz)), "rotation": [0, 90, 0],
                "set": [{"path": "Zone", "component": "destination_script", "fields": {"alert": "reward"}}],
                "children": [box("Flag", (0, 1.5, -6), (0.2, 6, 0.2), "#ffd34d")]}
        board = obj("DeliveryBoard", tag="gc", comps=[comp("DeliveryBoard", label="HUD/Deliveries")])
        sign = box("Sign", (x0 - 80, 2, z0 + 9), (0.3, 4, 6), "#ffd34d")
        return [obj("BonusRoute", children=[road, stop, dest, board, sign] + riders)]

    def levels(self):
        objs, defs = [], []
        for k, lv in enumerate(self.d["levels"]):
            (sx, sz), syaw = self.lane_point(lv["start"], lv.get("startAt", 0.15))
            objs.append(obj(f"Start_{k}", pos=(sx, 0, sz), rot=(0, syaw, 0)))
            objs.append(obj(f"Level_{k}", active=False, children=[
                self.stop("PickUp", lv["pick"], True, "#2f8cff", k),
                self.stop("DropOff", lv["drop"], False, "#34c759", k)]))
            timed = "time" in lv
            defs.append({"Objectives_": 2, "isTime": timed, "maxTime_": float(lv.get("time", 0)),
                         "isInstruction": "instruction" in lv, "instructionText_": lv.get("instruction", ""),
                         "busPosition_": f"Levels/Start_{k}", "isSignal": bool(lv.get("signals", False)),
                         "reward_": lv["reward"], "LevelObj": f"Levels/Level_{k}"})
        return [obj("Levels", children=objs)], defs


# HUD -------------------------------------------------------------------------------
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
    return bind(GC, GC, method, arg)


def panel(name, title, children, color="#000000c0", active=False):
    box_ = ui("Box", at(0.5, 0.5, 0, 0, 620, 420), [image("#1e2a3aee")],
              [label("Title", at(0.5, 1, 0, -50, 600, 60), title, 40, "#ffd34d", bold=True)] + children)
    return ui(name, FULL, [image(color, True)], [box_], active)


def hud():
    ctl = "HUD/Controls"
    cockpit = "HUD/RCC Customized Control"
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
             sideMirror_=[f"Bus_{b}/SideMirrors" for b in range(3)],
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
               handleRect="HUD/Paused/Box/Sensitivity/Handle", onValueChanged=[bind(GC, GC, "SetSensitivity", dynamic=True)])],
               [ui("Handle", at(0, 0.5, 0, 0, 30, 40), [image("#e0e0e0")])], active=False),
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
    hud_obj = obj("HUD", comps=[comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1.0), FULL],
                  children=top + [controls, cockpit_obj] + panels)
    return hud_obj


def game_controller(levels):
    P = "HUD"
    return obj(GC, comps=[
        comp("AudioSource", clip="level_click"),
        comp(GC,
             toggleButtons={"tilt": f"{P}/Paused/Box/Tilt", "tap": f"{P}/Paused/Box/Tap", "steering": f"{P}/Paused/Box/Steering",
                            "sensitivity": f"{P}/Paused/Box/Sensitivity"},
             levels=levels,
             gamepopup={"Instructions_": f"{P}/Instructions", "levelComplete": f"{P}/LevelComplete", "levelFailed": f"{P}/LevelFailed",
                        "gamePaused": f"{P}/Paused", "deductionPopUp": f"{P}/Deduction", "loading_": f"{P}/Loading",
                        "gameComplete_": f"{P}/GameComplete"},
             gameObjs={"miniMap_": "MiniMap/MiniMapCanvas", "vrmodeMiniMap_": f"{P}/MapLabelVR", "miniMapSimple_": f"{P}/MapLabel",
                       "timeObj": f"{P}/TimerPanel/TimerFrame", "screenControls": f"{P}/Controls"},
             cameraObjs={"VRcamera": "VRCamera", "VRcamPos": [f"Bus_{b}/VRMount" for b in range(3)], "rccCamera": "RCCCamera"},
             textObj={"totalCoinTxt": [f"{P}/LevelComplete/Box/Coins", f"{P}/LevelFailed/Box/Coins", f"{P}/GameComplete/Box/Coins"],
                      "rewardTxt": [f"{P}/LevelComplete/Box/Reward"],
                      "levelTxt": [f"{P}/LevelComplete/Box/Level", f"{P}/LevelFailed/Box/Level"],
                      "timeTxt": f"{P}/TimerPanel/TimerFrame/TimeText", "instruction_": f"{P}/Instructions/Box/Text"},
             sounds={"btnSound": "GameController/Click", "bgSound": "GameController/Music", "timeEndSound": "GameController/TimeEnd",
                     "otherSound": "GameController/Jingle", "otherSoundClip": ["level_complete", "level_failed", "level_penalty"]},
             buses_=[f"Bus_{b}" for b in range(3)],
             FpsObj=f"{P}/Fps"),
        comp("PassengerWardrobe", passengers={
            "passengerClothWomen": [f"cloth_women_{k}" for k in range(4)],
            "passengerClothMen": [f"cloth_men_{k}" for k in range(4)],
            "passengerWomen": ["passenger_women_0", "passenger_women_1"],
            "passengerMen": "passenger_men"})],
        children=[obj("Click", comps=[comp("AudioSource", clip="level_click")]),
                  obj("Music", comps=[comp("AudioSource", clip="level_music", loop=True, volume=0.4)]),
                  obj("TimeEnd", comps=[comp("AudioSource", clip="level_timeend")]),
                  obj("Jingle", comps=[comp("AudioSource")])])


def world(city):
    w, h = city.cols * city.pitch, city.rows * city.pitch
    buses = []
    for b in range(3):
        # The chase camera rig is the level's view; the bus's own cameras wait
        # for the camera button.
        buses.append({"prefab": f"buses/bus{b}", "name": f"Bus_{b}", "position": [0, 1.0, 0], "active": b == 0,
                      "set": [{"path": "Cameras/Cam0", "active": False}],
                      "children": [{"prefab": "route/front_sensor", "name": "FrontSensor"},
                                   {"prefab": "route/guidance_line", "name": "GuidanceLine"},
                                   # Where the simple stops' riders walk to: the door, at road level.
                                   obj("RiderDoor", pos=(1.6, 0, 3.7), tag="bus_hi_bus"),
                                   obj("VRMount", pos=(0, 2.6, 3.6)),
                                   obj("SideMirrors", active=False, children=[
                                       box("MirrorL", (-1.6, 2.4, 4.6), (0.15, 0.6, 0.35), "#222222"),
                                       box("MirrorR", (1.6, 2.4, 4.6), (0.15, 0.6, 0.35), "#222222")])]})
    cams = [
        obj("Sun", rot=(50, -30, 0), comps=[comp("Light", intensity=1.0)]),
        obj("RCCCamera", tag="MainCamera", active=False, pos=(0, 6, -14), comps=[
            comp("Camera", fieldOfView=60, farClipPlane=900, cullingMask=-257, backgroundColor=[0.53, 0.72, 0.92, 1]),
            comp("CarCamera", distance=14, height=5.5, lookHeight=2.0)]),
        obj("VRCamera", tag="MainCamera", comps=[comp("Camera", fieldOfView=70, farClipPlane=900, cullingMask=-257)]),
        obj("MiniMap", pos=(w / 2, 150, h / 2), rot=(90, 0, 0), comps=[
            comp("Camera", orthographic=True, orthographicSize=70, rect=[0.78, 0.53, 0.2, 0.36], depth=5,
                 farClipPlane=400, backgroundColor=[0.15, 0.18, 0.2, 1]),
            comp("MiniMap", height=150, viewSize=70, rotateWithTarget=True)],
            children=[obj("MiniMapCanvas", comps=[comp("MiniMapCanvas")])]),
    ]
    return buses, cams


# Sounds -------------------------------------------------------------------------------
def tone(path, notes, rate=22050, volume=0.35):
    """A short square-ish jingle: (frequency Hz, seconds) pairs; 0 Hz is a rest."""
    samples = []
    for f, d in notes:
        n = int(rate * d)
        for i in range(n):
            env = min(1.0, i / 200.0, (n - i) / 400.0)
            v = math.sin(2 * math.pi * f * i / rate) if f else 0.0
            samples.append(int(32767 * volume * env * (0.7 * v + 0.3 * (1 if v > 0 else -1) * abs(v))))
    data = struct.pack("<%dh" % len(samples), *samples)
    with open(path, "wb") as fh:
        fh.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        fh.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        fh.write(b"data" + struct.pack("<I", len(data)) + data)


def png(path, w, h, pixel):
    """An RGB PNG of w x h from pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                 chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# The passengers' clothes: four patterns per list (stripes, checks, dots, plain).
CLOTH = {
    "cloth_women_0": ((200, 60, 90), (240, 180, 190), "stripes"),
    "cloth_women_1": ((60, 90, 180), (220, 220, 240), "checks"),
    "cloth_women_2": ((230, 170, 40), (120, 60, 20), "dots"),
    "cloth_women_3": ((120, 40, 140), (120, 40, 140), "plain"),
    "cloth_men_0": ((40, 70, 120), (200, 210, 230), "stripes"),
    "cloth_men_1": ((90, 110, 60), (40, 50, 30), "checks"),
    "cloth_men_2": ((150, 150, 150), (60, 60, 60), "dots"),
    "cloth_men_3": ((170, 90, 50), (170, 90, 50), "plain"),
}


def cloth(a, b, kind):
    def pixel(x, y):
        on = {"stripes": (y // 4) % 2 == 0, "checks": ((x // 8) + (y // 8)) % 2 == 0,
              "dots": (x % 8 - 4) ** 2 + (y % 8 - 4) ** 2 < 5, "plain": True}[kind]
        return a if on else b
    return pixel


SOUNDS = {
    "level_click": [(1200, 0.05)],
    "level_music": [(262, 0.4), (330, 0.4), (392, 0.4), (330, 0.4), (294, 0.4), (349, 0.4), (440, 0.4), (349, 0.4)],
    "level_timeend": [(880, 0.15), (0, 0.1), (880, 0.15), (0, 0.1), (880, 0.3)],
    "level_complete": [(523, 0.15), (659, 0.15), (784, 0.15), (1047, 0.4)],
    "level_failed": [(392, 0.25), (330, 0.25), (262, 0.5)],
    "level_penalty": [(220, 0.3)],
    "cockpit_0": [(150, 0.6), (180, 0.4)],
    "cockpit_1": [(900, 0.04), (0, 0.2), (900, 0.04)],
    "cockpit_2": [(700, 0.06)],
    "cockpit_3": [(500, 0.08), (600, 0.08)],
    "cockpit_4": [(800, 0.05)],
}


def build(desc):
    city = City(desc)
    if len(desc["levels"]) != 15:
        raise SystemExit("the career has 15 levels")
    lv_objs, lv_defs = city.levels()
    buses, cams = world(city)
    objects = ([game_controller(lv_defs)] + cams + buses + city.ground() + city.blocks() + lv_objs +
               city.traffic_lights() + city.traffic() + city.bonus_route() + [hud()])
    return {"objects": objects}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--city", default=os.path.join(HERE, "city.json"))
    ap.add_argument("--out", default=os.path.join(ASSETS, "scenes", "Environment.json"))
    ap.add_argument("--check", action="store_true", help="fail when the scene on disk differs")
    a = ap.parse_args()
    with open(a.city) as fh:
        desc = json.load(fh)
    scene = build(desc)
    text = json.dumps(scene, indent=1) + "\n"
    if a.check:
        with open(a.out) as fh:
            if fh.read() != text:
                sys.exit(f"{a.out} is out of date: run tools/citygen/citygen.py")
        return
    with open(a.out, "w") as fh:
        fh.write(text)
    os.makedirs(os.path.join(ASSETS, "sounds"), exist_ok=True)
    for name, notes in SOUNDS.items():
        p = os.path.join(ASSETS, "sounds", name + ".wav")
        if not os.path.exists(p):
            tone(p, notes)
    os.makedirs(os.path.join(ASSETS, "textures"), exist_ok=True)
    for name, (c0, c1, kind) in CLOTH.items():
        p = os.path.join(ASSETS, "textures", name + ".png")
        if not os.path.exists(p):
            png(p, 32, 32, cloth(c0, c1, kind))
    print(f"wrote {a.out}: {len(scene['objects'])} top-level objects, {len(desc['levels'])} levels")


if __name__ == "__main__":
    main()
