#!/usr/bin/env python3
"""Draws the multi-rename library's pictures: the status images (16 x 16,
32-bit bitmaps 351-357) and the dialog icon 250 (16, 32, 48 and 64 pixels).
Run from this folder; it rewrites the .bmp and .ico files beside it."""
import struct

GREEN, GREY, RED, BLUE, WHITE = (0x2E, 0x9E, 0x3C), (0x90, 0x90, 0x90), (0xD0, 0x30, 0x30), (0x30, 0x68, 0xD0), (0xFF, 0xFF, 0xFF)


def canvas(n):
    return [[(0, 0, 0, 0)] * n for _ in range(n)]


def put(img, x, y, rgb, a=255):
    n = len(img)
    if 0 <= x < n and 0 <= y < n:
        img[y][x] = (*rgb, a)


def triangle(img, rgb, hollow=False):
    n = len(img)
    for y in range(1, n - 1):
        half = (y - 1) * (n / 2 - 1) / (n - 3)
        for x in range(n):
            inside = abs(x + 0.5 - n / 2) <= half + 0.5
            edge = abs(abs(x + 0.5 - n / 2) - half) < 1.2 or y == n - 2
            if inside and (not hollow or edge):
                put(img, x, y, rgb)


def equals(img, rgb, top):
    for x in range(5, 11):
        put(img, x, top, rgb)
        put(img, x, top + 3, rgb)


def tick(img):
    for i, (x, y) in enumerate([(3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6), (12, 5), (13, 4)]):
        for d in (0, 1):
            put(img, x, y - d, GREEN)


def dot(img, rgb, r):
    n = len(img)
    for y in range(n):
        for x in range(n):
            if (x + 0.5 - n / 2) ** 2 + (y + 0.5 - n / 2) ** 2 <= r * r:
                put(img, x, y, rgb)


def bitmap(img):
    n = len(img)
    rows = b"".join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
    header = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + header + rows


def status_images():
    pictures = {}
    img = canvas(16); tick(img); pictures[351] = img
    img = canvas(16); equals(img, GREEN, 6); equals(img, GREEN, 7); pictures[352] = img
    img = canvas(16); dot(img, GREY, 3); pictures[353] = img
    img = canvas(16); triangle(img, RED, hollow=True); pictures[354] = img
    img = canvas(16); triangle(img, RED); equals(img, WHITE, 8); pictures[355] = img
    img = canvas(16); triangle(img, BLUE); equals(img, WHITE, 8); pictures[356] = img
    img = canvas(16); triangle(img, RED)
    for y in (5, 6, 7, 8, 9, 12):
        put(img, 7, y, WHITE); put(img, 8, y, WHITE)
    pictures[357] = img
    for ident, img in pictures.items():
        with open(f"status_{ident}.bmp", "wb") as f:
            f.write(bitmap(img))


def icon_image(n):
    """Two stacked name tags, the front one with a pencil stroke."""
    img = canvas(n)
    s = n / 16
    for y in range(n):
        for x in range(n):
            back = 1 * s <= x < 12 * s and 1 * s <= y < 8 * s
            front = 4 * s <= x < 15 * s and 6 * s <= y < 14 * s
            if front:
                border = x < 4 * s + s or x >= 15 * s - s or y < 6 * s + s or y >= 14 * s - s
                put(img, x, y, BLUE if border else WHITE)
            elif back:
                border = x < 2 * s or x >= 11 * s or y < 2 * s or y >= 7 * s
                put(img, x, y, GREY if border else WHITE)
    for i in range(int(6 * s)):
        put(img, int(6 * s + i), int(12 * s - i * 0.6), RED)
        put(img, int(6 * s + i), int(11 * s - i * 0.6), RED)
    return img


def dib(img, bits):
    n = len(img)
    if bits == 32:
        pixels = b"".join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
        palette = b""
    else:  # 16 colours: a 4-bit palette of the picture's own colours
        colours = [(0, 0, 0), GREY, RED, BLUE, WHITE, GREEN]
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours) + b"\0\0\0\0" * (16 - len(colours))
        rows = []
        for row in reversed(img):
            nibbles = [colours.index(p[:3]) if p[3] else 0 for p in row]
            line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, n, 2))
            rows.append(line + b"\0" * ((4 - len(line) % 4) % 4))
        pixels = b"".join(rows)
    mask_row = (n + 31) // 32 * 4
    mask = b"".join(
        bytes(sum((0 if row[x + b][3] else 1) << (7 - b) for b in range(8)) for x in range(0, n, 8)).ljust(mask_row, b"\0")
        for row in reversed(img))
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bits, 0, len(pixels) + len(mask), 0, 0,
                         16 if bits == 4 else 0, 0)
    return header + palette + pixels + mask


def write_icon():
    images = [(16, 4), (32, 4), (16, 32), (32, 32), (48, 32), (64, 32)]
    blobs = [dib(icon_image(n), bits) for n, bits in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (n, bits), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", n, n, 16 if bits == 4 else 0, 0, 1, bits, len(blob), offset)
        offset += len(blob)
    with open("tessaly.ico", "wb") as f:
        f.write(out + b"".join(blobs))


status_images()
write_icon()
