"""Bus and car meshes for the model generator (see modelgen.py)."""
import math

from meshkit import Mesh, PAINT, hexcol, norm, cross, sub

DARK = (0.07, 0.07, 0.08, 0.0)
RUBBER = (0.09, 0.09, 0.1, 0.0)
CHROME = (0.72, 0.74, 0.77, 0.0)
WHITE_FIXED = (0.92, 0.92, 0.9, 0.0)


def qnormal(q):
    n = cross(sub(q[1], q[0]), sub(q[2], q[0]))
    if abs(n[0]) + abs(n[1]) + abs(n[2]) < 1e-12 and len(q) > 3:
        n = cross(sub(q[2], q[0]), sub(q[3], q[0]))
    return norm(n)


def breaks(values, lo, hi, gap=0.012):
    out = []
    for v in sorted(set(round(v, 4) for v in values)):
        if lo - 1e-6 <= v <= hi + 1e-6 and (not out or v - out[-1] > gap):
            out.append(v)
    return out


def arch_bottom(z, floor, axles, wheel_y, r):
    y = floor
    for az in axles:
        d = z - az
        if abs(d) < r:
            y = max(y, wheel_y + math.sqrt(r * r - d * d))
    return y


def section(hw, ys, top, c, bot):
    """Cross-section ring: up the right side through the heights ys, the
    roof chamfer, across, and down the left side (see Mesh._cap)."""
    right = [(hw, max(min(y, top - c), bot)) for y in ys] + [(hw - c, top)]
    left = [(-x, y) for (x, y) in reversed(right)]
    return right + left


def body_loft(length, hw, ys, top, c, cf, zs, bottom_fn, colfn, top_fn=None):
    """A chamfered box lofted along z through the positions zs, with bevelled
    ends (the end rings are inset by cf) and the bottom raised by bottom_fn."""
    rings = []
    for z in zs:
        end = abs(abs(z) - length / 2) < 1e-6
        t = top_fn(z) if top_fn else top
        if end:
            sec = section(hw - cf, ys, t - cf * 0.7, c, bottom_fn(z))
        else:
            sec = section(hw, ys, t, c, bottom_fn(z))
        rings.append([(x, y, z) for (x, y) in sec])
    m = Mesh()
    m.loft(rings, colfn, (0.0, (ys[0] + top) / 2, 0.0))
    return m


def in_spans(v, spans):
    return any(a <= v <= b for a, b in spans)


def bus(p, wheel):
    L, W, H, floor = p["length"], p["width"], p["height"], p["floor"]
    hw, top = W / 2, floor + H
    c, cf = 0.16, 0.14
    glass = hexcol(p["glass"])
    trim = hexcol(p["trim"])
    wy, wr = wheel["centre_y"], wheel["radius"] + 0.07
    axles = [p["axle_front"], p["axle_rear"]]
    bands = [(floor + a, floor + b) for a, b in p["windows"]]
    ws = (floor + p["windscreen"][0], floor + p["windscreen"][1])
    disp = (floor + p["display"][0], floor + p["display"][1])
    rear = (floor + p["rear_window"][0], floor + p["rear_window"][1])
    upper = (floor + p["upper_front"][0], floor + p["upper_front"][1]) if "upper_front" in p else None
    doors = [(z, w) for z, w in p["doors"]]
    door_top = bands[0][1]
    skirt = p.get("skirt")

    # Window panes between the front and rear pillars, pillars between panes.
    win0, win1 = -L / 2 + 0.45, L / 2 - 0.35
    panes = max(2, round((win1 - win0) / p["pane"]))
    pillars = [(win0 + (win1 - win0) * k / panes - 0.07, win0 + (win1 - win0) * k / panes + 0.07)
               for k in range(panes + 1)]
    door_spans = [(z - w / 2, z + w / 2) for z, w in doors]

    zs = [-L / 2, -L / 2 + cf, L / 2 - cf, L / 2]
    for az in axles:
        zs += [az + wr * math.cos(math.pi * k / 12) for k in range(13)]
    for a, b in pillars + door_spans:
        zs += [a, b]
    zs = breaks(zs, -L / 2, L / 2)

    ys = [floor, floor + 0.14, floor + 0.42, ws[0], ws[1], disp[0], disp[1], rear[0], rear[1], door_top]
    for a, b in bands:
        ys += [a, b]
    if upper:
        ys += list(upper)
    if skirt:
        ys += [floor + skirt[0], floor + skirt[1]]
    ys = breaks(ys, floor, top - c)

    def end_colour(front, y):
        if y < floor + 0.42:
            return trim
        if front:
            if ws[0] <= y <= ws[1] or (upper and upper[0] <= y <= upper[1]):
                return None
            if disp[0] <= y <= disp[1]:
                return DARK
        elif rear[0] <= y <= rear[1]:
            return None
        return PAINT

    def side_colour(x, y, z):
        if y < floor + 0.14:
            return trim
        if x > 0 and y < door_top and in_spans(z, door_spans):
            return None  # the doorway; the leaves are their own meshes
        for a, b in bands:
            if a <= y <= b and win0 <= z <= win1 and not in_spans(z, pillars):
                return None  # a window: the Glass child covers it
            if a <= y <= b and win0 <= z <= win1:
                return trim if p["kind"] == "long" else PAINT
        if skirt and floor + skirt[0] <= y <= floor + skirt[1]:
            return trim
        return PAINT

    def colfn(kind, ctr, q):
        n = qnormal(q)
        x, y, z = ctr
        if kind == "cap":
            return end_colour(z > 0, y)
        if n[1] < -0.6:
            return DARK
        if n[1] > 0.6:
            return PAINT
        if abs(n[2]) > 0.45:
            return end_colour(z > 0, y)
        return side_colour(x, y, z)

    body = body_loft(L, hw, ys, top, c, cf, zs, lambda z: arch_bottom(z, floor, axles, wy, wr), colfn)
    body.shell(0.04, (0.3, 0.3, 0.32, 0.0))
    if "roof_pod" in p:
        w, l, h, z = p["roof_pod"]
        body.box((0, top + h / 2 - 0.01, z), (w * 0.8, h, l), (0.78, 0.79, 0.8, 0.0))
    meshes = {"body": body}

    # Sticker: a swoosh band on both flanks below the windows.
    st = Mesh()
    y0, y1 = floor + 0.5, floor + 0.78
    za, zb = -L / 2 + 0.9, L / 2 - 1.6
    for sx in (1, -1):
        x = sx * (hw + 0.012)
        segs = [za + (zb - za) * k / 6 for k in range(7)]
        for k in range(6):
            a, b = segs[k], segs[k + 1]
            if x > 0 and any(a < d1 and b > d0 for d0, d1 in door_spans):
                continue
            rise = lambda t: 0.22 * math.sin(math.pi * (t - za) / (zb - za))
            st.poly([(x, y0 + rise(a), a), (x, y0 + rise(b), b), (x, y1 + rise(b), b), (x, y1 + rise(a), a)],
                    PAINT, (0, y0, (a + b) / 2))
    meshes["sticker"] = st

    # Glass over every window opening, a little proud of the body.
    gl = Mesh()
    for sx in (1, -1):
        x = sx * (hw + 0.006)
        for a, b in bands:
            for k in range(panes):
                z0, z1 = pillars[k][1], pillars[k + 1][0]
                if sx > 0 and any(z0 < d1 and z1 > d0 for d0, d1 in door_spans) and a < door_top:
                    continue
                gl.poly([(x, a + 0.02, z0), (x, a + 0.02, z1), (x, b - 0.02, z1), (x, b - 0.02, z0)], PAINT,
                        (0, a, (z0 + z1) / 2))
    for (a, b), zf in [(ws, L / 2 + 0.006)] + ([(upper, L / 2 + 0.006)] if upper else []) + [(rear, -L / 2 - 0.006)]:
        hwg = hw - cf - 0.05
        gl.poly([(-hwg, a + 0.02, zf), (hwg, a + 0.02, zf), (hwg, b - 0.02, zf), (-hwg, b - 0.02, zf)], PAINT,
                (0, a, 0))
    meshes["glass"] = gl

    # Doors: two leaves per door, glazed; closed they fill the opening,
    # open they stand out from the flank at the opening's edges.
    frame = (0.2, 0.21, 0.23, 0.0)
    dglass = (0.14, 0.2, 0.26, 0.0)

    def leaf(m, corners_fn):
        # corners_fn(u, v) maps leaf coordinates (0..1 across, 0..1 up) to space.
        def rect(u0, u1, v0, v1, col):
            m.poly([corners_fn(u0, v0), corners_fn(u1, v0), corners_fn(u1, v1), corners_fn(u0, v1)], col)
        rect(0, 1, 0, 0.08, frame)
        rect(0, 1, 0.92, 1, frame)
        rect(0, 0.12, 0.08, 0.92, frame)
        rect(0.88, 1, 0.08, 0.92, frame)
        rect(0.12, 0.88, 0.47, 0.53, frame)
        rect(0.12, 0.88, 0.08, 0.47, dglass)
        rect(0.12, 0.88, 0.53, 0.92, dglass)

    closed, opened = Mesh(), Mesh()
    yb, yt = floor + 0.05, door_top - 0.02
    for z, w in doors:
        half = w / 2
        for side in (-1, 1):
            # closed: a leaf from the door's middle to one edge
            za, zb = z, z + side * half
            for t in (0.0, 0.03):
                leaf(closed, lambda u, v, za=za, zb=zb, t=t: (hw + 0.02 + t, yb + (yt - yb) * v, za + (zb - za) * u))
            # open: the leaf swung out about its outer edge
            e = z + side * half
            for t in (0.0, 0.03):
                leaf(opened, lambda u, v, e=e, t=t, side=side: (hw + 0.02 + half * (1 - u), yb + (yt - yb) * v,
                                                                e + side * (0.02 + t)))
    meshes["door_closed"] = closed
    meshes["door_open"] = opened

    # Lamps: each its own mesh so the cockpit can switch them.
    lamps = {k: Mesh() for k in ("headlights", "taillights", "indicator_left", "indicator_right", "brakelights")}
    lx = hw - cf - 0.25
    for sx in (1, -1):
        zf = L / 2 + 0.012
        lamps["headlights"].poly([(sx * (lx - 0.32), floor + 0.5, zf), (sx * lx, floor + 0.5, zf),
                                  (sx * lx, floor + 0.72, zf), (sx * (lx - 0.32), floor + 0.72, zf)], PAINT,
                                 (0, 0, 0))
        side = "indicator_right" if sx > 0 else "indicator_left"
        lamps[side].poly([(sx * (lx + 0.02), floor + 0.5, zf), (sx * (lx + 0.14), floor + 0.5, zf),
                          (sx * (lx + 0.14), floor + 0.72, zf), (sx * (lx + 0.02), floor + 0.72, zf)], PAINT,
                         (0, 0, 0))
        zb = -L / 2 - 0.012
        ty = floor + 0.7
        lamps["taillights"].poly([(sx * lx, ty, zb), (sx * (lx - 0.22), ty, zb), (sx * (lx - 0.22), ty + 0.5, zb),
                                  (sx * lx, ty + 0.5, zb)], PAINT, (0, 0, 0))
        lamps["brakelights"].poly([(sx * lx, ty + 0.52, zb), (sx * (lx - 0.22), ty + 0.52, zb),
                                   (sx * (lx - 0.22), ty + 0.68, zb), (sx * lx, ty + 0.68, zb)], PAINT, (0, 0, 0))
        lamps[side].poly([(sx * lx, ty - 0.18, zb), (sx * (lx - 0.22), ty - 0.18, zb),
                          (sx * (lx - 0.22), ty - 0.02, zb), (sx * lx, ty - 0.02, zb)], PAINT, (0, 0, 0))
        # side repeaters behind the front wheels
        x = sx * (hw + 0.012)
        zr = p["axle_front"] - 0.9
        lamps[side].poly([(x, floor + 0.55, zr), (x, floor + 0.55, zr + 0.18), (x, floor + 0.65, zr + 0.18),
                          (x, floor + 0.65, zr)], PAINT, (0, floor, zr))
    meshes.update(lamps)

    # Destination display: an amber line of "letters" on a dark board.
    dm = Mesh()
    zf = L / 2 + 0.014
    dw = hw - cf - 0.2
    y0, y1 = disp[0] + 0.07, disp[1] - 0.07
    x = -dw
    k = 0
    while x < dw - 0.1:
        w = 0.07 + 0.05 * ((k * 7) % 3)
        dm.poly([(x, y0, zf), (x + w, y0, zf), (x + w, y1, zf), (x, y1, zf)], PAINT, (0, 0, 0))
        x += w + (0.12 if k % 5 == 4 else 0.035)
        k += 1
    meshes["display"] = dm

    # Number plates front and back: a yellow plate with dark characters.
    pm = Mesh()
    plate = (0.95, 0.83, 0.18, 0.0)
    ink = (0.08, 0.08, 0.08, 0.0)
    for zp, sgn in ((L / 2 + 0.013, 1), (-L / 2 - 0.013, -1)):
        yc = floor + 0.27
        pm.poly([(-0.26, yc - 0.06, zp), (0.26, yc - 0.06, zp), (0.26, yc + 0.06, zp), (-0.26, yc + 0.06, zp)],
                plate, (0, yc, 0))
        for i in range(6):
            x0 = -0.22 + i * 0.075
            pm.poly([(x0, yc - 0.04, zp + sgn * 0.002), (x0 + 0.05, yc - 0.04, zp + sgn * 0.002),
                     (x0 + 0.05, yc + 0.04, zp + sgn * 0.002), (x0, yc + 0.04, zp + sgn * 0.002)], ink, (0, yc, 0))
    meshes["plate"] = pm

    # Mirrors on arms ahead of the windscreen.
    mm = Mesh()
    for sx in (1, -1):
        ax = sx * (hw + 0.12)
        mm.box((sx * (hw + 0.08), floor + 2.05, L / 2 - 0.12), (0.18, 0.04, 0.04), DARK)
        mm.box((sx * (hw + 0.2), floor + 1.85, L / 2 + 0.05), (0.05, 0.04, 0.3), DARK)
        mm.box((ax + sx * 0.1, floor + 1.6, L / 2 + 0.2), (0.12, 0.42, 0.22), PAINT)
    meshes["mirrors"] = mm

    # Passengers seen through the windows: heads and shoulders in rows.
    pa = Mesh()
    skins = [(0.87, 0.68, 0.52, 0), (0.6, 0.42, 0.3, 0), (0.95, 0.8, 0.66, 0), (0.42, 0.3, 0.22, 0)]
    shirts = [(0.2, 0.35, 0.6, 0), (0.6, 0.2, 0.2, 0), (0.25, 0.5, 0.3, 0), (0.8, 0.7, 0.3, 0), (0.3, 0.3, 0.3, 0)]
    k = 0
    for a, b in bands:
        yh = a + 0.32
        for sx in (1, -1):
            z = win1 - 1.2
            while z > win0 + 0.6:
                if (k * 5) % 7 < 4:
                    pa.box((sx * (hw - 0.45), yh - 0.2, z), (0.42, 0.34, 0.28), shirts[k % 5])
                    pa.sphere((sx * (hw - 0.45), yh + 0.1, z), (0.1, 0.12, 0.11), skins[k % 4], 8, 5)
                k += 1
                z -= 0.85
    meshes["passengers"] = pa

    meshes["steering"] = steering_wheel()
    return meshes


def steering_wheel():
    m = Mesh()
    # A ring in the x-y plane (the wheel faces the driver along z).
    seg, R, r = 20, 0.22, 0.025
    for s in range(seg):
        a0, a1 = 2 * math.pi * s / seg, 2 * math.pi * (s + 1) / seg
        for t in range(6):
            b0, b1 = 2 * math.pi * t / 6, 2 * math.pi * (t + 1) / 6

            def P(a, b):
                return ((R + r * math.cos(b)) * math.cos(a), (R + r * math.cos(b)) * math.sin(a), r * math.sin(b))
            m.poly([P(a0, b0), P(a1, b0), P(a1, b1), P(a0, b1)], PAINT,
                   (R * math.cos((a0 + a1) / 2), R * math.sin((a0 + a1) / 2), 0))
    for ang in (90, 210, 330):
        a = math.radians(ang)
        mx, my = 0.11 * math.cos(a), 0.11 * math.sin(a)
        m.box((mx, my, 0.0), (abs(0.2 * math.cos(a)) + 0.03, abs(0.2 * math.sin(a)) + 0.03, 0.02), PAINT)
    m.lathe("y", (0, 0, 0), [(0.06, -0.03), (0.06, 0.03)], (0.15, 0.15, 0.15, 0), 12, caps=True)
    return m


def tyre(radius, width, rim_r, seg=24, tread=True):
    """A tyre round the x axis at the origin: rounded shoulders, tinted by
    the tyre material (paint)."""
    t = Mesh()
    h = width / 2
    rings = [(rim_r, -h + 0.01), (radius - 0.05, -h), (radius - 0.01, -h + 0.04), (radius, -h + 0.09),
             (radius, h - 0.09), (radius - 0.01, h - 0.04), (radius - 0.05, h), (rim_r, h - 0.01)]
    t.lathe("x", (0, 0, 0), rings, PAINT, seg)
    # Tread blocks: thin raised bars across the running surface.
    for s in range(24 if tread else 0):
        a = 2 * math.pi * (s + 0.5) / 24
        cy, cz = (radius + 0.006) * math.cos(a), (radius + 0.006) * math.sin(a)
        q = []
        for (x, da) in ((-h + 0.08, -0.04), (h - 0.08, -0.04), (h - 0.08, 0.04), (-h + 0.08, 0.04)):
            q.append((x, (radius + 0.006) * math.cos(a + da), (radius + 0.006) * math.sin(a + da)))
        t.poly(q, PAINT, (0, cy * 0.5, cz * 0.5))
    return t


def rim(width, rim_r, spokes=6, seg=20):
    """A wheel rim at the origin facing both ways along x: dish, hub, spokes;
    keeps its own silver (no paint)."""
    m = Mesh()
    h = width / 2 - 0.02
    for sx in (1, -1):
        x = sx * h
        m.lathe("x", (0, 0, 0), [(rim_r, x), (rim_r - 0.03, x + sx * 0.01)], CHROME, seg, smooth=False)
        # dark dish behind the spokes
        pts = [(x - sx * 0.03, rim_r * math.cos(2 * math.pi * k / 16), rim_r * math.sin(2 * math.pi * k / 16))
               for k in range(16)]
        m.poly(pts, (0.12, 0.12, 0.13, 0), (0, 0, 0))
        for k in range(spokes):
            a = 2 * math.pi * k / spokes
            ca, sa = math.cos(a), math.sin(a)
            pa, pb = 0.05, rim_r - 0.03
            w = 0.035
            q = [(x, pa * ca - w * sa, pa * sa + w * ca), (x, pb * ca - w * sa, pb * sa + w * ca),
                 (x, pb * ca + w * sa, pb * sa - w * ca), (x, pa * ca + w * sa, pa * sa - w * ca)]
            m.poly(q, CHROME, (0, 0, 0))
        m.lathe("x", (0, 0, 0), [(0.07, x), (0.05, x + sx * 0.03), (0.0, x + sx * 0.035)], CHROME, 10)
    return m


def car(p):
    L, W, floor = p["length"], p["width"], p["floor"]
    hw = W / 2
    belt, roof, bonnet = p["belt"], p["roof"], p["bonnet"]
    wr = p["wheel"]
    ax = p["axle"]
    axles = [ax, -ax]
    zA, zB, zC, zD = p["cabin"]
    boot = p.get("boot", belt)
    c, cf = 0.06, 0.12
    glass = (0.1, 0.13, 0.17, 0.0)
    trim = (0.12, 0.12, 0.13, 0.0)
    ar = wr + 0.05

    def top_fn(z):
        if z >= zA:
            return bonnet + (belt - bonnet) * (L / 2 - z) / (L / 2 - zA) if L / 2 > zA else belt
        if z <= zD:
            return boot
        return belt

    zs = [-L / 2, -L / 2 + cf, L / 2 - cf, L / 2, zA, zD]
    for az in axles:
        zs += [az + ar * math.cos(math.pi * k / 10) for k in range(11)]
    zs = breaks(zs, -L / 2, L / 2)
    ys = breaks([floor, floor + 0.12, floor + 0.3, belt - 0.1], floor, belt)

    def colfn(kind, ctr, q):
        n = qnormal(q)
        x, y, z = ctr
        if kind == "cap" or abs(n[2]) > 0.45:
            if y < floor + 0.3:
                return trim
            return PAINT
        if n[1] < -0.6:
            return DARK
        if y < floor + 0.12:
            return trim
        return PAINT

    body = Mesh()
    lower = body_loft(L, hw, ys, belt, c, cf, zs, lambda z: arch_bottom(z, floor, axles, wr, ar), colfn, top_fn)
    body.add(lower)

    # The glasshouse: a loft along z whose ends lean (windscreen, rear window).
    ch = roof - belt
    tuck = 0.14

    def cab_ring(z, h):
        y0, y1 = belt - 0.01, belt + h
        return [(hw - 0.04, y0, z), (hw - 0.04 - tuck * h / ch, y1, z), (-(hw - 0.04 - tuck * h / ch), y1, z),
                (-(hw - 0.04), y0, z)]

    bpil = (zA + zC) / 2 if zB - zC > 1.6 else None

    def cab_col(kind, ctr, q):
        n = qnormal(q)
        if n[1] > 0.8:
            return PAINT
        if kind == "cap":
            return glass
        z = ctr[2]
        if bpil is not None and abs(z - bpil) < 0.07:
            return PAINT
        if ctr[1] > roof - 0.05:
            return PAINT
        return glass

    czs = [zA, zB] + ([bpil - 0.07, bpil + 0.07] if bpil is not None else []) + [zC, zD]
    czs = sorted(set(czs), reverse=True)
    rings = []
    for z in czs:
        if z >= zB:
            h = ch * (zA - z) / (zA - zB) if zA != zB else ch
        elif z <= zC:
            h = ch * (z - zD) / (zC - zD) if zC != zD else ch
        else:
            h = ch
        rings.append(cab_ring(z, max(h, 0.02)))
    cab = Mesh()
    cab.loft(rings, cab_col, (0, belt + ch / 3, (zA + zD) / 2), caps=True)
    body.add(cab)
    # Lamps, grille and plates stay their own colour.
    zf, zb = L / 2 + 0.005, -L / 2 - 0.005
    lx = hw - cf - 0.08
    for sx in (1, -1):
        body.poly([(sx * lx, bonnet - 0.18, zf - 0.01), (sx * (lx - 0.3), bonnet - 0.18, zf - 0.01),
                   (sx * (lx - 0.3), bonnet - 0.06, zf - 0.01), (sx * lx, bonnet - 0.06, zf - 0.01)],
                  (0.95, 0.95, 0.88, 0), (0, 0.5, 0))
        body.poly([(sx * lx, boot - 0.2, zb), (sx * (lx - 0.28), boot - 0.2, zb), (sx * (lx - 0.28), boot - 0.06, zb),
                   (sx * lx, boot - 0.06, zb)], (0.75, 0.08, 0.06, 0), (0, 0.5, 0))
        # door seams and handles on the flanks
        x = sx * (hw + 0.004)
        for zz in ([zA - 0.05, (zA + zD) / 2] if p["name"] != "car_van" else [zA - 0.05]):
            body.poly([(x, floor + 0.15, zz), (x, floor + 0.15, zz + 0.02), (x, belt - 0.02, zz + 0.02),
                       (x, belt - 0.02, zz)], trim, (0, 0.5, zz))
            body.poly([(x, belt - 0.16, zz - 0.32), (x, belt - 0.16, zz - 0.18), (x, belt - 0.12, zz - 0.18),
                       (x, belt - 0.12, zz - 0.32)], CHROME, (0, 0.5, zz))
    body.poly([(-0.35, floor + 0.22, zf), (0.35, floor + 0.22, zf), (0.35, bonnet - 0.2, zf), (-0.35, bonnet - 0.2, zf)],
              trim, (0, 0.5, 0))
    for zp in (zf + 0.002, zb - 0.002):
        body.poly([(-0.22, floor + 0.14, zp), (0.22, floor + 0.14, zp), (0.22, floor + 0.25, zp),
                   (-0.22, floor + 0.25, zp)], WHITE_FIXED, (0, 0.5, 0))
    meshes = {"body": body}
    if p.get("sign"):
        s = Mesh()
        s.box((0, roof + 0.1, (zB + zC) / 2), (0.6, 0.18, 0.22), {"side": (1.0, 0.85, 0.1, 0.0),
                                                                  "+y": (0.95, 0.8, 0.1, 0.0)})
        meshes["sign"] = s
    # Far away (the LOD group's second level): the same outline from fewer
    # faces, wheels baked in, no lamps, handles or seams.
    far = Mesh()
    fzs = breaks([-L / 2, -L / 2 + cf, L / 2 - cf, L / 2, zA, zD] +
                 [az + ar * math.cos(math.pi * k / 3) for az in axles for k in range(4)], -L / 2, L / 2)
    far.add(body_loft(L, hw, [floor, belt - 0.1], belt, c, cf, fzs,
                      lambda z: arch_bottom(z, floor, axles, wr, ar), colfn, top_fn))
    far.add(cab)
    for sx in (1, -1):
        for az in axles:
            x = sx * (hw - 0.12)
            far.lathe("x", (x, wr, az), [(wr, -0.1), (wr, 0.1)], RUBBER, 8, smooth=False, caps=True)
    meshes["body_far"] = far
    # Traffic wheels are small on screen: fewer segments, no tread.
    w = Mesh()
    rings = [(wr * 0.62, -0.1), (wr - 0.03, -0.11), (wr, -0.07), (wr, 0.07), (wr - 0.03, 0.11), (wr * 0.62, 0.1)]
    w.lathe("x", (0, 0, 0), rings, PAINT, 12)
    w.add(rim(0.22, wr * 0.62, 5, 10))
    meshes["wheel"] = w
    return meshes
