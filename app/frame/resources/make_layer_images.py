#!/usr/bin/env python3
"""Draws the pictures of the layer forms in 16- and 32-pixel cells, white transparent: the colour,
line-style and fill strips of the layer property pages, the check boxes and the image-layer mark of
the layers list. Run once; the PNG files are committed in layers/ beside it."""
from pathlib import Path

from make_images import png

HERE = Path(__file__).resolve().parent / "layers"
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FRAME = (64, 64, 64)

# The layer colour table, in colour-index order (the program's own table).
COLOURS = [(0, 0, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 128, 0), (0, 0, 128), (255, 0, 0),
           (255, 255, 0), (0, 128, 128), (0, 255, 255), (128, 0, 128), (128, 128, 0), (0, 255, 0), (128, 0, 0),
           (255, 0, 255)]
# The fill patterns, eight rows of eight bits, a 0 bit painted.
FILLS = [[0x00] * 8, [0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF], [0xDD] * 8,
         [0xDD, 0xDD, 0x00, 0xDD, 0xDD, 0xDD, 0x00, 0xDD], [0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F],
         [0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE], [0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E], [0xFF] * 8]


def blank(size):
    return [[WHITE] * size for _ in range(size)]


def frame(cell, size, inset, colour=FRAME):
    for i in range(inset, size - inset):
        cell[inset][i] = cell[size - 1 - inset][i] = colour
        cell[i][inset] = cell[i][size - 1 - inset] = colour


def colour_cell(size, rgb):
    cell = blank(size)
    inset = size // 8
    for y in range(inset, size - inset):
        for x in range(inset, size - inset):
            # Pure white would be the transparent key: keep light swatches just off it.
            cell[y][x] = rgb if rgb != WHITE else (254, 254, 254)
    frame(cell, size, inset)
    return cell


def style_cell(size, style):
    cell = blank(size)
    scale = size // 16
    width = (1, 2, 3, 1)[style] * scale
    top = size // 2 - width // 2
    for x in range(size // 8, size - size // 8):
        if style == 3 and (x // (3 * scale)) % 2 == 1:
            continue
        for y in range(top, top + width):
            cell[y][x] = BLACK
    return cell


def fill_cell(size, rows):
    cell = blank(size)
    scale = size // 16
    inset = size // 8
    for y in range(inset, size - inset):
        for x in range(inset, size - inset):
            bit = (rows[(y // scale) % 8] >> (7 - (x // scale) % 8)) & 1
            if bit == 0:
                cell[y][x] = BLACK
    frame(cell, size, inset)
    return cell


def check_cell(size, ticked):
    cell = blank(size)
    inset = size // 8
    for y in range(inset, size - inset):
        for x in range(inset, size - inset):
            cell[y][x] = (250, 250, 250)
    frame(cell, size, inset, BLACK)
    if ticked:
        scale = size / 16
        points = [(4, 8), (6, 10), (7, 11), (11, 5), (12, 4)]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = int(max(abs(x1 - x0), abs(y1 - y0)) * scale * 2) + 1
            for s in range(steps + 1):
                x = (x0 + (x1 - x0) * s / steps) * scale
                y = (y0 + (y1 - y0) * s / steps) * scale
                for dx in range(int(scale * 1.5) + 1):
                    for dy in range(int(scale * 1.5) + 1):
                        cell[min(size - 1, int(y) + dy)][min(size - 1, int(x) + dx)] = BLACK
    return cell


def raster_cell(size):
    """A framed picture: sky, a hill and a sun."""
    cell = blank(size)
    inset = size // 8
    for y in range(inset, size - inset):
        for x in range(inset, size - inset):
            u, v = (x - inset) / (size - 2 * inset), (y - inset) / (size - 2 * inset)
            hill = 0.65 - 0.25 * (1 - (2 * u - 1.2) ** 2)
            if v > hill:
                cell[y][x] = (40, 140, 40)
            elif (u - 0.25) ** 2 + (v - 0.3) ** 2 < 0.02:
                cell[y][x] = (250, 200, 0)
            else:
                cell[y][x] = (150, 200, 250)
    frame(cell, size, inset, BLACK)
    return cell


def strip(cells):
    size = len(cells[0])
    return [sum((cell[y] for cell in cells), []) for y in range(size)]


def write(name, cells):
    size = len(cells[0])
    png(HERE / name, size * len(cells), size, strip(cells))


if __name__ == "__main__":
    HERE.mkdir(exist_ok=True)
    for size in (16, 32):
        write(f"colors{size}.png", [colour_cell(size, c) for c in COLOURS])
        write(f"styles{size}.png", [style_cell(size, s) for s in range(4)])
        write(f"fills{size}.png", [fill_cell(size, f) for f in FILLS])
        write(f"raster{size}.png", [raster_cell(size)])
        write(f"unchecked{size}.png", [check_cell(size, False)])
        write(f"checked{size}.png", [check_cell(size, True)])
