#!/usr/bin/env python3
"""The game's icon as its readers see it. The colours of art/colours are
the game's three, and the page's text, white on green, meets WCAG AA; a
hicolor tree, the desktop's, holds a PNG of each SIZE that decodes at its
size in those colours, transparent beyond its rounded square, and a
scalable SVG that renders, as librsvg renders it for a menu, to each of
those PNGs pixel for pixel.

  check_icon.py COLOURS HICOLOR_DIR SIZE...

The .exe's icon (check_windows_resources.py) and the page's (web/
check_colours.py) are looked at with the same reading of the colours and
the same probes of an image.
"""

import io
import re
import shlex
import subprocess
import sys
from pathlib import Path

from PIL import Image

NAMES = ('green', 'white', 'dark')


def contrast(one, other):
    """WCAG's contrast ratio of two sRGB colours."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4
                  for c in colour]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(one), luminance(other)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def read_colours(path):
    """The colours of art/colours as {NAME: (r, g, b)}, and what is wrong
    with them: a line that is not NAME #rrggbb, a name twice, a name
    missing or unknown, white on green below WCAG AA's 4.5:1."""
    palette, faults = {}, []
    for line in Path(path).read_text(encoding='ascii').splitlines():
        if line.startswith('#'):
            continue
        match = re.fullmatch(r'([a-z]+) #([0-9a-f]{6})', line)
        if not match or match[1] in palette:
            faults.append(f'{path}: {line!r} is not one NAME #rrggbb of its own')
            continue
        palette[match[1]] = tuple(bytes.fromhex(match[2]))
    if sorted(palette) != sorted(NAMES):
        faults.append(f'{path} names {sorted(palette)}, not {", ".join(NAMES)}')
    elif contrast(palette['white'], palette['green']) < 4.5:
        ratio = contrast(palette['white'], palette['green'])
        faults.append(f'{path}: white on green is {ratio:.2f}:1, less than WCAG AA\'s 4.5:1')
    return palette, faults


def image_faults(image, size, maskable, palette, what):
    """What is wrong with IMAGE, a PIL image of the icon that should be
    SIZE pixels square: a corner that is not transparent (or, MASKABLE,
    green), and probes wholly inside a shape, at 16 px too, not exactly
    their colour: the square's green below the flag, a dark check and a
    white one in the flag's top row."""
    if image.size != (size, size):
        return [f'{what} is {image.width} x {image.height}, not {size} x {size}']
    pixels = image.convert('RGBA')

    def at(u, v):
        return pixels.getpixel((min(size - 1, int(u * size)), min(size - 1, int(v * size))))
    faults = []
    corner = at(0, 0)
    if maskable and corner != palette['green'] + (255,):
        faults.append(f'{what}: a maskable icon fills its corner with green, not {corner}')
    if not maskable and corner[3] != 0:
        faults.append(f'{what}: the corner beyond the rounded square is {corner}, not transparent')
    for (u, v), name in (((0.5, 0.85), 'green'), ((0.47, 0.28), 'dark'), ((0.59, 0.28), 'white')):
        if at(u, v) != palette[name] + (255,):
            faults.append(f'{what}: the pixel at ({u}, {v}) is {at(u, v)}, not {name} '
                          f'{palette[name]}')
    return faults


def report(faults, success):
    for fault in faults:
        print(f'FAIL: {fault}')
    if faults:
        print('repro: /usr/bin/python3 ' + ' '.join(shlex.quote(a) for a in sys.argv))
        sys.exit(1)
    print(success)


def main(colours, hicolor, sizes):
    palette, faults = read_colours(colours)
    report(faults, f'{colours}: the game\'s colours, white on green at WCAG AA')
    svg = Path(hicolor, 'scalable/apps/racing-manager.svg')
    if not svg.is_file():
        faults.append(f'{svg} is missing')
    for size in sizes:
        png = Path(hicolor, f'{size}x{size}/apps/racing-manager.png')
        if not png.is_file():
            faults.append(f'{png} is missing')
            continue
        with Image.open(png) as image:
            if image.format != 'PNG':
                faults.append(f'{png} is {image.format}, not PNG')
            faults += image_faults(image, size, False, palette, str(png))
            if not svg.is_file() or image.size != (size, size):
                continue
            rendered = subprocess.run(['rsvg-convert', '--width', str(size), '--height',
                                       str(size), str(svg)], capture_output=True)
            if rendered.returncode != 0:
                faults.append(f'rsvg-convert renders no {svg}: {rendered.stderr.decode()}')
                continue
            with Image.open(io.BytesIO(rendered.stdout)) as drawn:
                if list(drawn.convert('RGBA').getdata()) != list(image.convert('RGBA').getdata()):
                    faults.append(f'{png} is not {svg} rendered at {size} px')
    report(faults, f'{hicolor}: the icon at {len(sizes)} sizes and scalable, in the game\'s colours')


if __name__ == '__main__':
    if len(sys.argv) < 4 or not all(size.isdigit() for size in sys.argv[3:]):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]])
