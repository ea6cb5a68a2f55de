#!/usr/bin/env python3
"""Draws the Windows front end's icon (src/gui/windows/vestrant.ico): a blue
rounded square with a white "V", at 16, 32 and 48 pixels, 32-bit colour.
Run again after changing the drawing; the build uses the committed file."""
import math
import struct
import sys

BLUE = (2, 158, 229)
WHITE = (255, 255, 255)


def coverage(size, x, y):
    """What part of pixel (x, y) the drawing covers, and with which colour."""
    samples = 4
    blue = white = 0
    r = size * 0.22  # corner radius
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size
            py = (y + (sy + 0.5) / samples) / size
            # Rounded square over the whole icon.
            cx = min(max(px, r / size), 1 - r / size)
            cy = min(max(py, r / size), 1 - r / size)
            if math.hypot(px - cx, py - cy) > r / size:
                continue
            # The V: two strokes from the top corners to the bottom middle.
            in_v = False
            for (x0, y0, x1, y1) in ((0.24, 0.22, 0.5, 0.80), (0.76, 0.22, 0.5, 0.80)):
                dx, dy = x1 - x0, y1 - y0
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
                if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) < 0.085:
                    in_v = True
            if in_v:
                white += 1
            else:
                blue += 1
    total = samples * samples
    a = (blue + white) / total
    if blue + white == 0:
        return (0, 0, 0, 0)
    mix = white / (blue + white)
    rgb = tuple(round(b + (w - b) * mix) for b, w in zip(BLUE, WHITE))
    return rgb + (round(255 * a),)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = coverage(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)  # the alpha channel decides
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/gui/windows/vestrant.ico")
