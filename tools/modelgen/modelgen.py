#!/usr/bin/env python3
"""Writes the game's 3D models (glTF 2.0, assets/models/*.gltf) from the
parameters in tools/modelgen/models.json: the three buses, four traffic car
shapes, the street characters' body parts and the street props; and the
bus and traffic car prefabs that use them (prefabs.py).

Every model file holds named meshes; a MeshRenderer names one as
"<file>.gltf#<mesh>". Run: tools/modelgen/modelgen.py [--check]
(--check fails when a file on disk differs from what the parameters give)."""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from meshkit import Mesh, PAINT, gltf  # noqa: E402
import prefabs  # noqa: E402
import vehicles  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets")


def ellipse_ring(y, rx, rz, cz=0.0, n=10):
    # Points mirrored in x pair up (Mesh._cap joins them band by band).
    out = []
    for k in range(n):
        a = -math.pi / 2 + math.pi / n + 2 * math.pi * k / n
        out.append((rx * math.cos(a), y, cz + rz * math.sin(a)))
    return out


def person(p):
    """Body parts of a street character, each placed at its joint: torso and
    head in the body's frame (feet at y = 0), a leg hanging from the hip
    joint, an arm from the shoulder joint. Paint takes the clothes."""
    hip, sh, neck = p["hip"], p["shoulder"], p["neck"]
    sw = p["shoulder_width"]
    skin_free = (0.2, 0.14, 0.1, 0.0)
    meshes = {}

    def torso(skirt):
        rings = [ellipse_ring(hip - 0.05, 0.17, 0.11), ellipse_ring(hip + 0.15, 0.16, 0.1),
                 ellipse_ring(hip + 0.35, 0.17, 0.115), ellipse_ring(sh - 0.06, sw / 2, 0.12),
                 ellipse_ring(sh + 0.02, sw / 2 - 0.04, 0.1), ellipse_ring(neck, 0.07, 0.06)]
        if skirt:
            rings = [ellipse_ring(hip - 0.42, 0.26, 0.2)] + rings
        m = Mesh()
        m.loft([[tuple(q) for q in r] for r in rings], lambda k, c, q: PAINT, (0, hip + 0.3, 0))
        return m

    meshes["torso"] = torso(False)
    meshes["torso_skirt"] = torso(True)
    h = Mesh()
    r = p["head"] / 2
    h.lathe("y", (0, 0, 0), [(0.045, neck - 0.02), (0.05, neck + 0.06)], PAINT, 10, caps=False)
    h.sphere((0, neck + 0.06 + r, 0.01), (r * 0.85, r, r * 0.95), PAINT, 10, 6)
    h.sphere((0, neck + 0.1 + r, -0.015), (r * 0.9, r * 0.9, r * 0.95), skin_free, 10, 5)  # hair
    h.box((0, neck + 0.06 + r * 1.05, r * 0.92), (0.1, 0.025, 0.02), (0.1, 0.08, 0.07, 0.0))  # brows
    meshes["head"] = h
    hh = Mesh()
    hh.sphere((0, neck + 0.06 + r, 0.01), (r * 0.85, r, r * 0.95), PAINT, 10, 6)
    hh.sphere((0, neck + 0.07 + r, -0.04), (r * 0.95, r * 1.02, r * 1.0), skin_free, 10, 5)
    hh.sphere((0, neck + 0.0 + r, -0.09), (r * 0.8, r * 1.1, r * 0.6), skin_free, 8, 5)  # long hair
    hh.lathe("y", (0, 0, 0), [(0.045, neck - 0.02), (0.05, neck + 0.06)], PAINT, 10, caps=False)
    meshes["head_long_hair"] = hh
    leg = Mesh()
    ll = p["leg"]
    leg.lathe("y", (0, 0, 0), [(0.001, 0.02), (0.085, 0.0), (0.07, -ll * 0.5), (0.055, -ll + 0.1), (0.05, -ll + 0.08)],
              PAINT, 10)
    leg.box((0, -ll + 0.04, 0.05), (0.1, 0.08, 0.26), (0.1, 0.08, 0.07, 0.0))  # shoe
    meshes["leg"] = leg
    arm = Mesh()
    al = p["arm"]
    arm.lathe("y", (0, 0, 0), [(0.001, 0.05), (0.055, 0.02), (0.05, -al * 0.5), (0.04, -al + 0.1), (0.001, -al + 0.09)],
              PAINT, 8)
    arm.sphere((0, -al + 0.04, 0), (0.04, 0.07, 0.03), (0.8, 0.62, 0.48, 0.0), 8, 5)  # hand
    meshes["arm"] = arm
    return meshes


def driver(p):
    """The bus driver as the seat camera sees him (every part at its joint):
    an upper arm hanging from the shoulder, a forearm from the elbow, a hand
    (about the middle of its palm) open and closed; and the cab's steering wheel (a rim
    round the z axis, spokes and hub). Paint takes the shirt or the skin."""
    out = {}
    ua, fa = p["upper_arm"], p["forearm"]
    up = Mesh()
    up.lathe("y", (0, 0, 0), [(0.001, 0.05), (0.06, 0.02), (0.055, -ua * 0.5), (0.047, -ua), (0.001, -ua - 0.03)],
             PAINT, 10)
    out["upper_arm"] = up
    fore = Mesh()
    fore.lathe("y", (0, 0, 0), [(0.001, 0.03), (0.046, 0.0), (0.042, -fa * 0.6), (0.036, -fa + 0.04),
                                (0.03, -fa + 0.01), (0.001, -fa)], PAINT, 10)
    out["forearm"] = fore
    # The hand's joint is the middle of the palm, where it holds the rim.
    fist = Mesh()  # knuckles forward, thumb round the rim
    fist.sphere((0, -0.005, 0.005), (0.042, 0.055, 0.036), PAINT, 10, 6)
    fist.sphere((0.03, 0.01, 0.02), (0.016, 0.03, 0.016), PAINT, 6, 4)
    out["hand_closed"] = fist
    palm = Mesh()  # flat, fingers straight on
    palm.sphere((0, -0.005, 0), (0.045, 0.06, 0.018), PAINT, 10, 6)
    for k, x in enumerate((-0.027, -0.009, 0.009, 0.027)):
        palm.box((x, -0.08 + 0.008 * abs(k - 1.5), 0), (0.015, 0.07, 0.014), PAINT)
    palm.box((0.05, 0.0, 0.0), (0.016, 0.05, 0.014), PAINT)
    out["hand_open"] = palm
    rim = Mesh()
    R, r, n = p["wheel_radius"], 0.017, 12
    ring = [(R + r * math.cos(-2 * math.pi * k / n), r * math.sin(-2 * math.pi * k / n)) for k in range(n + 1)]
    rim.lathe("y", (0, 0, 0), ring, PAINT, 32)
    out["wheel_rim"] = rim
    return out


def props():
    """Street furniture: a bus shelter, a street lamp, a tree, a bench."""
    out = {}
    metal = (0.3, 0.32, 0.35, 0.0)
    s = Mesh()
    w, d, h = 4.0, 1.6, 2.5
    for x in (-w / 2 + 0.05, w / 2 - 0.05):
        for z in (-d / 2 + 0.05, d / 2 - 0.35):
            s.box((x, h / 2, z), (0.08, h, 0.08), metal)
    # The roof and the sign's faces take the stop's colour (paint).
    s.box((0, h + 0.06, -0.1), (w + 0.3, 0.12, d + 0.3), {"side": metal, "+y": PAINT, "-y": (0.8, 0.8, 0.78, 0.0)})
    s.box((0, 0.45, -d / 2 + 0.25), (w - 0.6, 0.06, 0.4), (0.55, 0.36, 0.2, 0.0))  # bench seat
    s.box((0, 0.22, -d / 2 + 0.25), (0.1, 0.44, 0.3), metal)
    s.box((w / 2 + 0.4, 1.4, d / 2), (0.08, 2.8, 0.08), metal)  # stop sign pole
    s.box((w / 2 + 0.4, 2.6, d / 2), (0.5, 0.5, 0.04), {"side": metal, "+z": PAINT, "-z": PAINT})
    s.box((w / 2 + 0.4, 2.6, d / 2 + 0.025), (0.3, 0.3, 0.01), (0.95, 0.95, 0.9, 0.0))
    s.box((-w / 2 + 0.6, 1.3, -d / 2 + 0.06), (1.0, 1.6, 0.05), (0.92, 0.9, 0.8, 0.0))  # timetable / advert
    out["shelter"] = s
    g = Mesh()  # glazing of the shelter's back and ends (drawn see-through)
    g.poly([(-w / 2 + 0.1, 0.3, -d / 2 + 0.05), (w / 2 - 0.1, 0.3, -d / 2 + 0.05), (w / 2 - 0.1, h - 0.1, -d / 2 + 0.05),
            (-w / 2 + 0.1, h - 0.1, -d / 2 + 0.05)], PAINT, (0, 1, 0))
    for x in (-w / 2 + 0.05, w / 2 - 0.05):
        g.poly([(x, 0.3, -d / 2 + 0.1), (x, 0.3, d / 2 - 0.4), (x, h - 0.1, d / 2 - 0.4), (x, h - 0.1, -d / 2 + 0.1)],
               PAINT, (0, 1, 0))
    out["shelter_glass"] = g
    lamp = Mesh()
    lamp.lathe("y", (0, 0, 0), [(0.14, 0.0), (0.12, 0.4), (0.07, 0.45), (0.06, 6.0), (0.05, 6.2)], metal, 10)
    lamp.box((0, 6.15, 0.7), (0.08, 0.08, 1.4), metal)
    lamp.box((0, 6.1, 1.35), (0.28, 0.12, 0.55), {"side": metal, "-y": (1.0, 0.95, 0.8, 0.0)})
    out["lamp"] = lamp
    tree = Mesh()
    tree.lathe("y", (0, 0, 0), [(0.22, 0.0), (0.16, 0.6), (0.13, 2.4), (0.08, 3.4)], (0.36, 0.25, 0.16, 0.0), 9)
    leaf = [(0.24, 0.46, 0.2, 0.0), (0.2, 0.4, 0.17, 0.0), (0.3, 0.52, 0.22, 0.0)]
    for k, (x, y, z, r) in enumerate([(0, 3.6, 0, 1.5), (0.8, 3.2, 0.3, 1.0), (-0.7, 3.3, -0.4, 1.1),
                                      (0.2, 4.4, -0.3, 1.0), (-0.3, 3.0, 0.8, 0.9)]):
        tree.sphere((x, y, z), (r, r * 0.85, r), leaf[k % 3], 8, 5)
    out["tree"] = tree
    # A signal lamp: a lens 1 m across facing +z (the light prefab scales it).
    lens = Mesh()
    ring = [(0.5 * math.cos(2 * math.pi * k / 12), 0.5 * math.sin(2 * math.pi * k / 12)) for k in range(12)]
    lens.poly([(x, y, 0.5) for x, y in ring], PAINT, (0, 0, 0))
    lens.poly([(x, y, -0.5) for x, y in reversed(ring)], PAINT, (0, 0, 0))
    out["signal_lamp"] = lens
    return out


def models(params):
    out = {}
    for b in params["buses"]:
        out[b["name"]] = vehicles.bus(b, params["wheel"])
    w = params["wheel"]
    wheel = {"tyre": vehicles.tyre(w["radius"], w["width"], w["rim"]), "rim": vehicles.rim(w["width"], w["rim"])}
    out["bus_wheel"] = wheel
    for c in params["cars"]:
        out[c["name"]] = vehicles.car(c)
    out["person"] = person(params["person"])
    out["driver"] = driver(params["driver"])
    out["props"] = props()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--params", default=os.path.join(HERE, "models.json"))
    ap.add_argument("--assets", default=ASSETS)
    ap.add_argument("--check", action="store_true", help="fail when a model on disk differs")
    a = ap.parse_args()
    with open(a.params) as fh:
        params = json.load(fh)
    stale, tris = [], 0
    for name, meshes in models(params).items():
        text = gltf(sorted(meshes.items()))
        tris += sum(m.triangles() for m in meshes.values())
        path = os.path.join(a.assets, "models", name + ".gltf")
        if a.check:
            try:
                with open(path) as fh:
                    if fh.read() != text:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
            continue
        os.makedirs(os.path.join(a.assets, "models"), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(text)
    for rel, prefab in (prefabs.bus_prefabs(params) + prefabs.car_prefabs(params) +
                       prefabs.people_prefabs(params, a.assets)):
        text = json.dumps(prefab, indent=1) + "\n"
        path = os.path.join(a.assets, rel)
        if a.check:
            try:
                with open(path) as fh:
                    if fh.read() != text:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
            continue
        with open(path, "w") as fh:
            fh.write(text)
    if stale:
        sys.exit("out of date (run tools/modelgen/modelgen.py): " + ", ".join(stale))
    if not a.check:
        print(f"wrote {a.assets}/models and the bus and car prefabs: {tris} triangles")


if __name__ == "__main__":
    main()
