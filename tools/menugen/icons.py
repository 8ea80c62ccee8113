"""Pictures of the menu's rate-us stars and the promoted games' tiles, drawn
from a few shapes (RGBA PNG, 2x2 samples a pixel for smooth edges)."""
import math
import struct
import zlib


def png_bytes(w, h, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def hexc(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def render(size, shapes):
    """shapes: list of (inside(u, v) -> bool, (r, g, b)) in 0..1 picture units,
    later ones drawn over earlier ones."""
    offs = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]

    def pixel(x, y):
        acc = [0, 0, 0, 0]
        for ox, oy in offs:
            u, v = (x + ox) / size, (y + oy) / size
            col = None
            for inside, c in shapes:
                if inside(u, v):
                    col = c
            if col:
                acc[0] += col[0]; acc[1] += col[1]; acc[2] += col[2]; acc[3] += 255
        a = acc[3] // 4
        if a == 0:
            return (0, 0, 0, 0)
        n = acc[3] // 255
        return (acc[0] // n, acc[1] // n, acc[2] // n, a)
    return png_bytes(size, size, pixel)


def rrect(x0, y0, x1, y1, r):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        cx = min(max(u, x0 + r), x1 - r)
        cy = min(max(v, y0 + r), y1 - r)
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def poly(points):
    def inside(u, v):
        c = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def star_points(cx, cy, outer, inner):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(fill, edge):
    return render(96, [(poly(star_points(0.5, 0.53, 0.48, 0.2)), hexc(edge)),
                       (poly(star_points(0.5, 0.53, 0.40, 0.16)), hexc(fill))])


def wheels(y, xs, r=0.075):
    return [s for x in xs for s in ((circle(x, y, r), hexc("#1b1b1b")), (circle(x, y, r * 0.45), hexc("#b8b8b8")))]


def taxi():
    return render(192, [
        (rrect(0, 0, 1, 1, 0.16), hexc("#f5a623")),
        (lambda u, v: v > 0.72, hexc("#3a3f4a")),
        (lambda u, v: v > 0.81 and v < 0.84 and (u * 10) % 2 < 1, hexc("#f4f4f4")),
        (rrect(0.1, 0.47, 0.9, 0.72, 0.05), hexc("#ffd21f")),
        (poly([(0.26, 0.48), (0.34, 0.3), (0.66, 0.3), (0.76, 0.48)]), hexc("#ffd21f")),
        (poly([(0.31, 0.47), (0.37, 0.34), (0.49, 0.34), (0.49, 0.47)]), hexc("#9fd8f0")),
        (poly([(0.52, 0.47), (0.52, 0.34), (0.63, 0.34), (0.7, 0.47)]), hexc("#9fd8f0")),
        (rrect(0.42, 0.22, 0.58, 0.29, 0.02), hexc("#1b1b1b")),
        (lambda u, v: 0.57 < v < 0.61 and 0.12 < u < 0.88 and int(u * 20) % 2 == 0, hexc("#1b1b1b")),
    ] + wheels(0.72, (0.28, 0.72)))


def truck():
    return render(192, [
        (rrect(0, 0, 1, 1, 0.16), hexc("#2a6fd0")),
        (lambda u, v: v > 0.74, hexc("#34404f")),
        (rrect(0.06, 0.3, 0.64, 0.7, 0.03), hexc("#eeeeee")),
        (lambda u, v: 0.06 < u < 0.64 and 0.46 < v < 0.54, hexc("#d8342c")),
        (rrect(0.66, 0.4, 0.94, 0.7, 0.05), hexc("#d8342c")),
        (rrect(0.72, 0.44, 0.9, 0.56, 0.02), hexc("#9fd8f0")),
    ] + wheels(0.72, (0.2, 0.42, 0.8)))


def train():
    return render(192, [
        (rrect(0, 0, 1, 1, 0.16), hexc("#2f9e57")),
        (lambda u, v: v > 0.8, hexc("#5b4636")),
        (lambda u, v: 0.83 < v < 0.86, hexc("#c8c8c8")),
        (rrect(0.08, 0.28, 0.92, 0.78, 0.14), hexc("#f4f4f4")),
        (lambda u, v: 0.08 < u < 0.92 and 0.62 < v < 0.68, hexc("#e03c3c")),
        (rrect(0.18, 0.36, 0.42, 0.54, 0.04), hexc("#274a78")),
        (rrect(0.58, 0.36, 0.82, 0.54, 0.04), hexc("#274a78")),
        (circle(0.3, 0.72, 0.04), hexc("#ffe27a")),
        (circle(0.7, 0.72, 0.04), hexc("#ffe27a")),
    ])


PICTURES = {
    "star_on": lambda: star("#ffcc33", "#8a5a00"),
    "star_off": lambda: star("#3a4660", "#8aa0c8"),
    "promo_taxi": taxi,
    "promo_truck": truck,
    "promo_train": train,
}
