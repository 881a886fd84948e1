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
import sys

from sgr import SGR, codes_of, colours_after

NAMES = {None: "default", 42: "green"}


def main():
    state = (None, None, False)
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
            state = colours_after(state, codes_of(match.group(1)))
            background = NAMES.get(state[1], "other")
            position = match.end()
        show(line[position:])
        print("%s\t%s" % ("+".join(shown_on), "".join(text)))


main()
