"""Small mesh builder for the model generator: flat-shaded polygons, boxes,
lathes and lofts with one colour per face, and a glTF 2.0 writer.

Coordinates are the game's: x right, y up, z forward (left-handed). glTF is
right-handed, so the writer mirrors x on the way out and the game's loader
mirrors it back; other glTF viewers therefore show the models the right way
round.

Vertex colours (COLOR_0) carry the paint mask in alpha: 1 where the object's
material colour tints the surface (body paint, tyres), 0 where the surface
keeps its own colour (glass, rubber trim, chrome, lamps)."""
import base64
import json
import math
import struct


def hexcol(s, paint=0.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0, paint)


PAINT = (1.0, 1.0, 1.0, 1.0)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    l = math.sqrt(dot(a, a))
    return (a[0] / l, a[1] / l, a[2] / l) if l > 1e-12 else (0.0, 1.0, 0.0)


class Mesh:
    def __init__(self):
        self.P, self.N, self.C, self.I, self.T = [], [], [], [], []

    def poly(self, pts, col, hint=None):
        """A planar convex polygon, flat shaded. With a hint point inside the
        solid the normal is turned to face away from it."""
        n = (0.0, 0.0, 0.0)
        for i in range(len(pts)):  # Newell's normal survives collinear points
            a, b = pts[i], pts[(i + 1) % len(pts)]
            n = (n[0] + (a[1] - b[1]) * (a[2] + b[2]), n[1] + (a[2] - b[2]) * (a[0] + b[0]),
                 n[2] + (a[0] - b[0]) * (a[1] + b[1]))
        if dot(n, n) < 1e-14:
            return  # degenerate (a clipped sliver)
        n = norm(n)
        if hint is not None:
            c = tuple(sum(p[k] for p in pts) / len(pts) for k in range(3))
            if dot(n, sub(c, hint)) < 0:
                n = (-n[0], -n[1], -n[2])
                pts = list(reversed(pts))
        base = len(self.P)
        for p in pts:
            self.P.append(tuple(p))
            self.N.append(n)
            self.C.append(col)
            self.T.append(boxuv(p, n))
        for i in range(1, len(pts) - 1):
            self.I += [base, base + i, base + i + 1]

    def box(self, c, s, col, hint=None):
        x0, x1 = c[0] - s[0] / 2, c[0] + s[0] / 2
        y0, y1 = c[1] - s[1] / 2, c[1] + s[1] / 2
        z0, z1 = c[2] - s[2] / 2, c[2] + s[2] / 2
        h = tuple(c)
        cols = col if isinstance(col, dict) else {}
        d = col if not isinstance(col, dict) else cols.get("side")
        faces = {
            "+x": [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            "-x": [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
            "+y": [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
            "-y": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            "+z": [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
            "-z": [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
        }
        for k, f in faces.items():
            self.poly(f, cols.get(k, d), h)

    def lathe(self, axis, centre, rings, col, seg=18, smooth=True, caps=False):
        """Surface of revolution: rings are (radius, offset along the axis).
        axis is "x" or "y"; smooth shading across the segments."""
        cx, cy, cz = centre

        def at(r, t, a):
            u, v = r * math.cos(a), r * math.sin(a)
            return (cx + t, cy + u, cz + v) if axis == "x" else (cx + u, cy + t, cz + v)

        for i in range(len(rings) - 1):
            (r0, t0), (r1, t1) = rings[i], rings[i + 1]
            for s in range(seg):
                a0, a1 = 2 * math.pi * s / seg, 2 * math.pi * (s + 1) / seg
                q = [at(r0, t0, a0), at(r1, t1, a0), at(r1, t1, a1), at(r0, t0, a1)]
                if not smooth:
                    mid = at(0, (t0 + t1) / 2, 0)
                    self.poly(q, col, mid)
                    continue
                # Smooth: normals from the profile slope, per corner angle.
                dr, dt = r1 - r0, t1 - t0
                base = len(self.P)
                for (r, t, a) in ((r0, t0, a0), (r1, t1, a0), (r1, t1, a1), (r0, t0, a1)):
                    nu, nt = dt, -dr
                    l = math.hypot(nu, nt) or 1.0
                    nu, nt = nu / l, nt / l
                    if axis == "x":
                        n = (nt, nu * math.cos(a), nu * math.sin(a))
                    else:
                        n = (nu * math.cos(a), nt, nu * math.sin(a))
                    self.P.append(at(r, t, a))
                    self.N.append(n)
                    self.C.append(col)
                    self.T.append((a / (2 * math.pi) * 4, t * 2))
                self.I += [base, base + 1, base + 2, base, base + 2, base + 3]
        if caps:
            for (r, t), sign in ((rings[0], -1), (rings[-1], 1)):
                pts = [at(r, t, 2 * math.pi * s / seg) for s in range(seg)]
                self.poly(pts, col, at(0, t - sign * 1.0, 0))

    def sphere(self, c, radii, col, seg=12, rings=8):
        rx, ry, rz = radii
        for i in range(rings):
            p0, p1 = math.pi * i / rings - math.pi / 2, math.pi * (i + 1) / rings - math.pi / 2
            for s in range(seg):
                a0, a1 = 2 * math.pi * s / seg, 2 * math.pi * (s + 1) / seg
                base = len(self.P)
                for (p, a) in ((p0, a0), (p1, a0), (p1, a1), (p0, a1)):
                    u = (math.cos(p) * math.cos(a), math.sin(p), math.cos(p) * math.sin(a))
                    self.P.append((c[0] + rx * u[0], c[1] + ry * u[1], c[2] + rz * u[2]))
                    self.N.append(norm((u[0] / rx, u[1] / ry, u[2] / rz)))
                    self.C.append(col)
                    self.T.append((a / math.pi * 2, p / math.pi * 2))
                self.I += [base, base + 1, base + 2, base, base + 2, base + 3]

    def loft(self, rings, colfn, hint, caps=True):
        """Rings are lists of points of equal length (a cross-section at a
        position along the solid); quads join ring k to k+1 edge by edge, the
        end rings are capped. colfn(kind, centre, normal) gives each face's
        colour; kind is "side" or "cap"."""
        m = len(rings[0])
        for k in range(len(rings) - 1):
            a, b = rings[k], rings[k + 1]
            for i in range(m):
                j = (i + 1) % m
                q = [a[i], a[j], b[j], b[i]]
                c = tuple(sum(p[t] for p in q) / 4 for t in range(3))
                self._face(q, colfn("side", c, q), hint)
        if caps:
            for ring in (rings[0], rings[-1]):
                self._cap(ring, colfn, hint)

    def _face(self, q, col, hint):
        if col is None:
            return  # an opening (window, doorway)
        # Split quads whose corners meet (clipped to a triangle) cleanly.
        pts = []
        for p in q:
            if not pts or dot(sub(p, pts[-1]), sub(p, pts[-1])) > 1e-12:
                pts.append(p)
        if len(pts) > 2 and dot(sub(pts[0], pts[-1]), sub(pts[0], pts[-1])) < 1e-12:
            pts.pop()
        if len(pts) >= 3:
            self.poly(pts, col, hint)

    def _cap(self, ring, colfn, hint):
        """Caps a ring made of a left and right column of points (the ring
        runs up one side and down the other): bands between matching heights
        so each band can take its own colour."""
        m = len(ring)
        half = m // 2
        for i in range(half - 1):
            l0, l1 = ring[m - 1 - i], ring[m - 2 - i]
            r0, r1 = ring[i], ring[i + 1]
            q = [l0, r0, r1, l1]
            c = tuple(sum(p[t] for p in q) / 4 for t in range(3))
            self._face(q, colfn("cap", c, q), hint)

    def shell(self, depth, col):
        """An inner skin: every face copied `depth` inwards, facing in, in
        one colour (the inside seen through the openings)."""
        n0 = len(self.P)
        P, N = list(self.P), list(self.N)
        for t in range(0, len(self.I), 3):
            a, b, c = self.I[t], self.I[t + 1], self.I[t + 2]
            if a >= n0 or b >= n0 or c >= n0:
                continue
            base = len(self.P)
            for i in (a, c, b):
                n = N[i]
                p = P[i]
                self.P.append((p[0] - n[0] * depth, p[1] - n[1] * depth, p[2] - n[2] * depth))
                self.N.append((-n[0], -n[1], -n[2]))
                self.C.append(col)
                self.T.append(self.T[i])
            self.I += [base, base + 1, base + 2]

    def add(self, other, offset=(0, 0, 0)):
        base = len(self.P)
        self.P += [(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]) for p in other.P]
        self.N += other.N
        self.C += other.C
        self.T += other.T
        self.I += [i + base for i in other.I]

    def bounds(self):
        lo = [min(p[k] for p in self.P) for k in range(3)]
        hi = [max(p[k] for p in self.P) for k in range(3)]
        return lo, hi

    def triangles(self):
        return len(self.I) // 3


def boxuv(p, n):
    """Texture coordinates by projection along the face's main axis, two
    repeats a metre (cloth and façade textures tile)."""
    ax = max(range(3), key=lambda k: abs(n[k]))
    u, v = [(2, 1), (0, 2), (0, 1)][ax]
    return (p[u] * 2.0, p[v] * 2.0)


def q4(v):
    return round(v, 4) + 0.0  # + 0.0 turns -0.0 into 0.0


def gltf(meshes, generator="citybus modelgen"):
    """The glTF 2.0 text of named meshes, one node each, in one embedded
    buffer. Positions and normals are mirrored in x (see the module note)."""
    blob = bytearray()
    views, accessors, gmeshes, nodes = [], [], [], []

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for name, m in meshes:
        if not m.P:
            raise SystemExit(f"mesh {name} is empty")
        pos = [(-q4(p[0]), q4(p[1]), q4(p[2])) for p in m.P]
        nor = [(-q4(n[0]), q4(n[1]), q4(n[2])) for n in m.N]
        col = [tuple(q4(c) for c in cc) for cc in m.C]
        uv = [(q4(t[0]), q4(t[1])) for t in m.T]
        # Mirroring flips the winding: swap two corners of every triangle.
        idx = []
        for t in range(0, len(m.I), 3):
            idx += [m.I[t], m.I[t + 2], m.I[t + 1]]
        acc = {}
        for key, rows, typ in (("POSITION", pos, "VEC3"), ("NORMAL", nor, "VEC3"), ("COLOR_0", col, "VEC4"),
                               ("TEXCOORD_0", uv, "VEC2")):
            data = b"".join(struct.pack("<%df" % len(r), *r) for r in rows)
            a = {"bufferView": view(data, 34962), "componentType": 5126, "count": len(rows), "type": typ}
            if key == "POSITION":
                a["min"] = [min(r[k] for r in rows) for k in range(3)]
                a["max"] = [max(r[k] for r in rows) for k in range(3)]
            accessors.append(a)
            acc[key] = len(accessors) - 1
        accessors.append({"bufferView": view(struct.pack("<%dI" % len(idx), *idx), 34963),
                          "componentType": 5125, "count": len(idx), "type": "SCALAR"})
        gmeshes.append({"name": name, "primitives": [{"attributes": acc, "indices": len(accessors) - 1}]})
        nodes.append({"name": name, "mesh": len(gmeshes) - 1})
    doc = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": gmeshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode()}],
    }
    return json.dumps(doc, indent=1) + "\n"
