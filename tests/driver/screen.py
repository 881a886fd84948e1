"""Reading a screen: its text as the eye reads it, and the colours that
the SGR sequences in it paint, by an interpreter of their own.

  harness.py compare SCREEN EXPECTED [--then TEXT]... [--never TEXT]...
    Every line of the file EXPECTED, then each --then TEXT, shows on SCREEN
    in that order, escapes and white space aside; no --never TEXT shows.

  harness.py colours SCREEN TEXT COLOURS game|plain
    COLOURS is the game's SGR sequence. game: a whole window of cells is
    painted in its colours before TEXT first shows, and TEXT so too. plain:
    nothing is painted on its background.

  harness.py backgrounds [--runs] COLOURS < CAPTURE
    Each line of a capture (tmux capture-pane -e) with the backgrounds its
    text is on, joined by "+": game (the background of the SGR sequence
    COLOURS), default or other; then a tab and the text without escapes. A
    line of spaces only has none. With --runs, each stretch of text on one
    background instead, a line each: the capture's line number, the
    background and the text, tab-separated, blank ones left out.
"""

import re
import sys

from .common import COLUMNS, ROWS

ESCAPES = re.compile(
    rb"\x1b\[[0-?]*[ -/]*[@-~]"  # CSI: cursor, colours, erasing
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"  # OSC: the window's title
    rb"|\x1b[@-Z\\-_]"  # any other two-byte escape
)
WHITE_SPACE = re.compile(rb"\s+")
SGR = re.compile(r"\x1b\[([0-9;]*)m")
SGR_BYTES = re.compile(rb"\x1b\[([0-9;]*)m")


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def bare(data):
    """The text of DATA as the eye reads it, with no white space at all."""
    text = ESCAPES.sub(b"", data).replace(b"\x07", b"")
    return WHITE_SPACE.sub(b"", text)


# --- Colours, as SGR sequences set them.

def codes_of(parameters):
    """The codes of an SGR's parameters, as text or bytes: "" is a reset."""
    separator = b";" if isinstance(parameters, bytes) else ";"
    return [int(code) if code else 0 for code in parameters.split(separator)]


def colours_after(state, codes):
    """(text, background, bold) after CODES, from STATE; None is the
    terminal's own colour, and "extended" a 256-colour or RGB background."""
    text, background, bold = state
    codes = list(codes)
    while codes:
        code = codes.pop(0)
        if code == 0:
            text = background = None
            bold = False
        elif code == 1:
            bold = True
        elif code == 22:
            bold = False
        elif 30 <= code <= 37 or 90 <= code <= 97:
            text = code
        elif code == 39:
            text = None
        elif 40 <= code <= 47 or 100 <= code <= 107:
            background = code
        elif code == 49:
            background = None
        elif code in (38, 48) and codes:
            # 5;N or 2;R;G;B follow.
            if code == 48:
                background = "extended"
            del codes[:2 if codes[0] == 5 else 4]
    return text, background, bold


def shown_colours(state):
    """(text, background) as a terminal shows STATE: bold makes the eight
    plain text colours bright."""
    text, background, bold = state
    return (text + 60 if bold and text and text < 38 else text, background)


def colours_of(sequence):
    """(text, background) that the SGR SEQUENCE sets on a plain terminal."""
    match = SGR.fullmatch(sequence)
    if not match:
        raise SystemExit("harness: %r is no SGR sequence" % sequence)
    return shown_colours(colours_after((None, None, False), codes_of(match.group(1))))



# --- The screens a game leaves.

def compare(options):
    with open(options.screen, "rb") as screen:
        shown = bare(screen.read())
    with open(options.expected, "rb") as expected:
        lines = expected.read().split(b"\n")
    lines += [text.encode("latin-1") for text in options.then]
    status = 0
    position = 0
    for number, line in enumerate(lines, 1):
        wanted = bare(line)
        if not wanted:  # blank and bell lines leave nothing to find
            continue
        found = shown.find(wanted, position)
        if found < 0:
            where = ("line %d of %s" % (number, options.expected)
                     if number <= len(lines) - len(options.then)
                     else "the line after the transcript")
            print("FAIL: %s does not show after what came before: %r"
                  % (where, line.decode("latin-1")))
            print("the screen, bare, from there: %r"
                  % shown[position:position + 200].decode("latin-1"))
            status = 1
            break
        position = found + len(wanted)
    for text in options.never:
        if bare(text.encode("latin-1")) in shown:
            print("FAIL: the screen shows %r" % text)
            status = 1
    return status


def painted(data):
    """Yields the place in DATA of each byte that is painted, the byte, and
    the (text, background) colours it is painted in; None is the terminal's
    own colour."""
    state = (None, None, False)
    position = 0
    for escape in ESCAPES.finditer(data):
        for place in range(position, escape.start()):
            yield place, data[place], shown_colours(state)
        position = escape.end()
        sgr = SGR_BYTES.fullmatch(escape.group())
        if sgr:
            state = colours_after(state, codes_of(sgr.group(1)))
    for place in range(position, len(data)):
        yield place, data[place], shown_colours(state)


def same_colour(one, other):
    """Whether two SGR colour codes are one colour, bright or not."""
    return isinstance(one, int) and isinstance(other, int) and one % 10 == other % 10 \
        and abs(one - other) in (0, 60)


def colours(options):
    game = colours_of(options.colours)
    with open(options.screen, "rb") as screen:
        data = screen.read()
    if options.mode_of_colours == "plain":
        painted_on = sum(1 for _, byte, (_, background) in painted(data)
                         if 32 <= byte < 127 and same_colour(background, game[1]))
        if painted_on:
            print("FAIL: %d bytes are painted on the game's background" % painted_on)
            return 1
        return 0
    first = data.find(options.text.encode("latin-1"))
    if first < 0:
        print("FAIL: %r never shows" % options.text)
        return 1
    cells = 0
    at_text = None
    for place, byte, colour in painted(data[:first + 1]):
        if place == first:
            at_text = colour
        elif 32 <= byte < 127 and colour == game:
            cells += 1
    status = 0
    if cells < ROWS * COLUMNS:
        print("FAIL: %d cells painted in the game's colours %r before %r, "
              "not the whole window of %d" % (cells, game, options.text, ROWS * COLUMNS))
        status = 1
    if at_text != game:
        print("FAIL: %r is painted in %r, not in the game's colours %r"
              % (options.text, at_text, game))
        status = 1
    return status


def backgrounds(options):
    game_background = colours_of(options.colours)[1]
    state = (None, None, False)
    background = "default"
    for number, line in enumerate(sys.stdin.read().split("\n"), 1):
        runs = []  # [background, text], a new one where a letter's changes
        position = 0

        def show(chars):
            for char in chars:
                if not runs or (char != " " and runs[-1][0] != background and
                                runs[-1][1].strip()):
                    runs.append([background, ""])
                elif char != " ":
                    runs[-1][0] = background
                runs[-1][1] += char

        for match in SGR.finditer(line):
            show(line[position:match.start()])
            state = colours_after(state, codes_of(match.group(1)))
            background = ("default" if state[1] is None else
                          "game" if state[1] == game_background else "other")
            position = match.end()
        show(line[position:])
        shown = [run for run in runs if run[1].strip()]
        if options.runs:
            for shown_on, text in shown:
                print("%d\t%s\t%s" % (number, shown_on, text.strip()))
        else:
            print("%s\t%s" % ("+".join(run[0] for run in shown),
                               "".join(run[1] for run in runs)))
    return 0
