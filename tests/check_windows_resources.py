#!/usr/bin/env python3
"""Reads the Windows game's resources back, as Explorer and Windows read them:
its version information must be project()'s and LICENSE's, in U.S. English
and in Polish (DESCRIPTION_PL, the Polish one's description), its icon the
game's in the colours of art/colours at each size Windows asks for, and its
manifest must ask for no more rights than the user's and name Windows 10
and 11.

  check_windows_resources.py WINDRES GAME.exe COLOURS VERSION DESCRIPTION DESCRIPTION_PL LICENSE
"""

import io
import shlex
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from PIL import Image

from check_icon import image_faults, read_colours

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The version information's languages, each with its code page (Unicode):
# a table of strings each, as Explorer picks by the user's language.
ENGLISH, POLISH = 0x409, 0x415
UNICODE = 1200
# What Windows' guidelines ask of an application's icon: the small and the
# large icons, the taskbar's, and Explorer's views up to the largest.
ICON_SIZES = (16, 24, 32, 48, 256)
WINDOWS_10_AND_11 = '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'


def fail(message):
    print(f'FAIL: {message}')
    print('repro: /usr/bin/python3 ' + ' '.join(shlex.quote(a) for a in sys.argv))
    sys.exit(1)


def identifier(data, offset):
    """A .res name or type: an ordinal after 0xFFFF, else a UTF-16 string."""
    if struct.unpack_from('<H', data, offset)[0] == 0xFFFF:
        return struct.unpack_from('<H', data, offset + 2)[0], offset + 4
    end = offset
    while struct.unpack_from('<H', data, end)[0]:
        end += 2
    return data[offset:end].decode('utf-16-le'), end + 2


def resources(res):
    """{(type, name): data} of a .res file."""
    found, offset = {}, 0
    while offset < len(res):
        size, header = struct.unpack_from('<II', res, offset)
        kind, at = identifier(res, offset + 8)
        name, _ = identifier(res, at)
        if size:
            found[(kind, name)] = res[offset + header:offset + header + size]
        offset += header + (size + 3) // 4 * 4
    return found


def version_blocks(data, offset=0):
    """A VS_VERSIONINFO block: (key, value bytes, children) from OFFSET."""
    length, value_length, kind = struct.unpack_from('<HHH', data, offset)
    key, at = identifier(data, offset + 6)
    at = (at + 3) // 4 * 4
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[at:at + value_size]
    at = (at + value_size + 3) // 4 * 4
    children = []
    while at < offset + length:
        child = version_blocks(data, at)
        children.append(child[:3])
        at = (child[3] + 3) // 4 * 4
    return key, value, children, offset + length


def strings(block):
    """The StringFileInfo's tables, by their language and code page as the
    table's key spells them ('040904B0'), each its values by name."""
    found = {}
    for key, _, tables in block[2]:
        if key == 'StringFileInfo':
            for language, _, values in tables:
                found[language.upper()] = {name: value.decode('utf-16-le').rstrip('\0')
                                           for name, value, _ in values}
    return found


def translations(block):
    """The languages and code pages VarFileInfo's Translation lists."""
    for key, _, variables in block[2]:
        if key == 'VarFileInfo':
            for name, value, _ in variables:
                if name == 'Translation':
                    return list(struct.iter_unpack('<HH', value))
    return []


def main(windres, game, colours, version, description, description_pl, licence):
    with tempfile.TemporaryDirectory() as work:
        res = Path(work, 'game.res')
        read = subprocess.run([windres, '-i', game, '-O', 'res', '-o', str(res)],
                              capture_output=True, text=True)
        if read.returncode != 0:
            fail(f'windres reads no resources from {game}: {read.stderr.strip()}')
        found = resources(res.read_bytes())

        # Version information, as Explorer's Properties show it.
        info = [data for (kind, _), data in found.items() if kind == RT_VERSION]
        if len(info) != 1:
            fail(f'{len(info)} version resources, not one')
        block = version_blocks(info[0])
        fixed = struct.unpack_from('<13I', block[1])
        if fixed[0] != 0xFEEF04BD:
            fail('the version resource has no fixed file information')
        numbers = [int(part) for part in version.split('.')] + [0]
        words = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        if fixed[2:4] != words or fixed[4:6] != words:
            fail(f'the file and product versions are {fixed[2:6]}, not {version} as {words}')
        holder = next(line for line in Path(licence).read_text().splitlines()
                      if line.startswith('Copyright (c) '))
        expected = {
            'FileDescription': description,
            'FileVersion': version,
            'ProductName': 'racing-manager',
            'ProductVersion': version,
            'LegalCopyright': holder,
            'OriginalFilename': 'racing-manager.exe',
        }
        tables = strings(block)
        for language, its_description in ((ENGLISH, description), (POLISH, description_pl)):
            key = f'{language:04X}{UNICODE:04X}'
            values = tables.get(key, {})
            for name, value in dict(expected, FileDescription=its_description).items():
                if values.get(name) != value:
                    fail(f'{name} in {key} is {values.get(name)!r}, not {value!r}')
        if translations(block) != [(ENGLISH, UNICODE), (POLISH, UNICODE)]:
            fail(f'the Translation lists {translations(block)}, not English and Polish in Unicode')

        # The icon: its group's every image read as Windows reads it, an
        # icon of that one image, PNG or bitmap.
        palette, faults = read_colours(colours)
        if faults:
            fail('; '.join(faults))
        groups = [data for (kind, _), data in found.items() if kind == RT_GROUP_ICON]
        if len(groups) != 1:
            fail(f'{len(groups)} icon groups, not one')
        _, _, count = struct.unpack_from('<HHH', groups[0])
        sizes = []
        for index in range(count):
            width, height, colours_used, _, planes, bits, size, image_id = struct.unpack_from(
                '<BBBBHHIH', groups[0], 6 + 14 * index)
            pixels = width or 256
            image = found.get((RT_ICON, image_id))
            if image is None or len(image) != size:
                fail(f'the {pixels} px image is missing or not of the size its group gives')
            icon = struct.pack('<HHHBBBBHHII', 0, 1, 1, width, height, colours_used, 0, planes,
                               bits, size, 22) + image
            with Image.open(io.BytesIO(icon)) as read:
                faults = image_faults(read, pixels, False, palette, f'the {pixels} px icon')
            if faults:
                fail('; '.join(faults))
            sizes.append(pixels)
        missing = sorted(set(ICON_SIZES) - set(sizes))
        if missing:
            fail(f'the icon has no image of {missing} px; it has {sizes}')

        # The manifest.
        manifests = [data for (kind, _), data in found.items() if kind == RT_MANIFEST]
        if len(manifests) != 1:
            fail(f'{len(manifests)} manifests, not one')
        root = ElementTree.fromstring(manifests[0])
        levels = [element.get('level') for element in root.iter()
                  if element.tag.endswith('}requestedExecutionLevel')]
        if levels != ['asInvoker']:
            fail(f'the manifest asks for execution levels {levels}, not asInvoker alone')
        systems = [element.get('Id') for element in root.iter()
                   if element.tag.endswith('}supportedOS')]
        if WINDOWS_10_AND_11 not in systems:
            fail(f'the manifest names the systems {systems}, not Windows 10 and 11')
    print(f'{game}: version {version}, "{description}", the icon at {count} sizes, '
          'a manifest for Windows 10 and 11 as invoked')


if __name__ == '__main__':
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    main(*sys.argv[1:])
