#!/usr/bin/env python3
"""Draws the game's icon with tools/icon in every form it makes and reads each
back as its users do: PNGs that decode, at their size, transparent beyond
the rounded square or (maskable) filling it, in the game's colours as
`icon colours` states them, whose white on green the page's text can take;
an ICO whose every image is the PNG of its size; an SVG of the same colours;
the same bytes each time; a usage error for what it does not take.

  check_icon.py ICON_TOOL
"""

import re
import shlex
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib
from pathlib import Path

ICO_SIZES = (16, 24, 32, 48, 64, 256)


def fail(message):
    print(f'FAIL: {message}')
    print('repro: python3 ' + ' '.join(shlex.quote(a) for a in sys.argv))
    sys.exit(1)


def draw(tool, work, kind, size=None, maskable=False):
    """What `icon KIND [SIZE] OUT [--maskable]` writes."""
    out = Path(work, 'drawn')
    command = ([sys.executable, tool, kind] + ([str(size)] if size else []) + [str(out)] +
               (['--maskable'] if maskable else []))
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        fail(f'{" ".join(command)} failed: {result.stderr.decode()}')
    return out.read_bytes()


def colours(tool):
    """The palette `icon colours` prints, NAME #RRGGBB a line, as RGB tuples
    by name."""
    result = subprocess.run([sys.executable, tool, 'colours'], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f'icon colours failed: {result.stderr}')
    palette = {}
    for line in result.stdout.splitlines():
        name, _, value = line.partition(' ')
        if not re.fullmatch(r'[a-z]+ #[0-9a-f]{6}', line) or name in palette:
            fail(f'icon colours prints {line!r}, not one NAME #rrggbb of its own')
        palette[name] = tuple(bytes.fromhex(value[1:]))
    if set(palette) != {'green', 'white', 'dark'}:
        fail(f'icon colours names {sorted(palette)}, not green, white and dark')
    return palette


def hex_colour(colour):
    return '#%02x%02x%02x' % colour


def contrast(one, other):
    """WCAG's contrast ratio of two sRGB colours."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4
                  for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(one), luminance(other)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def decode_png(data, what):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA PNG whose rows
    are all unfiltered, as tools/icon writes them; every chunk's CRC
    checked."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        fail(f'{what} is no PNG')
    offset, chunks = 8, {}
    while offset < len(data):
        length, kind = struct.unpack_from('>I4s', data, offset)
        body = data[offset + 4:offset + 8 + length]
        (crc,) = struct.unpack_from('>I', data, offset + 8 + length)
        if zlib.crc32(body) != crc:
            fail(f'{what}: the {kind!r} chunk fails its CRC')
        chunks[kind] = chunks.get(kind, b'') + body[4:]
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'])
    if (depth, colour, interlace) != (8, 6, 0):
        fail(f'{what} is not 8-bit RGBA without interlacing')
    raw = zlib.decompress(chunks[b'IDAT'])
    stride = 1 + 4 * width
    if len(raw) != stride * height or b'IEND' not in chunks:
        fail(f'{what}: its image data is not {height} rows of {width} pixels')
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            fail(f'{what}: row {y} has filter {row[0]}')
        rows.append([tuple(row[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def at(rows, u, v):
    """The pixel at (u, v) of a square of side 1."""
    size = len(rows)
    return rows[min(size - 1, int(v * size))][min(size - 1, int(u * size))]


def check_png(data, size, maskable, palette, what):
    green, white, dark = palette['green'], palette['white'], palette['dark']
    width, height, rows = decode_png(data, what)
    if (width, height) != (size, size):
        fail(f'{what} is {width} x {height}')
    corner = at(rows, 0, 0)
    if maskable and corner != green + (255,):
        fail(f'{what}: a maskable icon fills its corner with green, not {corner}')
    if not maskable and corner[3] != 0:
        fail(f'{what}: the corner beyond the rounded square is not transparent: {corner}')
    # Below the flag, the square's own green; in the flag's top row, a dark
    # check and a white one: each probe a pixel wholly inside, at 16 px too.
    for (u, v), colour in (((0.5, 0.85), green), ((0.47, 0.28), dark), ((0.59, 0.28), white)):
        if at(rows, u, v) != colour + (255,):
            fail(f'{what}: the pixel at ({u}, {v}) is {at(rows, u, v)}, not {colour}')


def main(tool):
    palette = colours(tool)
    # The page's text is the white on the green: WCAG AA's 4.5:1 at least.
    ratio = contrast(palette['white'], palette['green'])
    if ratio < 4.5:
        fail(f'white on green is {ratio:.2f}:1, less than the 4.5:1 of WCAG AA')
    with tempfile.TemporaryDirectory() as work:
        # PNGs: a menu's smallest, a middle size, the largest; and maskable.
        for size, maskable in ((16, False), (48, False), (256, False), (192, True)):
            what = f'icon png {size}' + (' --maskable' if maskable else '')
            data = draw(tool, work, 'png', size, maskable)
            check_png(data, size, maskable, palette, what)
            if draw(tool, work, 'png', size, maskable) != data:
                fail(f'{what} draws other bytes the second time')

        ico = draw(tool, work, 'ico')
        reserved, kind, count = struct.unpack_from('<HHH', ico)
        if (reserved, kind, count) != (0, 1, len(ICO_SIZES)):
            fail(f'the ICO header is {(reserved, kind, count)}, not an icon of {len(ICO_SIZES)} images')
        for index, size in enumerate(ICO_SIZES):
            width, height, _, _, planes, bits, length, offset = struct.unpack_from(
                '<BBBBHHII', ico, 6 + 16 * index)
            if (width or 256, height or 256, planes, bits) != (size, size, 1, 32):
                fail(f'ICO entry {index} is {width} x {height}, {planes} plane, {bits} bits')
            if ico[offset:offset + length] != draw(tool, work, 'png', size):
                fail(f'the ICO image of {size} px is not icon png {size}')

        svg = ElementTree.fromstring(draw(tool, work, 'svg'))
        if svg.tag != '{http://www.w3.org/2000/svg}svg' or svg.get('viewBox') != '0 0 1 1':
            fail(f'the SVG root is {svg.tag} with viewBox {svg.get("viewBox")}')
        fills = [rect.get('fill') for rect in svg]
        if fills[0] != hex_colour(palette['green']) or hex_colour(palette['white']) not in fills:
            fail(f'the SVG is not green with a white flag: {fills}')

        for wrong in (['png'], ['png', 'big', 'x.png'], ['png', '16', 'x.png', '--round'],
                      ['svg'], ['jpeg', 'x.jpg'], ['colours', 'x']):
            result = subprocess.run([sys.executable, tool, *wrong], capture_output=True,
                                    cwd=work)
            if result.returncode == 0 or b'usage:' not in result.stderr:
                fail(f'icon {" ".join(wrong)} is not refused with its usage')
    print('the icon draws as PNG, maskable PNG, ICO and SVG, the same each time')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(str(Path(sys.argv[1]).resolve()))
