#!/usr/bin/env python3
"""Writes the event scene assets/scenes/BusGamePlayEvent.json: the career city
of tools/citygen/city.json (roads, blocks, traffic, traffic lights at the
junctions the route crosses) with the eight-stop event route of
tools/citygen/event.json instead of the career levels. The buses stand under
"BusPlayer", the root the event finds them by; the level controller and HUD
are the shared prefabs (assets/prefabs/level), the controller carrying the
event record, so the scene's set-up takes the event path.
Run: tools/citygen/eventgen.py [--check]"""
import argparse, copy, json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import citygen  # noqa: E402
from citygen import GC, CC, City, comp, obj, r3  # noqa: E402

HERE = citygen.HERE
ASSETS = citygen.ASSETS
ROUTE = "Event/Route"
BUSES = [f"BusPlayer/Bus_{b}" for b in range(3)]
PICK, DROP = "#2f8cff", "#34c759"


def prefab_root(name):
    with open(os.path.join(ASSETS, "prefabs", name + ".json")) as fh:
        return json.load(fh)["root"]


def event_stop(city, k, seg):
    """Stop k of the route from the career stop prefab, its stop component
    an event stop: boarding riders on the pavement at even stops, alighting
    passengers under "Stopped" at odd ones. Only the first is open at first."""
    pickup = k % 2 == 0
    (x, z), yaw = city.lane_point(seg, 0.5)
    name = f"Stop_{k}"
    path = f"{ROUTE}/{name}"
    color = PICK if pickup else DROP
    rgba = [int(color[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    o = copy.deepcopy(prefab_root("route/pickup_stop" if pickup else "route/dropoff_stop"))
    o["name"] = name
    o["position"] = r3((x, 1.5, z))
    o["rotation"] = [0, yaw, 0]
    if k:
        o["active"] = False
    kerb = city.road / 4
    fields = {"Sounds": path, "clips": ["stop_announce", "bus_door_close"]}
    if pickup:
        kinds = ["passenger_woman_a", "passenger_man", "passenger_woman_b"]
        o["children"] += [{"prefab": f"route/{kinds[r]}", "name": f"Rider{r}",
                           "position": r3((kerb + 1.1 + 0.4 * (r % 2), -1.35, -2.0 + 2.2 * r)),
                           "rotation": [0, -90, 0]} for r in range(3)]
        fields["passenger"] = [f"{path}/Rider{r}" for r in range(3)]
    else:
        stopped = next(c for c in o["children"] if c["name"] == "Stopped")
        stopped["children"] = [{"prefab": f"route/{kind}", "name": f"Leaver{r}",
                                "position": r3((0.4, -1.4, 1.0 + 1.2 * r)), "rotation": [0, 0, 0]}
                               for r, kind in enumerate(["leaver_woman", "leaver_man"])]
        fields["passengerDrop"] = [f"{path}/Stopped/Leaver{r}" for r in range(2)]
    comps = []
    for c in o["components"]:
        if c["type"] == "BusStop":
            comps.append(comp("EventBusStop", **fields))
        elif c["type"] == "MiniMapMarker":
            comps.append(comp("MiniMapMarker", color=color, size=10))
        else:
            comps.append(c)
    o["components"] = comps
    for c in o["children"]:
        if c["name"] == "Marker":
            c["components"] = [comp("MeshRenderer", mesh="box", materials=[{"color": rgba + [0.5], "unlit": True}])]
        if c["name"] == "Shelter":
            for m in c["components"]:
                if m["type"] == "MeshRenderer":
                    m["fields"]["materials"] = [{"color": color}]
    return o


def legs(ev):
    """The route as level-shaped legs (start, pick, drop), for the city's
    signal and traffic placement."""
    segs = [ev["start"]] + ev["stops"]
    return [{"start": segs[i], "pick": segs[i + 1], "drop": segs[i + 2], "signals": True}
            for i in range(0, len(segs) - 2, 2)]


def build(desc, ev):
    if len(ev["stops"]) != 8:
        raise SystemExit("the event route has eight stops")
    d = dict(desc, levels=legs(ev))
    city = City(d)
    for s in [ev["start"]] + ev["stops"]:
        city.segment(s)  # raises on a segment outside the grid
    (sx, sz), syaw = city.lane_point(ev["start"], 0.15)
    stops = [event_stop(city, k, s) for k, s in enumerate(ev["stops"])]
    event = obj("Event", active=False, comps=[comp("EventControler", gameController=GC, startPoint="Event/Start")],
                children=[obj("Start", pos=(sx, 0, sz), rot=(0, syaw, 0)),
                          obj("Route", active=False, children=stops)])
    controller = {"prefab": "level/controller", "set": [{"component": GC, "fields": {
        "buses_": BUSES,
        "cameraObjs": {"VRcamera": "VRCamera", "VRcamPos": [f"{b}/VRMount" for b in BUSES], "rccCamera": "RCCCamera"},
        "gameObjs": {"miniMap_": "MiniMap/MiniMapCanvas"},
        "events": {"eventObj": "Event", "level": ROUTE, "points": [f"{ROUTE}/Stop_{k}" for k in range(8)]}}}]}
    restart = [{"target": "/GameController", "component": GC, "method": "EventGameRestart"},
               {"target": "/GameController", "component": GC, "method": "BtnSound"}]
    hud = {"prefab": "level/hud", "set": [
        {"path": "RCC Customized Control", "component": CC, "fields": {"sideMirror_": [f"{b}/SideMirrors" for b in BUSES]}},
        # The route has one ending: no next level, the restart drives it again.
        {"path": "LevelComplete/Box/Title", "component": "Text", "fields": {"text": "EVENT COMPLETE"}},
        {"path": "LevelComplete/Box/Level", "component": "Text", "fields": {"text": "8 stops served"}},
        {"path": "LevelComplete/Box/Next", "active": False},
        {"path": "LevelComplete/Box/Restart", "component": "Button", "fields": {"onClick": restart}}]}
    buses, cams = citygen.world(city)
    holder = obj("BusPlayer", tag="BusPlayer", children=buses)
    objects = ([controller] + cams + [holder] + city.ground() + city.blocks() + [event] +
               city.traffic_lights() + city.traffic() + [hud, citygen.ambience()] + citygen.remote_link())
    return {"objects": objects}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--city", default=os.path.join(HERE, "city.json"))
    ap.add_argument("--event", default=os.path.join(HERE, "event.json"))
    ap.add_argument("--out", default=os.path.join(ASSETS, "scenes", "BusGamePlayEvent.json"))
    ap.add_argument("--check", action="store_true", help="fail when the scene on disk differs")
    a = ap.parse_args()
    with open(a.city) as fh:
        desc = json.load(fh)
    with open(a.event) as fh:
        ev = json.load(fh)
    text = json.dumps(build(desc, ev), indent=1) + "\n"
    if a.check:
        if not os.path.exists(a.out) or open(a.out).read() != text:
            sys.exit(f"{a.out} is out of date: run tools/citygen/eventgen.py")
        return
    with open(a.out, "w") as fh:
        fh.write(text)
    print(f"wrote {a.out}: eight stops from {ev['start']}")


if __name__ == "__main__":
    main()
