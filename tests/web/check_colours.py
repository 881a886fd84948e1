#!/usr/bin/env python3
"""The game's colours agree wherever they show. The green and the white
that art/colours states are the page's theme colour and the custom
properties its styles paint with, the manifest's colours and the ground of
every icon it names, each of which is the game's icon at the manifest's
size (filling its square where it is maskable); the rest of the styles
types none of the game's colours and no shade of its own twice; no source
in SOURCE_DIRS but art/colours types one of the game's colours.

  check_colours.py COLOURS PAGE MANIFEST SOURCE_DIR...
"""

import html.parser
import json
import re
import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from check_icon import image_faults, read_colours, report  # noqa: E402

# A colour as CSS and JavaScript write it: #rgb, #rrggbb, or rgb() / rgba().
LITERAL = re.compile(r'#[0-9a-fA-F]{6}\b|#[0-9a-fA-F]{3}\b|rgba?\([^)]*\)')


def normal(literal):
    """LITERAL in one spelling: #rrggbb for an opaque colour, its own
    lowercase text for any other."""
    literal = literal.strip().lower()
    if re.fullmatch(r'#[0-9a-f]{3}', literal):
        return '#' + ''.join(c * 2 for c in literal[1:])
    parts = re.fullmatch(r'rgba?\(\s*(\d+)[\s,]+(\d+)[\s,]+(\d+)\s*\)', literal)
    if parts:
        return '#%02x%02x%02x' % tuple(int(part) for part in parts.groups())
    return literal


class PageReader(html.parser.HTMLParser):
    """The theme colour of a page and the text of its style element."""

    def __init__(self):
        super().__init__()
        self.theme, self.style, self.in_style = None, '', False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == 'meta' and attributes.get('name') == 'theme-color':
            self.theme = attributes.get('content')
        self.in_style = tag == 'style'

    def handle_endtag(self, tag):
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.style += data


def rules(css):
    """(selector, [(property, value)]) of each block of CSS that holds
    declarations, those inside @media too; the page's styles hold no
    comments and no braces in strings."""
    found, selectors, text = [], [], ''
    for char in css:
        if char == '{':
            selectors.append(text.strip())
            text = ''
        elif char == '}':
            declarations = [tuple(part.strip() for part in declaration.split(':', 1))
                            for declaration in text.split(';') if ':' in declaration]
            found.append((selectors.pop(), declarations))
            text = ''
        else:
            text += char
    return found


def style_faults(css, home):
    faults = []
    game = {value: name for name, value in home.items()}
    root = dict(declaration for selector, declarations in rules(css) if selector == ':root'
                for declaration in declarations)
    for name in ('green', 'white'):
        if normal(root.get('--' + name, '')) != home[name]:
            faults.append(f':root sets --{name} to {root.get("--" + name)!r}, '
                          f'not the game\'s {home[name]}')
    typed = {}
    for selector, declarations in rules(css):
        for property_name, value in declarations:
            if selector == ':root' and property_name in ('--green', '--white'):
                continue
            for literal in LITERAL.findall(value):
                where = ' '.join(f'{selector} {{ {property_name}: {value} }}'.split())
                if normal(literal) in game:
                    faults.append(f'{where} types the game\'s {game[normal(literal)]}, '
                                  'which only the filled-in --green and --white may hold')
                typed.setdefault(normal(literal), []).append(where)
    faults += [f'{literal} is typed {len(places)} times, in {"; ".join(places)}: '
               'a custom property of :root names it once'
               for literal, places in typed.items() if len(places) > 1]
    return faults


def main(colours, page, manifest_path, *sources):
    palette, faults = read_colours(colours)
    if faults:
        report(faults, '')
    home = {name: '#%02x%02x%02x' % colour for name, colour in palette.items()}
    green = home['green']

    reader = PageReader()
    reader.feed(Path(page).read_text(encoding='utf-8'))
    if normal(reader.theme or '') != green:
        faults.append(f'the page\'s theme-color is {reader.theme!r}, not {green}')
    faults += style_faults(reader.style, home)

    manifest = json.loads(Path(manifest_path).read_text(encoding='utf-8'))
    for key in ('background_color', 'theme_color'):
        if normal(manifest.get(key, '')) != green:
            faults.append(f'the manifest\'s {key} is {manifest.get(key)!r}, not {green}')
    for icon in manifest['icons']:
        with Image.open(Path(manifest_path).parent / icon['src']) as image:
            _, ground = max(image.convert('RGBA').getcolors(maxcolors=1 << 24))
            size = int(icon['sizes'].split('x')[0])
            faults += image_faults(image, size, icon.get('purpose') == 'maskable', palette,
                                   icon['src'])
        if ground != palette['green'] + (255,):
            faults.append(f'{icon["src"]} is mostly {ground}, not {green}')

    for path in sorted(path for source in sources for path in Path(source).rglob('*')):
        if path.is_file() and not path.samefile(colours):
            typed = sorted({literal for literal in LITERAL.findall(path.read_text(encoding='utf-8'))
                            if normal(literal) in home.values()})
            if typed:
                faults.append(f'{path} types {", ".join(typed)}: the build fills in the game\'s '
                              f'colours from {colours}')

    report(faults, f'the page, its styles, the manifest and its icons agree with {colours} '
                   f'on the green ({green}) and the white ({home["white"]})')


if __name__ == '__main__':
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
