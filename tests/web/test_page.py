#!/usr/bin/python3
"""The browser page, played in headless Chromium as a player would.

    test_page.py PAGE TRANSCRIPTS_DIR [unittest arguments]

Every golden transcript is typed into the page key by key. What the screen
must show comes from the golden files alone: the game reads a reply after
each line that ends a menu, and a model of the console's reply rules says
which typed lines each read takes, so the echo of each line is expected
where the game waited for it.
"""
import http.server
import io
import os
import re
import sys
import threading
import time
import unittest

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import chromium

PAGE = TRANSCRIPTS = None

# Replies are read after the lines that end a menu, and only there; race
# 1's hint line follows its menu before the read.
MENU_ENDS = (' 4.Trudny', ' 5.Nic', '2.Nie')
HINT = 'Mozesz ulepszyc jedna rzecz przed jedna trase.'
WHITE_SPACE = b' \t\n\v\f\r'
WAIT_SECONDS = 15
# Tall and wide enough that a whole game, unwrapped, is on the screen.
WINDOW = (1920, 2600)


def echo_of(text):
    """What the page echoes for a typed line: ^X for a control character,
    spaces to the next tab stop for a tab."""
    shown = ''
    for character in text:
        if character == '\t':
            shown += ' ' * (8 - len(shown) % 8)
        elif ord(character) < 32:
            shown += '^' + chr(ord(character) + 64)
        else:
            shown += character
    return shown


class Typed:
    """One thing the player types: a line and the key that sends it (Enter,
    or Ctrl-D for a last line with no line end), or Ctrl-D alone on an empty
    line, which ends the input."""

    def __init__(self, text, ending):
        self.text, self.ending = text, ending
        self.keys = text + ending
        self.sent = None if ending == '\x04' and not text else \
            (text + ('\n' if ending == '\n' else '')).encode('ascii')
        self.echo = None if self.sent is None else echo_of(text)


def typed_input(data):
    """A transcript's input as typed: each line and Enter (a CR before the
    line end is part of the line end), a last line without one and Ctrl-D,
    then Ctrl-D on the empty line."""
    *lines, last = data.split(b'\n')
    typed = [Typed(line.removesuffix(b'\r').decode('ascii'), '\n') for line in lines]
    if last:
        typed.append(Typed(last.decode('ascii'), '\x04'))
    typed.append(Typed('', '\x04'))
    return typed


class ReplyModel:
    """The console's reply rules over typed input: for each read, which typed
    lines it has to wait for."""

    def __init__(self, typed):
        self.pending = list(typed)
        self.buffer = b''
        self.position = 0
        self.at_end = False
        self.failed = False

    def read(self):
        """Reads one reply; returns the typed lines it waited for."""
        waited = []
        if self.failed:
            return waited

        def peek():
            while self.position == len(self.buffer) and not self.at_end:
                typed = self.pending.pop(0)
                waited.append(typed)
                if typed.sent is None:
                    self.at_end = True
                else:
                    self.buffer += typed.sent
            return None if self.position == len(self.buffer) else self.buffer[self.position]

        while (byte := peek()) is not None and byte in WHITE_SPACE:
            self.position += 1
        if byte is None:
            self.failed = True
            return waited
        negative = byte == ord('-')
        if byte in b'+-':
            self.position += 1
        limit = 2147483648 if negative else 2147483647
        digits, value = 0, 0
        while (byte := peek()) is not None and ord('0') <= byte <= ord('9'):
            self.position += 1
            digits += 1
            value = min(value * 10 + byte - ord('0'), limit + 1)
        if digits == 0 or byte is None or value > limit:
            self.failed = True
        return waited


def same_games():
    """The inputs that play another case's game: the EXPECT of the process
    transcripts' registrations, beside the transcripts."""
    with open(os.path.join(TRANSCRIPTS, os.pardir, 'CMakeLists.txt'), encoding='utf-8') as cases:
        return dict(re.findall(r'racing_transcript\((\w+)\s+EXPECT\s+(\w+)\)', cases.read()))


def golden_lines(name):
    with open(os.path.join(TRANSCRIPTS, name + '.out'), encoding='ascii') as golden:
        return golden.read().split('\n')[:-1]


def read_points(lines):
    """The indices of the lines after which the game reads a reply."""
    points = set()
    for i, line in enumerate(lines):
        if line in MENU_ENDS:
            points.add(i + 1 if line == ' 5.Nic' and lines[i + 1:i + 2] == [HINT] else i)
    return points


def game_plan(input_name, output_name):
    """The screen the game must end with, the bell count, and the typing:
    (the screen before the player types, what is typed) in order."""
    with open(os.path.join(TRANSCRIPTS, input_name + '.in'), 'rb') as replies:
        model = ReplyModel(typed_input(replies.read()))
    screen, steps, bells = [], [], 0
    lines = golden_lines(output_name)
    reads = read_points(lines)
    for i, line in enumerate(lines):
        bells += line == '\a'
        # The bell sounds and shows nothing.
        screen.append('' if line == '\a' else line)
        if i in reads:
            for typed in model.read():
                steps.append((list(screen), typed))
                if typed.echo is not None:
                    screen.append(typed.echo)
    return screen, steps, bells


def prompt_screen(name, prompts):
    """The golden screen up to and including its PROMPTS-th menu."""
    screen = []
    lines = golden_lines(name)
    reads = read_points(lines)
    for i, line in enumerate(lines):
        screen.append('' if line == '\a' else line)
        prompts -= i in reads
        if prompts == 0:
            return screen
    raise AssertionError(f'{name} has fewer menus')


def normalised(rows):
    rows = [row.replace('\xa0', ' ').rstrip() for row in rows]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def start_chromium(prefs=None):
    return chromium.start_chromium(WINDOW, prefs)


# Counts the page's beeps: each one starts an oscillator.
BEEP_SPY = '''
window.beeps = 0;
const start = AudioScheduledSourceNode.prototype.start;
AudioScheduledSourceNode.prototype.start = function (...rest) {
  if (this instanceof OscillatorNode) window.beeps += 1;
  return start.apply(this, rest);
};
'''


class PageTestCase(unittest.TestCase):
    """One Chromium per class; each test opens the page afresh."""

    @classmethod
    def setUpClass(cls):
        cls.driver = start_chromium()
        cls.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': BEEP_SPY})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def open_page(self):
        self.driver.get('file://' + os.path.abspath(PAGE))
        self.wait_until(lambda: self.screen(), 'the page shows nothing')

    def screen(self):
        return normalised(self.driver.execute_script(
            "return Array.from(document.querySelectorAll('.xterm-rows > div'), r => r.textContent)"))

    def wait_until(self, condition, message):
        deadline = time.monotonic() + WAIT_SECONDS
        while not (result := condition()):
            if time.monotonic() > deadline:
                self.fail(message)
            time.sleep(0.02)
        return result

    def wait_for_screen(self, expected):
        expected = normalised(expected)
        deadline = time.monotonic() + WAIT_SECONDS
        while (actual := self.screen()) != expected:
            if time.monotonic() > deadline:
                self.assertEqual(expected, actual, 'the screen, row by row')
            time.sleep(0.02)

    def keyboard(self):
        return self.driver.find_element(By.CSS_SELECTOR, '.xterm-helper-textarea')

    def type_keys(self, text):
        """Types TEXT key by key: \\n is Enter, \\b Backspace, \\t Tab, and
        any other control character its Ctrl key."""
        keys = []
        for character in text:
            if character == '\n':
                keys.append(Keys.ENTER)
            elif character == '\b':
                keys.append(Keys.BACKSPACE)
            elif character == '\t':
                keys.append(Keys.TAB)
            elif ord(character) < 32:
                keys += [Keys.CONTROL, chr(ord(character) + 96), Keys.NULL]
            else:
                keys.append(character)
        self.keyboard().send_keys(*keys)

    def paste(self, text):
        self.driver.execute_script('''
            const data = new DataTransfer();
            data.setData('text/plain', arguments[0]);
            document.querySelector('.xterm-helper-textarea').dispatchEvent(
                new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
        ''', text)

    def beeps(self):
        return self.driver.execute_script('return window.beeps')

    def game_over(self):
        return self.driver.find_element(By.ID, 'new-game').is_displayed()

    def play(self, input_name, output_name):
        """Types INPUT_NAME's replies as the game asks for them; checks the
        final screen and the beeps against OUTPUT_NAME."""
        expected, steps, bells = game_plan(input_name, output_name)
        beeps_before = self.beeps()
        for before, typed in steps:
            self.wait_for_screen(before)
            self.type_keys(typed.keys)
        self.wait_until(self.game_over, 'no "Nowa gra" after the farewell')
        self.wait_for_screen(expected)
        self.assertEqual(bells, self.beeps() - beeps_before, 'beeps, one per bell line')


class TranscriptsTest(PageTestCase):
    def test_every_transcript_typed_key_by_key(self):
        names = sorted(name[:-3] for name in os.listdir(TRANSCRIPTS) if name.endswith('.in'))
        same = same_games()
        self.assertIn('won_level1', names)
        self.assertIn('ctrl_z_ends_input', same)
        for name in names:
            with self.subTest(transcript=name):
                self.open_page()
                self.play(name, same.get(name, name))


class LineDisciplineTest(PageTestCase):
    def test_backspace_corrects_the_reply(self):
        # Each line, typed at the level prompt, must send "1\n".
        cases = [
            ('3\b1\n', 'the last digit replaced'),
            ('12\b\b1\n', 'every digit replaced'),
            ('\b\b1\n', 'Backspace on an empty line erases none of the prompt'),
            ('4\t\b\b1\n', 'a tab erased as one character'),
            ('\x1a\b1\n', 'a control character erased whole'),
        ]
        level_one = prompt_screen('won_level1', 2)
        for keys, why in cases:
            with self.subTest(why, keys=keys):
                self.open_page()
                self.wait_for_screen(prompt_screen('won_level1', 1))
                self.type_keys(keys)
                self.wait_for_screen(level_one[:8] + ['1'] + level_one[8:])

    def test_pasted_lines_are_sent_one_by_one(self):
        # The last line has no line end, so it stays on the line being typed
        # until Enter, below what the game writes in the meantime.
        self.open_page()
        self.wait_for_screen(prompt_screen('won_level1', 1))
        self.paste('1\n2\r\n3\n1\n4\n5\n1')
        asked = prompt_screen('won_level1', 7)
        echoes = ['1', '2', '3', '1', '4', '5']
        self.wait_for_screen(asked[:8] + echoes + asked[8:] + ['1'])
        self.type_keys('\n')
        self.wait_until(self.game_over, 'no "Nowa gra" after the farewell')
        final = [line if line != '\a' else '' for line in golden_lines('won_level1')]
        self.wait_for_screen(final[:8] + echoes + final[8:len(asked)] + ['1'] + final[len(asked):])

    def test_reply_typed_before_the_game_asks_waits_for_it(self):
        # Two lines reach the page at once, as keys do when the player types
        # faster than the page runs: the second answers the next question.
        self.open_page()
        self.wait_for_screen(prompt_screen('won_level1', 1))
        self.driver.execute_script('''
            const keyboard = document.querySelector('.xterm-helper-textarea');
            for (const [key, code] of [['1', 49], ['Enter', 13], ['2', 50], ['Enter', 13]]) {
              for (const type of ['keydown', 'keypress', 'keyup']) {
                keyboard.dispatchEvent(new KeyboardEvent(type, {
                  key, keyCode: code, charCode: type === 'keypress' ? code : 0,
                  bubbles: true, cancelable: true}));
              }
            }
        ''')
        asked = prompt_screen('won_level1', 3)
        self.wait_for_screen(asked[:8] + ['1', '2'] + asked[8:])
        self.assertIn('Kupiles silniejszy silnik.', asked)


    def test_a_line_typed_ahead_that_wraps_moves_below_the_output_whole(self):
        # The level's reply, then a long line not yet sent: each line the
        # game writes must go above all of its rows, leaving none behind.
        self.open_page()
        self.wait_for_screen(prompt_screen('won_level1', 1))
        typed_ahead = '9' * 600
        self.driver.execute_script('''
            const keyboard = document.querySelector('.xterm-helper-textarea');
            const keys = [['1', 49], ['Enter', 13]].concat(
                Array.from(arguments[0], (key) => [key, key.charCodeAt(0)]));
            for (const [key, code] of keys) {
              for (const type of ['keydown', 'keypress', 'keyup']) {
                keyboard.dispatchEvent(new KeyboardEvent(type, {
                  key, keyCode: code, charCode: type === 'keypress' ? code : 0,
                  bubbles: true, cancelable: true}));
              }
            }
        ''', typed_ahead)
        asked = prompt_screen('won_level1', 2)
        output = normalised(asked[:8] + ['1'] + asked[8:])

        def settled():
            screen = self.screen()
            return screen[:len(output)] == output and ''.join(screen[len(output):]) == typed_ahead
        self.wait_until(settled, 'the typed-ahead line is not whole below the output: %r' % self.screen())
        self.assertGreater(len(self.screen()), len(output) + 1, 'the typed line should wrap')


class GameOverTest(PageTestCase):
    def test_new_game_after_the_farewell(self):
        self.open_page()
        self.play('won_level1', 'won_level1')
        finished = self.screen()
        self.assertEqual('Dziekuje za gre!', finished[-1])
        # The terminal takes no more input.
        self.type_keys('1\n')
        time.sleep(0.5)
        self.assertEqual(finished, self.screen())

        button = self.driver.find_element(By.ID, 'new-game')
        self.assertEqual('Nowa gra', button.text)
        button.click()
        self.wait_until(lambda: not self.game_over(), '"Nowa gra" stays after a click')
        # A fresh game: the first one's ended input is not carried over.
        self.play('won_level2', 'won_level2')


class PageTest(PageTestCase):
    def test_green_with_white_text(self):
        self.open_page()
        self.wait_for_screen(prompt_screen('won_level1', 1))
        image = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert('RGB')
        colours = image.getcolors(maxcolors=1 << 24)
        total = image.width * image.height
        counts = dict((colour, count) for count, colour in colours)
        self.assertGreater(counts.get((0, 128, 0), 0), total // 2, 'mostly #008000')
        self.assertGreater(counts.get((255, 255, 255), 0), 1000, 'text in #FFFFFF')
        # Anything else is the edge of a letter, between the two.
        for count, (red, green, blue) in colours:
            share = red / 255
            off = max(abs(red - blue), abs(green - (128 + 127 * share)))
            self.assertLess(off, 40, f'{count} pixels of {(red, green, blue)}')

    def test_fills_the_window_and_follows_resizes(self):
        self.open_page()
        for width, height in ((1200, 900), (800, 500), WINDOW):
            with self.subTest(window=(width, height)):
                self.driver.set_window_size(width, height)

                def fitted():
                    inner, rows, row, screen = self.driver.execute_script('''
                        const rows = document.querySelectorAll('.xterm-rows > div');
                        return [[innerWidth, innerHeight], rows.length,
                                rows[0].getBoundingClientRect().height,
                                document.querySelector('.xterm-screen').getBoundingClientRect().width];
                    ''')
                    return (rows * row <= inner[1] < (rows + 1) * row and
                            inner[0] - 40 < screen <= inner[0])
                self.wait_until(fitted, 'the terminal does not fill the window')

    def test_plays_from_file_with_the_network_off(self):
        self.driver.execute_cdp_cmd('Network.enable', {})
        self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        try:
            self.open_page()
            self.wait_for_screen(prompt_screen('won_level1', 1))
            self.type_keys('1\n')
            asked = prompt_screen('won_level1', 2)
            self.wait_for_screen(asked[:8] + ['1'] + asked[8:])
            loaded = self.driver.execute_script('''
                return [performance.getEntriesByType('resource').length,
                        document.querySelectorAll('[src], [href]').length]''')
            self.assertEqual([0, 0], loaded, 'resources loaded, elements that name a file')
        finally:
            self.driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})

    def test_plays_served_from_a_static_host(self):
        folder = os.path.dirname(os.path.abspath(PAGE))

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *arguments, **options):
                super().__init__(*arguments, directory=folder, **options)

            def log_message(self, *arguments):
                pass

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            self.driver.get('http://127.0.0.1:%d/%s' % (server.server_port, os.path.basename(PAGE)))
            self.wait_for_screen(prompt_screen('won_level1', 1))
            self.type_keys('1\n')
            asked = prompt_screen('won_level1', 2)
            self.wait_for_screen(asked[:8] + ['1'] + asked[8:])
        finally:
            server.shutdown()
            server.server_close()

    def test_policy_blocks_requests_and_eval(self):
        requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                self.send_response(200)
                self.send_header('Access-Control-Allow-Origin', '*')
                self.end_headers()
                self.wfile.write(b'{}')

            def log_message(self, *arguments):
                pass

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            self.open_page()
            url = 'http://127.0.0.1:%d/' % server.server_port
            # From a script of the page's own, in a task of its own, so that
            # only the page's policy applies: the driver's own scripts may
            # eval.
            self.driver.execute_script('''
                window.tried = {violations: []};
                document.addEventListener('securitypolicyviolation',
                    (event) => window.tried.violations.push(event.effectiveDirective));
                const script = document.createElement('script');
                script.textContent = `setTimeout(() => {
                  fetch('${arguments[0]}fetch').then(() => 'sent', () => 'blocked')
                      .then((outcome) => { window.tried.fetch = outcome; });
                  const image = new Image();
                  image.onload = () => { window.tried.image = 'loaded'; };
                  image.onerror = () => { window.tried.image = 'blocked'; };
                  image.src = '${arguments[0]}image';
                  try { eval('1'); window.tried.eval = 'ran'; } catch (error) { window.tried.eval = error.name; }
                  window.tried.inline = 'ran';
                }, 0);`;
                document.body.append(script);
            ''', url)
            tried = self.wait_until(lambda: self.driver.execute_script(
                'return window.tried.fetch && window.tried.image && window.tried' ),
                'the requests never finished')
            self.assertEqual('ran', tried['inline'])
            self.assertEqual('blocked', tried['fetch'])
            self.assertEqual('blocked', tried['image'])
            self.assertEqual('EvalError', tried['eval'])
            self.assertEqual({'connect-src', 'img-src', 'script-src'}, set(tried['violations']))
            time.sleep(0.2)
            self.assertEqual([], requests, 'requests that reached the server')
        finally:
            server.shutdown()
            server.server_close()

    def test_notice_where_the_game_cannot_run(self):
        notice = 'Ta gra potrzebuje przegladarki z wlaczonym JavaScriptem i WebAssembly.'
        self.open_page()
        self.assertFalse(self.driver.find_element(By.ID, 'notice').is_displayed())
        texts = self.driver.execute_script('''
            return [document.title, document.documentElement.lang,
                    document.getElementById('new-game').textContent,
                    document.getElementById('notice').textContent]''')
        self.assertEqual('pl', texts[1])
        for text in texts:
            self.assertTrue(text.isascii() and text.strip(), text)

        no_wasm = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                              {'source': 'delete globalThis.WebAssembly;'})
        try:
            self.driver.get('file://' + os.path.abspath(PAGE))
            self.assertEqual(notice, self.driver.find_element(By.ID, 'notice').text)
            self.assertEqual([], self.screen())
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', no_wasm)

        no_script = start_chromium({'profile.managed_default_content_settings.javascript': 2})
        try:
            no_script.get('file://' + os.path.abspath(PAGE))
            self.assertEqual(notice, no_script.find_element(By.ID, 'notice').text)
        finally:
            no_script.quit()

    def test_screen_reader_hears_the_lines(self):
        self.open_page()
        self.wait_for_screen(prompt_screen('won_level1', 1))
        heard = self.wait_until(lambda: self.driver.execute_script('''
            const tree = document.querySelector('.xterm-accessibility-tree');
            return tree && tree.textContent.includes('Wybierz poziom trudnosci') &&
                   document.querySelector('.xterm [aria-live]') !== null'''),
            'no accessible text for the screen')
        self.assertTrue(heard)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(f'usage: {sys.argv[0]} PAGE TRANSCRIPTS_DIR [unittest arguments]')
    PAGE, TRANSCRIPTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
