"""The three bus prefabs (assets/prefabs/buses/bus0.json, bus1.json,
bus2.json) on the generated bus models; modelgen.py writes (or checks) them.
The three buses stay alike in structure and differ only in the table below
and in their models' parameters (models.json), which also size the colliders.

Child order of a bus is part of the game's contract (the level, stop and
garage code address children by index), so keep it when editing.
"""
import json
import math
import os

# Handling: heavier, faster buses pull harder but need longer to stop (brake
# torque per wheel over mass falls from bus 0 to bus 2: on the flat the full
# brake pedal stops them from 40 km/h in about 13.8, 14.8 and 15.5 m, the
# pedal's 0.25 s ramp included, inside a 16 m stop zone).
# speed/control/power ratings: 0.55/0.45/0.40, 0.65/0.55/0.50, 0.75/0.65/0.60.
BUSES = [
    dict(mass=8000, maxspeed=55, torque=3400, steer=30, steer_speed=1.6,
         gears=4, brake=4900, cylinders=4, rpm=(800, 2600),
         colors=["#f2c230", "#d8342c", "#2f7fd8", "#3aa655", "#f4f4f4"], door_color=False),
    dict(mass=10000, maxspeed=65, torque=4600, steer=34, steer_speed=2.0,
         gears=5, brake=5700, cylinders=6, rpm=(650, 2300),
         colors=["#e8e8e8", "#1f5fbf", "#c8202a", "#f08a1c", "#2b2b2b"], door_color=True),
    dict(mass=12000, maxspeed=75, torque=6000, steer=38, steer_speed=2.4,
         gears=6, brake=6500, cylinders=8, rpm=(600, 2100),
         colors=["#3aa655", "#f2c230", "#8a2be2", "#e8e8e8", "#1f5fbf"], door_color=False),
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


def _rot(deg):
    """Rotation matrix (rows) of Euler degrees as the engine composes them:
    z first, then x, then y."""
    x, y, z = (math.radians(a) for a in deg)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    return _mul(ry, _mul(rx, rz))


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def _t(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def _euler(m):
    """Euler degrees (engine order) of a rotation matrix given by rows."""
    sx = max(-1.0, min(1.0, -m[1][2]))
    x = math.asin(sx)
    if abs(sx) < 0.99999:
        y, z = math.atan2(m[0][2], m[2][2]), math.atan2(m[1][0], m[1][1])
    else:
        y, z = math.atan2(-m[2][0], m[0][0]), 0.0
    return [round(math.degrees(a), 3) for a in (x, y, z)]


def _basis(x, y, z):
    """Rotation (rows) whose columns are the axes x, y, z."""
    return [[x[i], y[i], z[i]] for i in range(3)]


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def _cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def _r(v):
    return [round(c, 4) for c in v]


# The seat camera's cab: the wheel's centre and tilt in the camera's space,
# and where the driver's shoulders are. The hands rest at twenty to two; a
# hand's goal moves 0.0013 units per degree it turns with the rim, so the grip
# frames are scaled to put it back on the rim after 45 degrees.
CAB_WHEEL_AT, CAB_WHEEL_TILT = [0.0, -0.22, 0.48], 35  # top leaning away, as on a bus
SHOULDER_AT = [0.2, -0.28, 0.03]
REST_GRIP = 50  # degrees above the wheel's horizontal, right hand (the left mirrored)
# Grip targets 2 to 5 of the right hand: (angle on the rim, lift off it towards the driver).
GRIPS_R = [(60, 0.07), (100, 0.0), (25, 0.07), (-25, 0.0)]


def driver_rig(d, wheel_obj_path):
    # wheel_obj_path: the seat camera's path from the bus root (references are resolved from there).
    """The driver object (in the seat camera's space): arms as bone chains
    from the shoulders, the hands' goals and grip targets round the wheel,
    the elbow hints; the `hands` component and its animation controller."""
    R = d["wheel_radius"]
    scale = 2 * R * math.sin(math.radians(22.5)) / (0.0013 * 45)
    w_rot = _rot([CAB_WHEEL_TILT, 0, 0])
    shirt, skin = "#3a5f8f", "#d9a47c"

    def on_rim(phi, lift):
        a = math.radians(phi)
        return [R * math.cos(a), R * math.sin(a), -lift]  # wheel frame; -z towards the driver

    def to_cam(v):
        return [c + o for c, o in zip(_apply(w_rot, v), CAB_WHEEL_AT)]

    def side(sign):
        name = "R" if sign > 0 else "L"
        phi0 = REST_GRIP if sign > 0 else 180 - REST_GRIP
        # The goal moves in a straight line along the grip frame's x as it turns
        # with the rim (right: -x turning anticlockwise, a left turn; left: +x
        # turning clockwise): along the chord to the rim 45 degrees on, which
        # the goal reaches exactly at 45 degrees (the scale below).
        towards = phi0 + 45 if sign > 0 else phi0 - 45
        chord = [a - b for a, b in zip(on_rim(towards, 0), on_rim(phi0, 0))]
        gx = _unit(chord) if sign < 0 else [-c for c in _unit(chord)]
        gz = _unit([-gx[1], gx[0], 0.0])  # in the wheel's plane, pointing out of the rim
        if _dot(gz, on_rim(phi0, 0)) < 0:
            gz = [-c for c in gz]
        gy = _cross(gz, gx)
        g_rot_w = _basis(gx, gy, gz)  # grip frame in the wheel frame
        g_rot_cam = _mul(w_rot, g_rot_w)
        shoulder = [sign * SHOULDER_AT[0]] + SHOULDER_AT[1:]

        def target(tname, phi, lift):
            p_w = on_rim(phi, lift)
            p_cam = to_cam(p_w)
            local = [c / scale for c in _apply(_t(g_rot_w), p_w)]
            # The hand's bone points from the shoulder to the grip; its z leans upwards.
            yh = _unit([s - p for s, p in zip(shoulder, p_cam)])
            k = _dot([0, 1, 0], yh)
            zh = _unit([u - k * c for u, c in zip([0, 1, 0], yh)])
            xh = _cross(yh, zh)
            rot = _euler(_mul(_t(g_rot_cam), _basis(xh, yh, zh)))
            return empty(tname, _r(local), rot=rot)

        grips = GRIPS_R if sign > 0 else [(180 - phi, lift) for phi, lift in GRIPS_R]
        targets = [target("Goal" + name, phi0, 0.0)] + [
            target("Grip%s%d" % (name, k + 2), phi, lift) for k, (phi, lift) in enumerate(grips)]
        frame = {"name": "Grips" + name, "position": [0, 0, 0], "rotation": _euler(g_rot_w),
                 "scale": [round(scale, 4)] * 3, "children": targets}

        def look(mesh_name, active=True):
            return {"name": "Open" if mesh_name == "hand_open" else "Closed", "position": [0, 0, 0],
                    "active": active, "components": [{"type": "MeshRenderer", "fields": {
                        "mesh": "driver.gltf#" + mesh_name, "materials": [mat(skin)], "castShadows": False}}]}

        hand_path = "%s/Driver/UpperArm%s/ForeArm%s/Hand%s" % (wheel_obj_path, name, name, name)
        hand = {"name": "Hand" + name, "position": [0, -d["forearm"] - 0.05, 0],  # the palm, past the wrist
                "components": [{"type": "HandGrip", "fields": {
                    "driver": wheel_obj_path + "/Driver", "parameter": ("right" if sign > 0 else "left") + "Open",
                    "open": hand_path + "/Open", "closed": hand_path + "/Closed"}}],
                "children": [look("hand_closed"), look("hand_open", active=False)]}
        fore = {"name": "ForeArm" + name, "position": [0, -d["upper_arm"], 0],
                "components": [{"type": "MeshRenderer", "fields": {
                    "mesh": "driver.gltf#forearm", "materials": [mat(shirt)], "castShadows": False}}],
                "children": [hand]}
        # The arm hangs from the shoulder and reaches forward at rest.
        arm = {"name": "UpperArm" + name, "position": _r(shoulder), "rotation": [-70, 0, 0],
               "components": [{"type": "MeshRenderer", "fields": {
                   "mesh": "driver.gltf#upper_arm", "materials": [mat(shirt)], "castShadows": False}}],
               "children": [fore]}
        hint = empty("Elbow" + name, [sign * 0.5, -0.62, 0.05])
        return frame, arm, hint

    fr, arm_r, hint_r = side(1)
    fl, arm_l, hint_l = side(-1)
    rel = wheel_obj_path + "/CabFrame/CabWheel/"
    fields = {"rightIkTarget": rel + "GripsR/GoalR", "leftIkTarget": rel + "GripsL/GoalL",
              "hintRight": wheel_obj_path + "/Driver/ElbowR", "hintLeft": wheel_obj_path + "/Driver/ElbowL"}
    for k in range(2, 6):
        fields["rightIkTarget%d" % k] = rel + "GripsR/GripR%d" % k
        fields["leftIkTarget%d" % k] = rel + "GripsL/GripL%d" % k
    return fr, fl, fields, [arm_r, arm_l, hint_r, hint_l]


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cab_frame(b, d, cam_path):
    """What the driver sees of the cab, in the seat camera's own space (only
    shown with that camera): the dashboard, the pillars and roof edge of the
    windscreen, a steering wheel, and the driver's arms with both hands on it."""
    dash, trim = "#23262b", "#15171a"
    grips_r, grips_l, hand_fields, body = driver_rig(d, cam_path)
    # The wheel turns with the hands (CabWheel), not with the on-screen wheel's 500 degrees.
    wheel = empty("CabWheel", CAB_WHEEL_AT, rot=[CAB_WHEEL_TILT, 0, 0], children=[
        empty("Wheel", [0, 0, 0], components=[{"type": "CabWheel", "fields": {"driver": cam_path + "/Driver"}}],
              children=[
                  mesh("Rim", "driver.gltf#wheel_rim", [0, 0, 0], [1, 1, 1], "#141414", rot=[90, 0, 0]),
                  mesh("Spoke", "box", [0, 0, 0.01], [0.36, 0.03, 0.02], "#3a3a3a"),
                  mesh("SpokeDown", "box", [0, -0.09, 0.01], [0.03, 0.18, 0.02], "#3a3a3a"),
                  mesh("Hub", "box", [0, 0, 0.0], [0.065, 0.065, 0.03], b["colors"][0]),
              ]),
        grips_r, grips_l,
    ])
    driver = {"name": "Driver", "position": [0, 0, 0],
              "components": [{"type": "Animator"}, {"type": "hands", "fields": hand_fields}],
              "children": body}
    return empty("CabFrame", [0, 0, 0], children=[
        mesh("Dashboard", "box", [0.25, -0.46, 0.62], [2.2, 0.3, 0.5], dash),
        mesh("Gauges", "box", [0.0, -0.3, 0.66], [0.34, 0.06, 0.02], "#0d3b2e", extra={"unlit": True}),
        mesh("PillarL", "box", [-0.66, 0.0, 0.62], [0.1, 1.0, 0.08], trim),
        mesh("PillarR", "box", [1.55, 0.0, 0.62], [0.1, 1.0, 0.08], trim),
        wheel,
    ]), driver


LIGHT = "#8c8c84"  # lamp glass when off; BusLights switches the colours


def part(name, model, part_name, color, pos=(0, 0, 0), active=True, tag=None, extra=None, children=None,
         shadows=True):
    o = mesh(name, "%s.gltf#%s" % (model, part_name), list(pos), [1, 1, 1], color, active=active, tag=tag,
             extra=extra, children=children)
    if not shadows:
        o["components"][0]["fields"]["castShadows"] = False
    return o


def bus(n, b, m, wheel, driver):
    """The prefab of bus n: b is the handling row above, m its model's
    parameters from models.json."""
    L, H, W = m["length"], m["height"], m["width"]
    floor = m["floor"]
    model = m["name"]
    body_y = floor + H / 2
    axle_f, axle_r = m["axle_front"], m["axle_rear"]
    wx = W / 2 - 0.22
    wheels = [("FL", -wx, axle_f), ("FR", wx, axle_f), ("RL", -wx, axle_r), ("RR", wx, axle_r)]
    tyre_y = wheel["centre_y"]

    tyres = [part("Tyre_" + k, "bus_wheel", "tyre", TYRES[0], [x, tyre_y, z],
                  children=[empty("Axle", [0, 0, 0]), part("Rim", "bus_wheel", "rim", "#ffffff")])
             for k, x, z in wheels]
    # The rear hubs' nuts turn with the driven wheels (WheelRotation).
    hubs = [mesh("Hub_" + k, "box", [x + (0.17 if x > 0 else -0.17), tyre_y, z], [0.02, 0.09, 0.09], "#9a9a9a",
                 extra=None) for k, x, z in wheels if k.startswith("R")]
    for h, (k, _, _) in zip(hubs, [w for w in wheels if w[0].startswith("R")]):
        h["components"].append({"type": "WheelRotation",
                                "fields": {"wheelRotation_": "BusModel/Tyres/Tyre_" + k + "/Axle"}})

    door_z = m["doors"][0][0]
    bus_child = {
        "name": "BusChild_" + str(n), "tag": "BusChild", "position": [0, 0, 0],
        "children": [
            empty("StopView", [W / 2 + 3.5, 2.2, door_z + 2.5], rot=[10, -130, 0], active=False,
                  components=[{"type": "Camera", "fields": {"fieldOfView": 55, "depth": 2}}]),
            part("DoorOpen", model, "door_open", "#ffffff", active=False),
            part("DoorClosed", model, "door_closed", "#ffffff"),
            part("Passengers", model, "passengers", "#ffffff", shadows=False),
            part("Glass", model, "glass", "#9cc4e466", shadows=False),
        ],
    }
    steering_models = [part("Steering_" + str(i), model, "steering", STEERING[i], active=(i == 0))
                       for i in range(5)]
    lamps = [("HeadLights", "headlights"), ("TailLights", "taillights"), ("BrakeLights", "brakelights"),
             ("IndicatorLeft", "indicator_left"), ("IndicatorRight", "indicator_right")]
    lights = {"name": "Lights", "position": [0, 0, 0],
              "components": [{"type": "BusLights", "fields": {
                  "headLights": "BusModel/Cab/Lights/HeadLights", "tailLights": "BusModel/Cab/Lights/TailLights",
                  "brakeLights": "BusModel/Cab/Lights/BrakeLights",
                  "indicatorLeft": "BusModel/Cab/Lights/IndicatorLeft",
                  "indicatorRight": "BusModel/Cab/Lights/IndicatorRight"}}],
              "children": [part(name, model, mesh_name, LIGHT, extra={"unlit": True}, shadows=False)
                           for name, mesh_name in lamps]}
    cab = empty("Cab", [0, 0, 0], children=[
        empty("SteeringWheel", [-W / 2 + 0.6, floor + 1.3, L / 2 - 0.7], rot=[-30, 0, 0],
              components=[{"type": "steering"}], children=steering_models),
        part("Display", model, "display", "#ffb020", extra={"unlit": True}, shadows=False),
        part("Plate", model, "plate", "#ffffff", shadows=False),
        lights,
        empty("Hubs", [0, 0, 0], children=hubs),
    ])
    model_children = [
        part("Body", model, "body", b["colors"][0]),
        part("Sticker", model, "sticker", STICKERS[0], shadows=False),
        empty("Tyres", [0, 0, 0], children=tyres),
        bus_child,
        cab,
        empty("CamSticker", [W / 2 + 6.0, 2.0, -0.8], rot=[8, -90, 0]),
        empty("CamTyre", [W / 2 + 3.0, 1.0, axle_f + 2.5], rot=[10, -135, 0]),
        empty("CamSteering", [-W / 2 + 0.6, floor + 2.0, L / 2 - 1.8], rot=[25, 0, 0]),
    ]
    if b["door_color"]:
        # Bus 1's door frames carry their own colour (the saved one).
        model_children.append(mesh("DoorTrim", "box", [W / 2 + 0.03, floor + m["windows"][0][1] + 0.06, door_z],
                                   [0.04, 0.12, m["doors"][0][1] + 0.1], b["colors"][0], tag="BusDoorColor"))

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
                "totalGears": b["gears"], "gearShiftingDelay": 0.25,
                "minEngineRPM": b["rpm"][0], "maxEngineRPM": b["rpm"][1]}},
            # Engine note from the revs and cylinders; the hiss follows the open-door look.
            {"type": "BusSounds", "fields": {
                "cylinders": b["cylinders"], "engineAt": [0, 1.2, -L / 2 + 1.2], "rearAt": [0, 1.5, -L / 2],
                "doors": ["BusModel/BusChild_%d/DoorOpen" % n]}},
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
                # The driver's seat: at the driver's eyes, just ahead of the windscreen.
                empty("Cam0", [-W / 2 + 0.7, floor + 1.9, L / 2 + 0.12], rot=[7, 0, 0],
                      components=[{"type": "Camera", "fields": {"fieldOfView": 65, "depth": 1, "nearClipPlane": 0.05}}],
                      children=list(cab_frame(b, driver, "Cameras/Cam0"))),
                empty("Cam1", [0, H + 3.5, -L / 2 - 9.0], rot=[15, 0, 0], active=False,
                      components=[{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 1}}]),
                empty("Cam2", [0, H + 14.0, -L / 2 - 4.0], rot=[55, 0, 0], active=False,
                      components=[{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 1}}]),
            ]),
            {"name": "Horn", "position": [0, 1.0, L / 2],
             "components": [{"type": "AudioSource", "fields": {"clip": "horn_0", "volume": 0.9}}]},
            part("SideMirrors", model, "mirrors", b["colors"][0]),
        ],
    }
    return {"root": root}


# Traffic: four shapes, each in a colour of its own by default (the city
# generator picks others); none of them wears a bus livery.
CARS = [("janta_car", "car_hatchback", "#c0392b"), ("janta_car_saloon", "car_saloon", "#2c3e50"),
        ("janta_car_van", "car_van", "#ecf0f1"), ("janta_car_taxi", "car_taxi", "#1e8449")]
CAR_COLOURS = ["#c0392b", "#2c3e50", "#ecf0f1", "#1e8449", "#7f8c8d", "#6c3483", "#154360", "#d35400"]


def car(name, model, colour, m):
    hw = m["width"] / 2
    r = m["wheel"]
    wheels = []
    for k, (x, z) in enumerate(((-hw + 0.12, m["axle"]), (hw - 0.12, m["axle"]), (-hw + 0.12, -m["axle"]),
                                (hw - 0.12, -m["axle"]))):
        wheels.append(part("W%d" % k, model, "wheel", "#1c1c1c", [x, r, z]))
    body = part("Car_Body", model, "body", colour, tag="TrafficCar")
    top = m["roof"]  # a taxi's sign rises above the collider
    body["components"].insert(0, {"type": "BoxCollider", "fields": {
        "center": [0, (m["floor"] + top) / 2, 0], "size": [m["width"], top - m["floor"], m["length"]]}})
    if m.get("sign"):
        body["children"] = [part("Sign", model, "sign", "#ffffff")]
    # Levels of detail: the full model near, one coarse mesh far off, nothing
    # once the car is under half a percent of the screen's height.
    far = part("Far", model, "body_far", colour)
    lods = {"type": "LODGroup", "fields": {"size": m["roof"], "lods": [
        {"screenRelativeTransitionHeight": 0.06, "renderers": ["Car_Body", "W0", "W1", "W2", "W3"]},
        {"screenRelativeTransitionHeight": 0.005, "renderers": ["Far"]}]}}
    root = {"name": name, "tag": "TrafficCar", "components": [
        {"type": "Rigidbody", "fields": {"mass": 1200, "isKinematic": True}},
        {"type": "AudioSource"},
        {"type": "janta_car", "fields": {"wheels": ["W0", "W1", "W2", "W3"], "horn": "horn_1"}}, lods],
        "children": wheels + [body, far]}
    return {"root": root}


def car_prefabs(params):
    cars = {c["name"]: c for c in params["cars"]}
    return [("prefabs/route/%s.json" % name, car(name, model, colour, cars[model])) for name, model, colour in CARS]


# The street characters: their scripts and colliders stay as written in each
# prefab; the body parts below are rewritten on the person model. Per prefab:
# skin, legs (trousers or tights), skirt, long hair.
PEOPLE = {
    "passenger_man": ("#dcae86", "#2f3442", False, False),
    "passenger_woman_a": ("#c98f68", "#3b2f4a", False, True),
    "passenger_woman_b": ("#efc9a6", "#5a3a2a", True, True),
    "leaver_man": ("#8d5a3c", "#26324a", False, False),
    "leaver_woman": ("#e0b08c", "#2a2a2a", True, True),
    "pedestrian": ("#b07850", "#4a4a52", False, True),
    "rider": ("#f0c8a0", "#1f2a3a", False, False),
}


def person(prefab, p):
    """The body parts of one character prefab, rebuilt on the person model;
    the prefab's clothes material (first material of its torso) is kept."""
    skin, legs, skirt, long_hair = PEOPLE[prefab["root"]["name"]]
    torso = next(c for c in prefab["root"]["children"] if c["name"] == "Torso")
    cloth = torso["components"][0]["fields"]["materials"][0]
    hw = p["shoulder_width"] / 2 + 0.04

    def limb(name, x, y, mesh_name, material):
        return {"name": name, "position": [x, y, 0], "children": [
            {"name": "Mesh", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "fields": {
                "mesh": "person.gltf#" + mesh_name, "materials": [material]}}]}]}

    parts = [
        {"name": "Torso", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "fields": {
            "mesh": "person.gltf#" + ("torso_skirt" if skirt else "torso"), "materials": [cloth]}}]},
        {"name": "Head", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "fields": {
            "mesh": "person.gltf#" + ("head_long_hair" if long_hair else "head"), "materials": [mat(skin)]}}]},
        limb("LegL", -0.1, p["hip"], "leg", mat(legs)),
        limb("LegR", 0.1, p["hip"], "leg", mat(legs)),
        limb("ArmL", -hw, p["shoulder"], "arm", cloth),
        limb("ArmR", hw, p["shoulder"], "arm", cloth),
    ]
    out = dict(prefab)
    out["root"] = dict(prefab["root"])
    out["root"]["children"] = parts
    return out


def people_prefabs(params, assets):
    out = []
    for name in PEOPLE:
        rel = "prefabs/route/%s.json" % name
        with open(os.path.join(assets, rel)) as fh:
            out.append((rel, person(json.load(fh), params["person"])))
    return out


def bus_prefabs(params):
    """(path under assets, prefab) of every bus."""
    return [("prefabs/buses/bus%d.json" % n, bus(n, b, params["buses"][n], params["wheel"], params["driver"]))
            for n, b in enumerate(BUSES)]
