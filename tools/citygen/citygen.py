#!/usr/bin/env python3
"""Writes the career scene assets/scenes/Environment.json from the compact city
description tools/citygen/city.json: the road grid with its junctions, kerbs,
pavements, buildings and parks (the roads carry the navigation mesh of the
guidance line), a pick-up and a drop-off stop per level with their
passengers, traffic lights at the junctions of the signal levels' routes,
looping traffic, a few free-running cars, pedestrians, a simple-stop bonus
route, the three buses with their front sensor and guidance line, cameras,
the minimap, and the level controller and HUD prefabs (assets/prefabs/level)
placed with the 15 levels and the scene's own objects. Also writes the short level sounds and the passengers' clothing
textures it names when they are missing. Run: tools/citygen/citygen.py [--check]"""
import argparse, collections, json, math, os, random, struct, sys, zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import surfaces  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
GC = "GameController"
CC = "rccCustomControl"
OFF_MAP_LAYER = 9  # MiniMap::kOffMapLayer: drawn by the main cameras, not by the minimap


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


def box(name, center, size, color, collider=False, mesh="box", unlit=False, rot=None, active=True, tex=None,
        tiles=None, shadows=True):
    m = {"color": color, "unlit": unlit}
    if tex:
        m["mainTexture"] = tex
        m["mainTextureScale"] = r3(tiles or (1, 1))
    fields = dict(mesh=mesh, materials=[m])
    if not shadows:
        fields["castShadows"] = False
    comps = [comp("MeshRenderer", **fields)]
    if collider:
        comps.append(comp("BoxCollider", size=[1, 1, 1]))
    return obj(name, pos=center, rot=rot, scale=size, comps=comps, active=active)


# Traffic: the four car prefabs in turn, in colours no bus wears.
CAR_SHAPES = ["janta_car", "janta_car_saloon", "janta_car_van", "janta_car_taxi"]
CAR_COLOURS = ["#c0392b", "#2c3e50", "#ecf0f1", "#7f8c8d", "#6c3483", "#154360", "#d35400", "#a04000"]

# Levels of detail, as the share of the screen's height an object fills (its
# size at its distance): a building keeps its body to the fog's end, its roof
# slab and shop fronts while they still show; a street lamp goes once it is a
# few pixels tall.
BUILDING_LODS = [0.05, 0.03, 0.012]  # body + shops + roof, body + shops, body
LAMP_LOD = 0.012


def lod_group(size, levels):
    return comp("LODGroup", size=size, lods=[{"screenRelativeTransitionHeight": h, "renderers": r} for h, r in levels])


# Façades of the low buildings (tools/citygen/surfaces.py draws them).
FACADES = ["facade_flats", "facade_brick", "facade_office"]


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
        # The grass is left off the minimap (MiniMap.kOffMapLayer): past the
        # city's edge the map shows its own dark ground, not a pale field.
        grass = box("Ground", (w / 2, -0.5, h / 2), (w + 400, 1, h + 400), "#ffffff", collider=True, tex="grass",
                    tiles=((w + 400) / 6, (h + 400) / 6), shadows=False)
        grass["layer"] = OFF_MAP_LAYER
        out = [grass]
        full_w, full_h = w + self.road, h + self.road
        # The road tops are the guidance line's navigation mesh; their colliders
        # give the line's ground probe the road's height.
        roads = []
        for j in range(self.rows + 1):
            z = j * self.pitch
            roads.append(box(f"RoadEW_{j}", (w / 2, 0.01, z), (full_w, 0.02, self.road), "#8a8c90", collider=True,
                             tex="asphalt", tiles=(full_w / 7, self.road / 7), shadows=False))
        for i in range(self.cols + 1):
            x = i * self.pitch
            roads.append(box(f"RoadNS_{i}", (x, 0.012, h / 2), (self.road, 0.02, full_h), "#8a8c90", collider=True,
                             tex="asphalt", tiles=(self.road / 7, full_h / 7), shadows=False))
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
                        dashes.append(box(f"Dash_{axis}{i}_{j}_{k}", pos, size, "#f2f2f2", unlit=True, shadows=False))
        # Zebra crossings at each junction's four mouths: striped slabs (the
        # stripes are the texture, one stripe pair every 1.2 m across the road).
        signals = set(self.signal_junctions())
        for i in range(self.cols + 1):
            for j in range(self.rows + 1):
                x, z = self.node(i, j)
                for dx, dz in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    cx, cz = x + dx * (self.road / 2 + 1.2), z + dz * (self.road / 2 + 1.2)
                    if not (0 <= cx <= w and 0 <= cz <= h): continue
                    across = self.road * 0.8
                    size = (1.6, 0.01, across) if dx else (across, 0.01, 1.6)
                    tiles = (1, across / 1.2) if dx else (across / 1.2, 1)
                    # The stripes run along the traffic: across v on east-west
                    # mouths, across u on north-south ones.
                    dashes.append(box(f"Crossing_{i}_{j}_{dx}{dz}", (cx, 0.026, cz), size, "#ffffff",
                                      tex="zebra_v" if dx else "zebra",
                                      tiles=tiles, shadows=False))
                    if (i, j) in signals:
                        # The stop line across the lane that arrives here.
                        back = self.road / 2 + 2.4
                        rx, rz = -dz, dx  # right of the arriving traffic (heading -dx, -dz)
                        sx = x + dx * back + rx * self.road / 4
                        sz = z + dz * back + rz * self.road / 4
                        ssize = (0.4, 0.01, self.road / 2 - 0.6) if dx else (self.road / 2 - 0.6, 0.01, 0.4)
                        dashes.append(box(f"StopLine_{i}_{j}_{dx}{dz}", (sx, 0.027, sz), ssize, "#f2f2f2", unlit=True,
                                          shadows=False))
        out.append(obj("LaneMarks", children=dashes))
        return out

    def blocks(self):
        palette = ["#b8a68f", "#9aa5b1", "#c7b299", "#8e9aaf", "#d4c5a9", "#a3896c", "#7f8c8d", "#c9ada7"]
        out = []
        for i in range(self.cols):
            for j in range(self.rows):
                cx, cz = (i + 0.5) * self.pitch, (j + 0.5) * self.pitch
                here = f"Blocks/Block_{i}_{j}"
                kids = [box("Pavement", (0, 0.075, 0), (self.block, 0.15, self.block), "#ffffff", collider=True,
                            tex="paving", tiles=(self.block / 2, self.block / 2), shadows=False)]
                # Kerbs: a low rim along the road edges.
                e = self.block / 2
                for n, (px, pz, sx, sz) in enumerate(((0, e, self.block, 0.3), (0, -e, self.block, 0.3), (e, 0, 0.3, self.block), (-e, 0, 0.3, self.block))):
                    kids.append(box(f"Kerb_{n}", (px, 0.12, pz), (sx, 0.24, sz), "#dcdcd6", collider=True, shadows=False))
                # Street lamps along every kerb, their arms over the road.
                for n, (yaw, ax, az) in enumerate(((0, 0, 1), (180, 0, -1), (90, 1, 0), (270, -1, 0))):
                    for t in (-self.block / 4, self.block / 4):
                        lx = ax * (e - 0.6) + (t if az else 0)
                        lz = az * (e - 0.6) + (t if ax else 0)
                        lamp = f"Lamp_{n}_{int(t > 0)}"
                        kids.append(obj(lamp, pos=(lx, 0.15, lz), rot=(0, yaw, 0), comps=[
                            comp("MeshRenderer", mesh="props.gltf#lamp", materials=[{"color": "#ffffff"}]),
                            lod_group(6, [(LAMP_LOD, [f"{here}/{lamp}"])])]))
                inner = self.block - 2 * self.pav
                park = self.rng.random() < 0.18
                if park:
                    kids.append(box("Lawn", (0, 0.16, 0), (inner, 0.02, inner), "#4f8f3a"))
                    for t in range(6):
                        tx, tz = self.rng.uniform(-inner / 2 + 4, inner / 2 - 4), self.rng.uniform(-inner / 2 + 4, inner / 2 - 4)
                        kids.append(obj(f"Tree_{t}", pos=(tx, 0.15, tz), rot=(0, (t * 67) % 360, 0), comps=[
                            comp("MeshRenderer", mesh="props.gltf#tree", materials=[{"color": "#ffffff"}]),
                            comp("BoxCollider", center=[0, 1.5, 0], size=[0.5, 3, 0.5])]))
                else:
                    lot = inner / 2
                    for a in (-1, 1):
                        for b in (-1, 1):
                            if self.rng.random() < 0.12: continue
                            hgt = self.rng.choice([8, 12, 16, 22, 30, 42])
                            sx, sz = lot - self.rng.uniform(2, 6), lot - self.rng.uniform(2, 6)
                            col = self.rng.choice(palette)
                            # Façade by height: flats and brick terraces low,
                            # offices in glass higher up; every one has shops.
                            face = FACADES[(i * 7 + j * 3 + a + 2 * b + hgt) % 3] if hgt < 20 else "facade_office"
                            bays = max(1, round(max(sx, sz) / 4))
                            bx, bz = a * lot / 2, b * lot / 2
                            house = box(f"Building_{a}{b}", (bx, hgt / 2 + 0.15, bz), (sx, hgt, sz), col, collider=True,
                                        tex=face, tiles=(bays, hgt / 3.2))
                            parts = [f"{here}/{n}_{a}{b}" for n in ("Building", "Shops", "Roof")]
                            house["components"].append(lod_group(1, [(BUILDING_LODS[0], parts),
                                                                     (BUILDING_LODS[1], parts[:2]),
                                                                     (BUILDING_LODS[2], parts[:1])]))
                            kids.append(house)
                            kids.append(box(f"Shops_{a}{b}", (bx, 2.15, bz), (sx + 0.3, 4, sz + 0.3), "#ffffff", tex="shopfront",
                                            tiles=(max(1, round(max(sx, sz) / 5)), 1), shadows=False))
                            kids.append(box(f"Roof_{a}{b}", (bx, hgt + 0.3, bz), (sx * 0.9, 0.3, sz * 0.9), "#555a60"))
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
                                                            "clips": ["stop_announce", "bus_door_close"]}})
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
                "clips": ["stop_announce", "bus_door_close"]}})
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
                n = len(cars)
                shape = CAR_SHAPES[n % len(CAR_SHAPES)]
                sets = [{"component": "janta_car", "fields": {
                    "waypoint_parent": f"Traffic/Loops/{loop}", "loop": True,
                    "speed": 12.0, "horn": f"horn_{n % 5}"}}]
                if shape != "janta_car_taxi":  # taxis keep their livery
                    for part in ("Car_Body", "Far"):  # near and far looks alike
                        sets.append({"path": part, "component": "MeshRenderer", "fields": {
                            "materials": [{"color": CAR_COLOURS[(n * 3) % len(CAR_COLOURS)]}]}})
                cars.append({"prefab": f"route/{shape}", "name": f"janta_car_{n}",
                             "position": r3((ax, 0, az)), "rotation": [0, round(yaw, 3), 0], "set": sets})
        w = self.cols * self.pitch
        ai = []
        for k in range(3):
            name = f"ai_car_{k}"
            wheels, models = [], []
            for q, (wx, wz) in enumerate(((-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3))):
                models.append(obj(f"Tyre{q}", pos=(wx, -0.45, wz), comps=[comp(
                    "MeshRenderer", mesh="car_saloon.gltf#wheel", materials=[{"color": "#1a1a1a"}])]))
                wheels.append(obj(f"Wheel{q}", pos=(wx, -0.3, wz), comps=[comp(
                    "WheelCollider", radius=0.35, suspensionDistance=0.25, wheelModel=f"Traffic/{name}/Tyre{q}")]))
            ai.append(obj(name, pos=(w + 60 + 25 * k, 1.0, 40 + 60 * k), rot=(0, 180, 0), tag="TrafficCar", comps=[
                comp("Rigidbody", mass=1200, drag=0.2),
                comp("ai_car", temp_speed=150.0, steer=-12.0 - 4 * k,
                     wheels=[f"Traffic/{name}/Tyre{q}" for q in range(4)],
                     wheel_colliders=[f"Traffic/{name}/Wheel{q}" for q in range(4)])],
                # The saloon model stands on its wheels, 0.68 below the body's origin.
                children=[obj("Car_Body", tag="TrafficCar", pos=(0, -0.68, 0), comps=[
                    comp("BoxCollider", center=[0, 0.85, 0], size=[1.78, 1.14, 4.5]),
                    comp("MeshRenderer", mesh="car_saloon.gltf#body",
                         materials=[{"color": ["#7f8c8d", "#154360", "#6c3483"][k]}])])]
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

    def tutorial(self):
        """The guided first drive's bay: the tutorial component on its trigger
        volume, on the lane at the middle of the bay segment, with its marker
        (shown from the fifth step) and the start the bus is put at. The
        pointers are the level HUD's tutorial overlay."""
        t = self.d["tutorial"]
        (sx, sz), syaw = self.lane_point(t["start"], 0.15)
        (x, z), yaw = self.lane_point(t["bay"], 0.5)
        tut, hud = "TutorialBay", "HUD/Tutorial"
        gold = "#ffd34d"
        # A yellow box painted on the lane, a white frame and a yellow post at
        # each corner, seen from far down the road.
        bay = [box("Fill", (0, 0.03, 0), (4.0, 0.04, 14.0), [1.0, 0.83, 0.3, 0.7], unlit=True, shadows=False)]
        for k, (bx, bz, w, l) in enumerate([(-2.0, 0, 0.25, 14.0), (2.0, 0, 0.25, 14.0), (0, -7.0, 4.25, 0.25), (0, 7.0, 4.25, 0.25)]):
            bay.append(box(f"Line{k}", (bx, 0.05, bz), (w, 0.06, l), "#ffffff", unlit=True, shadows=False))
        for k, (bx, bz) in enumerate([(-2.4, -7.0), (2.4, -7.0), (-2.4, 7.0), (2.4, 7.0)]):
            bay.append(box(f"Post{k}", (bx, 1.2, bz), (0.2, 2.4, 0.2), gold))
        fields = {f: f"{hud}/{n}" for f, n in (("driveAnim", "DriveAnim"), ("raceAnim", "RaceAnim"),
                  ("leftTiltAnim", "LeftTiltAnim"), ("rightTiltAnim", "RightTiltAnim"),
                  ("destPointAnim", "DestPointAnim"), ("parkBus", "ParkBus"), ("brakeAnim", "BrakeAnim"))}
        fields.update(tutorialAnim=hud, startPoint=f"{tut}/Start", finalPoint=f"{tut}/Marker", gamecontroller=GC,
                      driveBt="HUD/Controls/GearD", nutralBtn="HUD/Controls/GearN", sound=f"{tut}/Sound",
                      ACCELRATION=f"{hud}/Tilt/Accel", hideDuringTutorial=["HUD/Controls/DnrHint"])
        # Children are local to the bay, which is turned to the driving direction.
        y = math.radians(yaw)
        dx, dz = sx - x, sz - z
        local = (dx * math.cos(y) - dz * math.sin(y), dx * math.sin(y) + dz * math.cos(y))
        return obj(tut, pos=(x, 0, z), rot=(0, yaw, 0), active=False,
                   comps=[comp("BoxCollider", isTrigger=True, center=[0, 1.5, 0], size=[4.0, 3.0, 14.0]),
                          comp("Tutorial", **fields)],
                   children=[obj("Marker", active=False, comps=[comp("MiniMapMarker", color=gold, size=10)], children=bay),
                             obj("Start", pos=(local[0], 0, local[1]), rot=(0, syaw - yaw, 0)),
                             obj("Sound", comps=[comp("AudioSource", clip="level_music", loop=True, volume=0.4, bus=1,
                                                      playOnAwake=True)])])


# The level's user interface -----------------------------------------------------
# The HUD, its panels and the level controller are prefabs shared by the level
# scenes (assets/prefabs/level/make_level_ui.py writes them); the career scene
# places them and sets what is its own: the levels, buses, cameras and minimap.
BUSES = [f"Bus_{b}" for b in range(3)]


def level_controller(levels):
    return {"prefab": "level/controller", "set": [{"component": GC, "fields": {
        "levels": levels,
        "buses_": BUSES,
        "cameraObjs": {"VRcamera": "VRCamera", "VRcamPos": [f"{b}/VRMount" for b in BUSES], "rccCamera": "RCCCamera"},
        "gameObjs": {"miniMap_": "MiniMap/MiniMapCanvas", "tutorial_": "TutorialBay"}}}]}


def level_hud():
    return {"prefab": "level/hud", "set": [{"path": "RCC Customized Control", "component": CC, "fields": {
        "sideMirror_": [f"{b}/SideMirrors" for b in BUSES]}}]}


def world(city):
    w, h = city.cols * city.pitch, city.rows * city.pitch
    buses = []
    for b in range(3):
        # The camera button cycles the bus's cameras 1 -> 2 -> 0: camera 1 is
        # the chase rig's view (its own camera is switched off, so the rig's
        # shows), 2 looks down from high behind, 0 is the driver's seat.
        buses.append({"prefab": f"buses/bus{b}", "name": f"Bus_{b}", "position": [0, 1.0, 0], "active": b == 0,
                      "set": [{"path": "Cameras/Cam0", "active": False}, {"path": "Cameras/Cam1", "active": True},
                              {"path": "Cameras/Cam1", "component": "Camera", "enabled": False}],
                      "children": [{"prefab": "route/front_sensor", "name": "FrontSensor"},
                                   {"prefab": "route/guidance_line", "name": "GuidanceLine"},
                                   # Where the simple stops' riders walk to: the door, at road level.
                                   obj("RiderDoor", pos=(1.6, 0, 3.7), tag="bus_hi_bus"),
                                   obj("VRMount", pos=(0, 2.5, 4.95)),  # at the windscreen, outside the closed body box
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
                 farClipPlane=400, cullingMask=~(1 << OFF_MAP_LAYER), backgroundColor=[0.15, 0.18, 0.2, 1],
                 frameColor=[0.05, 0.07, 0.1, 1], frameWidth=3),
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


def remote_link():
    """The remote-controller link (it survives scene loads) and the viewer mode's bus driving."""
    return [{"prefab": "remote/handler", "name": "Handler"}, {"prefab": "remote/bus_driving", "name": "RemoteDriving"}]


def ambience():
    """The city's sound bed (traffic far off and air), heard everywhere."""
    return obj("CityAmbience", comps=[comp("CityAmbience")])


def build(desc):
    city = City(desc)
    if len(desc["levels"]) != 15:
        raise SystemExit("the career has 15 levels")
    lv_objs, lv_defs = city.levels()
    buses, cams = world(city)
    objects = ([level_controller(lv_defs)] + cams + buses + city.ground() + city.blocks() + lv_objs + [city.tutorial()] +
               city.traffic_lights() + city.traffic() + city.bonus_route() + [level_hud(), ambience()] + remote_link())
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
    for name, pixel in surfaces.TEXTURES.items():
        p = os.path.join(ASSETS, "textures", name + ".png")
        if not os.path.exists(p):
            png(p, 64, 64, pixel)
    for name, (c0, c1, kind) in CLOTH.items():
        p = os.path.join(ASSETS, "textures", name + ".png")
        if not os.path.exists(p):
            png(p, 32, 32, cloth(c0, c1, kind))
    print(f"wrote {a.out}: {len(scene['objects'])} top-level objects, {len(desc['levels'])} levels")


if __name__ == "__main__":
    main()
