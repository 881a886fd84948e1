"""The one reading of SGR sequences that the terminal tests share: what the
text and background colours are after each one."""
import re

SGR = re.compile(r"\x1b\[([0-9;]*)m")
SGR_BYTES = re.compile(rb"\x1b\[([0-9;]*)m")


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
