#!/usr/bin/env python3
"""Writes the three bus prefabs (bus0.json, bus1.json, bus2.json).

Run from anywhere: python3 assets/prefabs/buses/make_buses.py [--check]
The prefabs are what the game loads; this script is only their source, so
the three buses stay alike in structure and differ only in the table below.

Child order of a bus is part of the game's contract (the level, stop and
garage code address children by index), so keep it when editing.
"""
import json
import os

# Handling: heavier, faster buses pull harder but need longer to stop (brake
# torque per wheel over mass falls from bus 0 to bus 2: on the flat the full
# brake pedal stops them from 40 km/h in about 13.8, 14.8 and 15.5 m, the
# pedal's 0.25 s ramp included, inside a 16 m stop zone).
# speed/control/power ratings: 0.55/0.45/0.40, 0.65/0.55/0.50, 0.75/0.65/0.60.
BUSES = [
    dict(length=9.6, height=2.8, width=2.45, mass=8000, maxspeed=55, torque=3400, steer=30, steer_speed=1.6,
         gears=4, brake=8800, colors=["#f2c230", "#d8342c", "#2f7fd8", "#3aa655", "#f4f4f4"], door_color=False),
    dict(length=10.6, height=3.0, width=2.5, mass=10000, maxspeed=65, torque=4600, steer=34, steer_speed=2.0,
         gears=5, brake=10400, colors=["#e8e8e8", "#1f5fbf", "#c8202a", "#f08a1c", "#2b2b2b"], door_color=True),
    dict(length=12.0, height=3.2, width=2.55, mass=12000, maxspeed=75, torque=6000, steer=38, steer_speed=2.4,
         gears=6, brake=12000, colors=["#3aa655", "#f2c230", "#8a2be2", "#e8e8e8", "#1f5fbf"], door_color=False),
]
STICKERS = ["#ffffff", "#ffd400", "#00a0e0", "#ff3c78", "#40d040"]
TYRES = ["#1c1c1c", "#2e2e2e", "#3b2a1e", "#202840", "#5a5a5a"]
STEERING = ["#202020", "#6b3a1e", "#b0b0b0", "#a01010", "#1040a0"]
WHEEL_RADIUS = 0.5
MOUNT_Y = 0.9  # wheel collider height above the bus origin (the ground under the tyres)


def mat(color, **extra):
    m = {"color": color}
    m.update(extra)
    return m


def mesh(name, kind, pos, scale, color, rot=None, active=True, tag=None, extra=None, children=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "fields": {"mesh": kind, "materials": [mat(color, **(extra or {}))]}}]}
    if rot:
        o["rotation"] = rot
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if children:
        o["children"] = children
    return o


def empty(name, pos, rot=None, children=None, components=None, active=True, tag=None):
    o = {"name": name, "position": pos}
    if rot:
        o["rotation"] = rot
    if children:
        o["children"] = children
    if components:
        o["components"] = components
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def bus(n, b):
    L, H, W = b["length"], b["height"], b["width"]
    floor = 0.45
    body_y = floor + H / 2
    axle_z = L / 2 - 1.6
    wx = W / 2 - 0.22
    wheels = [("FL", -wx, axle_z), ("FR", wx, axle_z), ("RL", -wx, -axle_z), ("RR", wx, -axle_z)]
    tyre_y = MOUNT_Y - 0.3

    tyres = [mesh("Tyre_" + k, "cylinder", [x, tyre_y, z], [1.0, 0.36, 1.0], TYRES[0], rot=[0, 0, 90],
                  children=[empty("Axle", [0, 0, 0])]) for k, x, z in wheels]
    hubs = [mesh("Hub_" + k, "box", [x + (0.19 if x > 0 else -0.19), tyre_y, z], [0.02, 0.5, 0.12], "#c8c8c8",
                 extra=None) for k, x, z in wheels if k.startswith("R")]
    for h, (k, _, _) in zip(hubs, [w for w in wheels if w[0].startswith("R")]):
        h["components"].append({"type": "WheelRotation",
                                "fields": {"wheelRotation_": "BusModel/Tyres/Tyre_" + k + "/Axle"}})

    door_z = L / 2 - 1.1
    bus_child = {
        "name": "BusChild_" + str(n), "tag": "BusChild", "position": [0, 0, 0],
        "children": [
            empty("StopView", [W / 2 + 3.5, 2.2, door_z + 2.5], rot=[10, -130, 0], active=False,
                  components=[{"type": "Camera", "fields": {"fieldOfView": 55, "depth": 2}}]),
            mesh("DoorOpen", "box", [W / 2 + 0.05, floor + 1.05, door_z - 0.6], [0.06, 2.0, 0.1], "#404040",
                 active=False),
            mesh("DoorClosed", "box", [W / 2 + 0.01, floor + 1.05, door_z], [0.05, 2.0, 1.1], "#303840"),
            mesh("Passengers", "box", [0, floor + 1.2, -0.5], [W - 0.4, 0.9, L * 0.55], "#806050"),
            mesh("Glass", "box", [0, floor + H * 0.68, 0.1], [W + 0.02, H * 0.32, L - 0.6], "#1a2a3acc"),
        ],
    }
    steering_models = [mesh("Steering_" + str(i), "cylinder", [0, 0, 0], [0.45, 0.04, 0.45], STEERING[i],
                            rot=[90, 0, 0], active=(i == 0)) for i in range(5)]
    cab = empty("Cab", [0, 0, 0], children=[
        empty("SteeringWheel", [-W / 2 + 0.6, floor + 1.3, L / 2 - 0.7], rot=[-30, 0, 0],
              components=[{"type": "steering"}], children=steering_models),
        mesh("Mirror_L", "box", [-W / 2 - 0.25, floor + 2.0, L / 2 - 0.2], [0.08, 0.45, 0.25], "#202020"),
        mesh("Mirror_R", "box", [W / 2 + 0.25, floor + 2.0, L / 2 - 0.2], [0.08, 0.45, 0.25], "#202020"),
        mesh("Bumper", "box", [0, floor + 0.25, L / 2 + 0.05], [W, 0.4, 0.15], "#2a2a2a"),
        mesh("Lights", "box", [0, floor + 0.7, L / 2 + 0.02], [W - 0.3, 0.18, 0.06], "#fff6c8", extra={"unlit": True}),
        empty("Hubs", [0, 0, 0], children=hubs),
    ])
    model_children = [
        mesh("Body", "box", [0, body_y, 0], [W, H, L], b["colors"][0]),
        mesh("Sticker", "box", [W / 2 + 0.015, floor + H * 0.33, -0.8], [0.02, 0.5, L * 0.5], STICKERS[0]),
        empty("Tyres", [0, 0, 0], children=tyres),
        bus_child,
        cab,
        empty("CamSticker", [W / 2 + 6.0, 2.0, -0.8], rot=[8, -90, 0]),
        empty("CamTyre", [W / 2 + 3.0, 1.0, axle_z + 2.5], rot=[10, -135, 0]),
        empty("CamSteering", [-W / 2 + 0.6, floor + 2.0, L / 2 - 1.8], rot=[25, 0, 0]),
    ]
    if b["door_color"]:
        model_children.append(mesh("DoorTrim", "box", [W / 2 + 0.03, floor + 2.15, door_z], [0.04, 0.2, 1.2],
                                   b["colors"][0], tag="BusDoorColor"))

    bus_fields = {
        "Color": b["colors"],
        "Stickers": [mat(c) for c in STICKERS],
        "Tyre": [mat(c) for c in TYRES],
        "Steering": ["BusModel/Cab/SteeringWheel/Steering_%d" % i for i in range(5)],
        "Horn": ["horn_%d" % i for i in range(5)],
        "horn": "Horn",
        "cameras_": ["Cameras/Cam0", "Cameras/Cam1", "Cameras/Cam2"],
        "steering": "BusModel/Cab/SteeringWheel",
    }
    wheel_objs = []
    for k, x, z in wheels:
        comps = [{"type": "WheelCollider", "fields": {
            "radius": WHEEL_RADIUS, "suspensionDistance": 0.35, "suspensionStiffness": 40,
            "suspensionDamping": 5, "frictionSlip": 2.2, "rollInfluence": 0.05,
            "wheelModel": "BusModel/Tyres/Tyre_" + k}}]
        if k.startswith("F"):
            comps.append({"type": "AddBrakeTorque"})
        wheel_objs.append(empty("Wheel_" + k, [x, MOUNT_Y, z], components=comps))

    root = {
        "name": "Bus_%d" % n, "tag": "Player",
        # The input adapter runs before the controller in each physics step.
        "components": [
            {"type": "OmniVehicleInput"},
            {"type": "Rigidbody", "fields": {"mass": b["mass"], "drag": 0.02, "angularDrag": 0.3,
                                             "centerOfMass": [0, 0.9, 0]}},
            {"type": "CarController", "fields": {
                "frontWheels": ["Wheels/Wheel_FL", "Wheels/Wheel_FR"],
                "rearWheels": ["Wheels/Wheel_RL", "Wheels/Wheel_RR"],
                "maxspeed": b["maxspeed"], "engineTorque": b["torque"], "brakeTorque": b["brake"],
                "handbrakeTorque": 30000, "maxSteerAngle": b["steer"], "highSpeedSteerAngle": b["steer"] * 0.35,
                "highSpeedSteerAngleAtSpeed": b["maxspeed"], "steerSpeed": b["steer_speed"],
                "totalGears": b["gears"], "gearShiftingDelay": 0.25}},
        ],
        "children": [
            {"name": "BusModel", "tag": "Buses", "position": [0, 0, 0],
             "components": [{"type": "Bus", "fields": bus_fields}], "children": model_children},
            {"name": "ve_Bus_SP_collider_base", "tag": "Player", "position": [0, 0, 0],
             "components": [{"type": "BoxCollider", "fields": {"center": [0, body_y, 0], "size": [W, H, L]}}]},
            empty("Wheels", [0, 0, 0], children=wheel_objs),
            {"name": "BusDoor", "tag": "BusDoor", "position": [W / 2 + 0.4, floor + 1.0, door_z],
             "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [0.8, 2.0, 1.3]}}]},
            empty("Cameras", [0, 0, 0], children=[
                empty("Cam0", [-W / 2 + 0.6, floor + 2.0, L / 2 - 1.0], rot=[8, 0, 0],
                      components=[{"type": "Camera", "fields": {"fieldOfView": 65, "depth": 1}}]),
                empty("Cam1", [0, H + 3.5, -L / 2 - 9.0], rot=[15, 0, 0], active=False,
                      components=[{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 1}}]),
                empty("Cam2", [0, H + 14.0, -L / 2 - 4.0], rot=[55, 0, 0], active=False,
                      components=[{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 1}}]),
            ]),
            {"name": "Horn", "position": [0, 1.0, L / 2],
             "components": [{"type": "AudioSource", "fields": {"clip": "horn_0", "volume": 0.9}}]},
        ],
    }
    return {"root": root}


def main():
    import argparse, sys
    ap = argparse.ArgumentParser(description="Writes the three bus prefabs.")
    ap.add_argument("--check", action="store_true", help="fail when a prefab on disk differs")
    a = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    stale = []
    for n, b in enumerate(BUSES):
        path = os.path.join(here, "bus%d.json" % n)
        text = json.dumps(bus(n, b), indent=1) + "\n"
        if a.check:
            try:
                with open(path) as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
            continue
        with open(path, "w") as f:
            f.write(text)
    if stale:
        sys.exit("%s out of date: run assets/prefabs/buses/make_buses.py" % ", ".join(stale))


if __name__ == "__main__":
    main()
