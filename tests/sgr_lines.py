#!/usr/bin/env python3
"""Follows the SGR attributes through a terminal capture (tmux capture-pane
-e, which writes an SGR only where attributes change) and prints each line
with the backgrounds its text is shown on, in order, joined by "+":

  green<TAB>text          all of it on a green background (SGR 42)
  default<TAB>text        all of it on the terminal's own background
  green+default<TAB>text  first on green, then on the terminal's own
  <TAB>                   a line with nothing but spaces on it

Any other background is "other". The text is the line without its escape
sequences.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def background_after(background, parameters):
    codes = [int(code) if code else 0 for code in parameters.split(";")]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0 or code == 49:
            background = "default"
        elif code == 42:
            background = "green"
        elif 40 <= code <= 47 or 100 <= code <= 107:
            background = "other"
        elif code in (38, 48):
            # Extended colours: 5;N or 2;R;G;B follow.
            length = 2 if codes[i + 1] == 5 else 4
            if code == 48:
                background = "other"
            i += length
        i += 1
    return background


def main():
    background = "default"
    for line in sys.stdin.read().split("\n"):
        text = []
        shown_on = []
        position = 0

        def show(chars):
            for char in chars:
                if char != " " and shown_on[-1:] != [background]:
                    shown_on.append(background)
                text.append(char)

        for match in SGR.finditer(line):
            show(line[position:match.start()])
            background = background_after(background, match.group(1))
            position = match.end()
        show(line[position:])
        print("%s\t%s" % ("+".join(shown_on), "".join(text)))


main()
