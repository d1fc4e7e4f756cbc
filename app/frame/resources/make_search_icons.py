#!/usr/bin/env python3
"""Draws the search form's field-kind icons: eight cells of 16 and 32 pixels on magenta (the
transparent colour): pick list, text, number, date, time field, picture, yes/no, sound. Run once;
the PNG files are committed beside it."""
import math

from make_images import HERE, MAGENTA, png

INK = (0, 0, 0)
BLUE = (0, 64, 192)
RED = (200, 0, 0)
GREEN = (0, 140, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)


def segment(u, v, a, b, width):
    """Whether (u, v) lies within `width` of the segment a-b."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy) <= width


def pixel(kind, u, v):
    """The colour at u, v (0..1 across the cell, v downwards), or None for transparent."""
    if kind == 0:  # pick list: a box of three lines with a drop arrow
        if 0.08 <= u <= 0.92 and 0.1 <= v <= 0.9 and (u < 0.14 or u > 0.86 or v < 0.16 or v > 0.84):
            return INK
        if 0.62 <= v <= 0.76 and abs(u - 0.72) <= (0.76 - v) * 0.9:
            return INK
        for row in (0.3, 0.48):
            if abs(v - row) <= 0.05 and 0.22 <= u <= 0.78:
                return BLUE
        if abs(v - 0.66) <= 0.05 and 0.22 <= u <= 0.52:
            return BLUE
        return WHITE if 0.08 <= u <= 0.92 and 0.1 <= v <= 0.9 else None
    if kind == 1:  # text: a capital A with a baseline
        if segment(u, v, (0.2, 0.85), (0.5, 0.12), 0.07) or segment(u, v, (0.8, 0.85), (0.5, 0.12), 0.07):
            return INK
        if abs(v - 0.58) <= 0.05 and 0.33 <= u <= 0.67:
            return INK
        return None
    if kind == 2:  # number: a hash sign
        for x in (0.38, 0.62):
            if segment(u, v, (x + 0.06, 0.12), (x - 0.06, 0.88), 0.06):
                return BLUE
        for y in (0.37, 0.63):
            if abs(v - y) <= 0.05 and 0.15 <= u <= 0.85:
                return BLUE
        return None
    if kind == 3:  # date: a calendar sheet with a red top
        if 0.1 <= u <= 0.9 and 0.14 <= v <= 0.34:
            return RED
        if 0.1 <= u <= 0.9 and 0.14 <= v <= 0.9:
            if u < 0.16 or u > 0.84 or v > 0.84:
                return INK
            cell_u, cell_v = (u - 0.16) / 0.68 * 3, (v - 0.34) / 0.5 * 3
            if (cell_u % 1) < 0.5 and (cell_v % 1) < 0.5:
                return GREY
            return WHITE
        return None
    if kind == 4:  # time field: a clock face at ten past two
        r = math.hypot(u - 0.5, v - 0.5)
        if 0.36 <= r <= 0.44:
            return INK
        if segment(u, v, (0.5, 0.5), (0.5, 0.2), 0.05) or segment(u, v, (0.5, 0.5), (0.72, 0.6), 0.05):
            return INK
        return WHITE if r < 0.36 else None
    if kind == 5:  # picture: a framed landscape with a sun
        if 0.08 <= u <= 0.92 and 0.18 <= v <= 0.84:
            if u < 0.14 or u > 0.86 or v < 0.24 or v > 0.78:
                return INK
            if math.hypot(u - 0.68, v - 0.4) <= 0.09:
                return (230, 180, 0)
            if v >= 0.78 - (0.35 - abs(u - 0.38)) and abs(u - 0.38) <= 0.35:
                return GREEN
            return (150, 200, 255)
        return None
    if kind == 6:  # yes/no: a green tick
        if segment(u, v, (0.15, 0.52), (0.4, 0.8), 0.08) or segment(u, v, (0.4, 0.8), (0.86, 0.2), 0.08):
            return GREEN
        return None
    if kind == 7:  # sound: a loudspeaker with two waves
        if 0.12 <= u <= 0.3 and 0.38 <= v <= 0.62:
            return INK
        if 0.3 <= u <= 0.5 and abs(v - 0.5) <= 0.12 + (u - 0.3) * 1.3:
            return INK
        r = math.hypot(u - 0.5, v - 0.5)
        if u > 0.55 and abs(v - 0.5) < (u - 0.5) * 1.2 and (abs(r - 0.2) <= 0.04 or abs(r - 0.34) <= 0.04):
            return BLUE
        return None
    return None


def strip(cell):
    rows = []
    for y in range(cell):
        row = []
        for kind in range(8):
            for x in range(cell):
                colour = pixel(kind, (x + 0.5) / cell, (y + 0.5) / cell)
                row.append(colour if colour is not None else MAGENTA)
        rows.append(row)
    return rows


if __name__ == "__main__":
    png(HERE / "search16.png", 16 * 8, 16, strip(16))
    png(HERE / "search32.png", 32 * 8, 32, strip(32))
