"""The city's surface textures, drawn pixel by pixel (64 x 64, tiling):
façades (one window bay a tile), shop fronts, asphalt, paving, grass and the
zebra crossing's stripes. Deterministic: the noise is a hash of x and y."""


def noise(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 255.0


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def office(x, y):
    # A bay: light mullions round a tall pane that darkens towards its top.
    frame = (226, 224, 218)
    if x < 5 or x > 58 or y < 6 or y > 52:
        return shade(frame, 0.95 + 0.05 * noise(x, y, 1))
    if 30 <= x <= 33:
        return shade(frame, 0.85)
    glass = (58, 82, 108)
    k = 0.75 + 0.45 * (y - 6) / 46 + (0.15 if (x + y) % 23 < 3 else 0)
    return shade(glass, k)


def flats(x, y):
    # Rendered wall, a window with a sill and a lit or curtained pane.
    wall = shade((236, 230, 218), 0.92 + 0.08 * noise(x, y, 2))
    if 14 <= x <= 49 and 14 <= y <= 46:
        if x in (14, 49) or y in (14, 46) or x == 31:
            return (250, 250, 246)
        return (92, 110, 128) if y > 26 else (150, 120, 96)
    if 12 <= x <= 51 and 47 <= y <= 50:
        return (200, 196, 190)
    return wall


def brick(x, y):
    # Brick courses with a sash window in the middle of the tile.
    if 18 <= x <= 45 and 12 <= y <= 48:
        if x in (18, 45) or y in (12, 48) or y == 30:
            return (238, 236, 228)
        return (70, 88, 104)
    row = y // 5
    off = 6 if row % 2 else 0
    if y % 5 == 0 or (x + off) % 12 == 0:
        return (190, 182, 170)
    return shade((162, 78, 58), 0.85 + 0.3 * noise(x // 3, row, 3))


def shop(x, y):
    # A shop front: an awning band, then a wide window and a door.
    if y < 10:
        return (184, 52, 44) if (x // 8) % 2 == 0 else (240, 236, 226)
    if y < 14:
        return (60, 60, 64)
    if 44 <= x <= 56 and y >= 20:
        return (64, 48, 36) if x in (44, 56) or y == 20 else (92, 72, 54)
    if 4 <= x <= 40 and 18 <= y <= 58:
        if x in (4, 40) or y in (18, 58):
            return (40, 40, 44)
        return shade((120, 150, 170), 0.8 + 0.3 * (y - 18) / 40)
    return (214, 208, 196)


def asphalt(x, y):
    return shade((92, 94, 98), 0.78 + 0.32 * noise(x, y, 4))


def paving(x, y):
    if x % 16 == 0 or y % 16 == 0:
        return (150, 150, 146)
    return shade((200, 198, 192), 0.9 + 0.12 * noise(x // 2, y // 2, 5))


def grass(x, y):
    n = noise(x, y, 6) * 0.6 + noise(x // 4, y // 4, 7) * 0.4
    return shade((86, 134, 70), 0.75 + 0.45 * n)


def zebra(x, y):
    # Stripes across the tile (the crossing's length runs along u).
    if (x // 8) % 2 == 0:
        return shade((236, 236, 230), 0.95 + 0.05 * noise(x, y, 8))
    return asphalt(x, y)


def zebra_v(x, y):
    return zebra(y, x)


TEXTURES = {"facade_office": office, "facade_flats": flats, "facade_brick": brick, "shopfront": shop,
            "asphalt": asphalt, "paving": paving, "grass": grass, "zebra": zebra,
            "zebra_v": zebra_v}
