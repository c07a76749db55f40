#!/usr/bin/env python3
"""Draws the wizard's banner picture: resources/files/banner.bmp.

87 x 171 pixels, 256 colours (an 8-bit palettised BMP, bottom-up rows), the
size the frame's banner control has in dialog units at the dialog font's base
units. A warm wood-grain gradient with two boards held by a dovetail joint.
Only the standard library is used and nothing is random, so running it again
gives the same bytes:

    python3 resources/tools/make_banner.py [OUTPUT]
"""

import math
import pathlib
import struct
import sys

WIDTH = 87
HEIGHT = 171

# The palette is made of ramps; a pixel is a ramp's first index plus its
# shade along the ramp.
BACKGROUND = (0, 128)  # first index, length
LIGHT_BOARD = (128, 48)
DARK_BOARD = (176, 48)
OUTLINE = 224
HIGHLIGHT = 225


def ramp(start, end, length):
    """length colours from start to end (RGB triples)."""
    return [tuple(round(s + (e - s) * i / (length - 1)) for s, e in zip(start, end)) for i in range(length)]


def palette():
    colours = []
    colours += ramp((246, 234, 208), (92, 58, 34), BACKGROUND[1])  # maple to walnut
    colours += ramp((250, 226, 176), (196, 146, 86), LIGHT_BOARD[1])  # the tail board
    colours += ramp((150, 96, 52), (70, 40, 20), DARK_BOARD[1])  # the pin board
    colours.append((48, 28, 14))  # outline
    colours.append((255, 248, 230))  # highlight
    while len(colours) < 256:
        colours.append((0, 0, 0))
    return colours


def grain(x, y, frequency):
    """Wavy lines along the board, between 0 and 1."""
    return 0.5 + 0.5 * math.sin(frequency * y + 1.8 * math.sin(x * 0.21 + y * 0.013))


def shade(first_and_length, t):
    first, length = first_and_length
    t = min(max(t, 0.0), 1.0)
    return first + round(t * (length - 1))


# The joint: the tail board above JOINT_Y, the pin board below it; the tail
# widens downward into the pin board.
JOINT_Y = 112
TAIL_DEPTH = 22
TAIL_TOP_HALF = 9
TAIL_BOTTOM_HALF = 17
CENTRE = WIDTH // 2
BOARD_TOP = 86
BOARD_BOTTOM = 150
BOARD_LEFT = 12
BOARD_RIGHT = WIDTH - 13


def tail_half_width(y):
    """Half the width of the tail at row y (inside the pin board)."""
    return TAIL_TOP_HALF + (TAIL_BOTTOM_HALF - TAIL_TOP_HALF) * (y - JOINT_Y) / TAIL_DEPTH


def in_tail(x, y):
    return JOINT_Y <= y < JOINT_Y + TAIL_DEPTH and abs(x - CENTRE) <= tail_half_width(y)


def region(x, y):
    """'light', 'dark' or None (background)."""
    if not (BOARD_LEFT <= x <= BOARD_RIGHT and BOARD_TOP <= y <= BOARD_BOTTOM):
        return None
    if y < JOINT_Y or in_tail(x, y):
        return "light"
    return "dark"


def pixel(x, y):
    here = region(x, y)
    if here is not None:
        # An outline where the region changes.
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if region(x + dx, y + dy) != here:
                return OUTLINE
        if here == "light":
            if y == BOARD_TOP + 1 or x == BOARD_LEFT + 1:
                return HIGHLIGHT  # light falls on the board's upper left
            return shade(LIGHT_BOARD, 0.15 + 0.5 * grain(x, y, 0.9) * (y - BOARD_TOP) / (BOARD_BOTTOM - BOARD_TOP + 1))
        return shade(DARK_BOARD, 0.2 + 0.6 * grain(y, x, 0.7))
    # The background: light at the top, dark at the bottom, with a faint grain.
    t = y / (HEIGHT - 1)
    return shade(BACKGROUND, 0.92 * t + 0.08 * grain(x, y, 0.35))


def bmp_bytes():
    stride = (WIDTH + 3) // 4 * 4
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytes(pixel(x, y) for x in range(WIDTH))
        rows.append(row + bytes(stride - WIDTH))
    pixels = b"".join(rows)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette())
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    offset = 14 + len(info) + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + colour_table + pixels


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "files" / "banner.bmp"
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.write_bytes(bmp_bytes())


if __name__ == "__main__":
    main()
