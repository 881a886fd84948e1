"""What the page's suites share: the player of a game in headless Chromium,
the golden transcripts it plays, and the fixtures a test waits by. Each
test_*.py beside it holds the suites of one group of behaviours; each of
their classes is one CTest test, `web.CLASS`.

Every golden transcript is played into the page, key by key and through
each other way a browser delivers text. Each line is typed when the page
marks that the game waits for the player; the log must end as the golden
lines, each typed line's echo right below where the log stood when the
game waited for it.
"""
import contextlib
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from PIL import Image, ImageColor
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import chromium

PAGE = TRANSCRIPTS = None

BELL = '\a'
TITLE = 'Menedżer kierowcy wyścigowego'
FIELD_NAME = 'Twoja odpowiedź (liczba)'
FIELD_NAME_OVER = 'Gra skończona, nie przyjmuje już odpowiedzi'
NOTICE = 'Ta gra potrzebuje przeglądarki z włączonym JavaScriptem i WebAssembly.'
EARLIER = 'Wcześniejsze wiersze gry są w pliku, który zapisuje przycisk „Zapisz przebieg”.'
STORAGE_NOTICE = ('Ta przeglądarka nie pozwala zachować gry: wczytana od nowa albo otwarta w innej karcie, '
                  'zacznie się od początku.')
WAIT_SECONDS = 15
DESKTOP = (1280, 1000)
PHONE = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}


def echo_of(text):
    """What the log shows for a sent line: ^X for a control character."""
    return ''.join('^' + chr(ord(c) + 64) if ord(c) < 32 and c != '\t' else c for c in text)


class Typed:
    """One thing the player types: a line and the key that sends it (Enter,
    or Ctrl-D for a last line with no line end), or Ctrl-D alone on an empty
    line, which ends the input."""

    def __init__(self, text, ending):
        self.text, self.ending = text, ending
        self.echo = None if ending == '\x04' and not text else echo_of(text)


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


def same_games():
    """The inputs that play another case's game, from the twins file beside
    the transcripts: NAME TWIN a line, # for a comment."""
    with open(os.path.join(TRANSCRIPTS, 'twins'), encoding='utf-8') as twins:
        pairs = (line.split() for line in twins if line.strip() and not line.startswith('#'))
        return {name: twin for name, twin in pairs}


def transcript_names():
    return sorted(name[:-3] for name in os.listdir(TRANSCRIPTS) if name.endswith('.in'))


def golden_lines(name):
    with open(os.path.join(TRANSCRIPTS, name + '.out'), encoding='ascii') as golden:
        return golden.read().split('\n')[:-1]


class Game:
    """One game in the page: the golden lines it must show, what the player
    types, and the log as it stood at each of the game's waits for the
    player, the line typed there being echoed right below."""

    def __init__(self, output_name, typed):
        self.lines = golden_lines(output_name)
        self.typed = typed
        self.waits = []

    @classmethod
    def of(cls, input_name, output_name=None):
        with open(os.path.join(TRANSCRIPTS, input_name + '.in'), 'rb') as replies:
            return cls(output_name or input_name, typed_input(replies.read()))

    def bells(self):
        return self.lines.count(BELL)

    def expected(self):
        """The log of the whole game: the golden lines, the bell's empty as
        a terminal shows it, and each typed line's echo where the game
        waited."""
        log = ['' if line == BELL else line for line in self.lines]
        for before, typed in zip(self.waits, self.typed):
            if typed.echo is not None:
                log.insert(len(before), typed.echo)
        return log


# The games played by reference() so far, by name.
PLAYED = {}


def static_host():
    """The page served over HTTP on the loopback; yields its address."""
    return chromium.static_host(PAGE)


# Counts the page's beeps: each one starts an oscillator.
BEEP_SPY = '''
window.beeps = 0;
const start = AudioScheduledSourceNode.prototype.start;
AudioScheduledSourceNode.prototype.start = function (...rest) {
  if (this instanceof OscillatorNode) window.beeps += 1;
  return start.apply(this, rest);
};
'''


# Wraps the game's module as the page makes it, so that each read the game
# makes waits until the test calls the next of window.heldReads.
HOLD_READS = '''
window.heldReads = [];
Object.defineProperty(window, 'createRacingManager', {
  configurable: true,
  set(create) {
    Object.defineProperty(window, 'createRacingManager', {
      configurable: true,
      writable: true,
      value: (options) => create({...options, readInput: (size) => new Promise(
          (resolve) => window.heldReads.push(() => resolve(options.readInput(size))))}),
    });
  },
});
'''

# With HOLD_READS, the game's reads let through as they come, as many as
# the test allows (window.allowReads), so that the test knows when the
# lines of the replies it let through have all been written.
METERED_READS = '''
window.readsLeft = Infinity;
const release = () => {
  while (window.readsLeft > 0 && window.heldReads.length > 0) {
    window.readsLeft -= 1;
    window.heldReads.shift()();
  }
};
window.heldReads.push = function (...reads) {
  Array.prototype.push.apply(this, reads);
  release();
};
window.allowReads = (count) => {
  window.readsLeft = count;
  release();
};
// PER_FRAME more reads at each frame, as a game that keeps pace with the
// page, TOTAL in all.
window.trickleLeft = 0;
window.trickle = (perFrame, total) => {
  window.trickleLeft = total;
  const step = () => {
    const more = Math.min(perFrame, window.trickleLeft);
    window.trickleLeft -= more;
    window.allowReads(window.readsLeft + more);
    if (window.trickleLeft > 0) requestAnimationFrame(step);
  };
  step();
};
release();
'''



class PageTestCase(unittest.TestCase):
    """One Chromium per class; each test opens the page afresh."""
    WINDOW = DESKTOP
    PREFS = None
    DEVICE = None

    @classmethod
    def setUpClass(cls):
        cls.driver = chromium.start_chromium(cls.WINDOW, cls.PREFS)
        cls.cdp('Page.addScriptToEvaluateOnNewDocument', source=BEEP_SPY)
        if cls.DEVICE:
            cls.cdp('Emulation.setDeviceMetricsOverride', **cls.DEVICE)
            cls.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    @classmethod
    def cdp(cls, command, **parameters):
        return cls.driver.execute_cdp_cmd(command, parameters)

    def run_js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def open_page(self, hold_reads=False, url=None):
        """A new game: the tab's saved replies from a test before are gone,
        and the games the browser keeps beyond the tab. With HOLD_READS each
        of the game's reads waits for the test. From disk, or from URL."""
        scripts = [self.cdp('Page.addScriptToEvaluateOnNewDocument',
                            source=chromium.CLEAR_STORES)]
        if hold_reads:
            scripts.append(self.cdp('Page.addScriptToEvaluateOnNewDocument', source=HOLD_READS))
        try:
            # From another page, or the browser would count it a reload.
            self.driver.get('about:blank')
            self.driver.get(url or 'file://' + os.path.abspath(PAGE))
        finally:
            for script in scripts:
                self.cdp('Page.removeScriptToEvaluateOnNewDocument', **script)
        self.wait_until(self.log, 'the page shows nothing')

    def send_lines(self, *lines):
        self.run_js("""
            const field = document.getElementById('reply');
            for (const line of arguments) {
              field.value = line;
              field.form.requestSubmit();
            }""", *lines)

    def log(self):
        return self.run_js("return Array.from(document.querySelectorAll('#log > div > div'), (r) => r.textContent)")

    def queued(self):
        return self.run_js("return Array.from(document.querySelectorAll('#queue > li'), (r) => r.textContent)")

    def field(self):
        return self.driver.find_element(By.ID, 'reply')

    def wait_until(self, condition, message, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while not (result := condition()):
            if time.monotonic() > deadline:
                self.fail(message() if callable(message) else message)
            time.sleep(0.02)
        return result

    def wait_for_log(self, expected):
        deadline = time.monotonic() + WAIT_SECONDS
        while (actual := self.log()) != expected:
            if time.monotonic() > deadline:
                self.assertEqual(expected, actual, 'the log, line by line')
            time.sleep(0.02)

    def key(self, key, code, text='', modifiers=0):
        """A key pressed as the keyboard sends it, to the focused element."""
        self.cdp('Input.dispatchKeyEvent', type='keyDown' if text else 'rawKeyDown', key=key,
                 windowsVirtualKeyCode=code, text=text, unmodifiedText=text, modifiers=modifiers)
        self.cdp('Input.dispatchKeyEvent', type='keyUp', key=key, windowsVirtualKeyCode=code,
                 modifiers=modifiers)

    def enter(self):
        self.key('Enter', 13, '\r')

    def ctrl_d(self):
        self.key('d', 68, modifiers=2)

    def insert_text(self, text):
        self.cdp('Input.insertText', text=text)

    def type_keys(self, text):
        """Types TEXT key by key; a tab or a control character, which no key
        puts into a form field, arrives as a keyboard's own text does."""
        for character in text:
            if character == '\t' or ord(character) < 32:
                self.insert_text(character)
            else:
                self.field().send_keys(character)

    def type_line(self, typed):
        """Types one line the way the class's player does, and its ending."""
        self.type_keys(typed.text)
        if typed.ending == '\n':
            self.enter()
        else:
            self.ctrl_d()

    def paste(self, text):
        self.run_js('''
            const data = new DataTransfer();
            data.setData('text/plain', arguments[0]);
            document.getElementById('reply').dispatchEvent(
                new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
        ''', text)

    def beeps(self):
        return self.run_js('return window.beeps')

    def game_over(self):
        return self.run_js("return document.getElementById('log').dataset.game") == 'over'

    def turn(self, answered=None, seconds=WAIT_SECONDS):
        """Waits until the page marks that the game waits for the player, or
        that it is over; returns the log then, or None once it is over.
        ANSWERED, the log at the wait just answered, is not a new wait."""
        def mark():
            game, log = self.run_js('''
                return [document.getElementById('log').dataset.game ?? null,
                        Array.from(document.querySelectorAll('#log > div > div'), (r) => r.textContent)]''')
            return (game == 'over' or game == 'waiting' and log != answered) and (game, log)
        game, log = self.wait_until(mark, lambda: f'the game neither waits nor ends: {self.log()[-20:]}',
                                    seconds)
        return log if game == 'waiting' else None

    def press(self, element_id):
        """Presses a button as the class's player does: with the mouse, or
        on a phone with a finger's tap."""
        element = self.driver.find_element(By.ID, element_id)
        if not self.DEVICE:
            element.click()
            return
        x, y = self.run_js('''
            arguments[0].scrollIntoView({block: 'center'});
            const box = arguments[0].getBoundingClientRect();
            return [box.x + box.width / 2, box.y + box.height / 2]''', element)
        self.cdp('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        self.cdp('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def saved_record(self):
        """The file that "Zapisz przebieg" saves, as bytes."""
        folder = tempfile.mkdtemp(prefix='downloads-')
        try:
            self.cdp('Browser.setDownloadBehavior', behavior='allow', downloadPath=folder)
            self.press('save')
            # Finished once Chromium has renamed its file in progress to
            # the file's own name: the folder then holds no other.
            names = self.wait_until(
                lambda: (names := os.listdir(folder)) and not any(n.endswith('.crdownload') for n in names)
                and names, 'nothing was saved', seconds=120)
            self.assertEqual(1, len(names), names)
            self.assertRegex(names[0], r'^racing-manager-\d{4}-\d\d-\d\d-\d{4}\.txt$')
            with open(os.path.join(folder, names[0]), 'rb') as record:
                return record.read()
        finally:
            # A download still under way when a check failed must not hide
            # the failure behind its own.
            shutil.rmtree(folder, ignore_errors=True)

    def assert_same_lines(self, expected, actual, what):
        """EXPECTED and ACTUAL the same lines; else the first that differs,
        which a diff of half a million lines would bury."""
        if expected == actual:
            return
        first = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
                     min(len(expected), len(actual)))
        self.fail(f'{what}: {len(actual)} lines against {len(expected)}; from line {first + 1}, '
                  f'expected {expected[first:first + 3]}, got {actual[first:first + 3]}')

    def refused(self, count):
        """The log of level 4 and COUNT refused purchases at race 1, each
        echoed below the prompt that reads it: the golden game of one
        refusal, its refusal repeated."""
        waits = self.reference('race1_refusal').waits
        return waits[1] + waits[2][len(waits[1]):] * count

    def at_race_2(self):
        """A new game of won_level1's first two replies, typed; the log at
        race 2's menu, where it then waits."""
        self.open_page()
        game = Game.of('won_level1')
        self.play_turns(game, 2)
        return self.turn(game.waits[-1])

    def paste_refusals(self, count, url=None, metered=False):
        """A new game at level 4, COUNT refusals pasted at race 1's prompt;
        returns the log where they were pasted. METERED, the game reads
        none of them until the test lets it (let_read)."""
        expected = self.refused(0)
        self.open_page(url=url, hold_reads=metered)
        if metered:
            self.run_js(METERED_READS)
        prompt = self.first_prompt()
        self.type_line(Typed('4', '\n'))
        at_race_1 = self.turn(prompt)
        self.assertEqual(expected, at_race_1)
        if metered:
            self.run_js('window.allowReads(0)')
        self.paste('4\n' * count)
        return at_race_1

    def let_read(self, count, wait=True):
        """Lets a metered game take COUNT more reads; WAIT, until it has
        taken them, and those of a trickle, and the page has drawn all they
        wrote."""
        self.run_js('window.allowReads(window.readsLeft + arguments[0])', count)
        if not wait:
            return
        self.wait_until(lambda: self.run_js(
                            'return window.trickleLeft + window.readsLeft === 0 && window.heldReads.length > 0'),
                        'the game did not read the replies it was let', seconds=120)
        self.driver.execute_async_script('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))')

    def live_regions(self):
        """The page's live regions now, by their DOM nodes: those whose new
        text a screen reader says."""
        nodes = self.cdp('Accessibility.getFullAXTree')['nodes']
        return {node.get('backendDOMNodeId') for node in nodes if not node.get('ignored') and any(
            p['name'] == 'live' and p['value'].get('value') in ('polite', 'assertive')
            for p in node.get('properties', []))}

    def announced(self, text, regions):
        """Whether TEXT is now in one of REGIONS, live regions the page had
        before it came: a screen reader says what comes into one."""
        nodes = self.cdp('Accessibility.getFullAXTree')['nodes']
        parents = {child: node for node in nodes for child in node.get('childIds', [])}
        for node in nodes:
            if (node.get('role') or {}).get('value') == 'StaticText' and \
                    text in (node.get('name') or {}).get('value', ''):
                while node is not None:
                    if node.get('backendDOMNodeId') in regions:
                        return True
                    node = parents.get(node['nodeId'])
        return False

    def in_view(self, element_id):
        """Whether the element is drawn within the viewport, whole."""
        return self.run_js('''
            const box = document.getElementById(arguments[0]).getBoundingClientRect();
            return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight''', element_id)

    def offers(self):
        """The kept games offered, by the names of their buttons."""
        return self.run_js('''return document.getElementById('kept').hidden ? [] :
            Array.from(document.querySelectorAll('#kept button'), (button) => button.textContent)''')

    def press_offer(self, index):
        self.driver.find_elements(By.CSS_SELECTOR, '#kept button')[index].click()

    def first_prompt(self):
        """The log when the game first waits: the opening of every game."""
        log = self.turn()
        self.assertIsNotNone(log, 'the game ended without asking anything')
        self.assertTrue(log, 'the game waits before it shows anything')
        opening = Game.of('won_level1').expected()
        self.assertEqual(opening[:len(log)], log, 'the log at the first prompt')
        return log

    def play_turns(self, game, count=None, at_wait=lambda: None):
        """Types GAME's lines, each once the game waits for it: COUNT of
        them, or up to the end of the game. AT_WAIT checks each wait."""
        while count is None or len(game.waits) < count:
            log = self.turn(game.waits[-1] if game.waits else None)
            if log is None:
                return
            self.assertLess(len(game.waits), len(game.typed), 'the game waits past the end of input')
            at_wait()
            game.waits.append(log)
            self.type_line(game.typed[len(game.waits) - 1])

    def finish(self, game, beeps_before=0, bells=None):
        """Checks the end of GAME: the log with each echo below the prompt
        whose read took it, one beep a bell, and no field for replies."""
        self.wait_until(self.game_over, 'no "Nowa gra" after the farewell')
        expected = game.expected()
        self.wait_for_log(expected)
        for number, before in enumerate(game.waits, 1):
            self.assertEqual(expected[:len(before)], before, f'the log at wait {number}')
        bells = game.bells() if bells is None else bells
        self.assertEqual(bells, self.beeps() - beeps_before, 'beeps, one per bell line')
        self.assertFalse(self.field().is_enabled(), 'the field takes replies after the game')

    def play(self, input_name, output_name=None):
        """Types INPUT_NAME's replies as the game waits for them; checks the
        final log and the beeps against OUTPUT_NAME. Returns the game."""
        game = Game.of(input_name, output_name)
        beeps_before = self.beeps()
        self.play_turns(game)
        self.finish(game, beeps_before)
        return game

    def reference(self, name):
        """NAME's game as the page plays it, checked; played on a page of
        its own the first time."""
        if name not in PLAYED:
            self.open_page()
            PLAYED[name] = self.play(name)
        return PLAYED[name]

    def play_every_transcript(self):
        names = transcript_names()
        same = same_games()
        self.assertIn('won_level1', names)
        self.assertIn('ctrl_z_ends_input', same)
        for name in names:
            with self.subTest(transcript=name):
                self.open_page()
                self.play(name, same.get(name, name))


def suites(namespace):
    """The classes of the test file whose globals are NAMESPACE, one CTest
    test each."""
    return sorted(name for name, value in namespace.items()
                  if isinstance(value, type) and issubclass(value, unittest.TestCase)
                  and unittest.defaultTestLoader.getTestCaseNames(value))


def main(namespace):
    """Runs the test file whose globals are NAMESPACE: --list names its
    suites; otherwise PAGE TRANSCRIPTS_DIR [unittest arguments]."""
    if sys.argv[1:] == ['--list']:
        print('\n'.join(suites(namespace)))
        return
    if len(sys.argv) < 3:
        sys.exit(f'usage: {sys.argv[0]} PAGE TRANSCRIPTS_DIR [unittest arguments]')
    global PAGE, TRANSCRIPTS
    PAGE, TRANSCRIPTS = sys.argv[1], sys.argv[2]
    namespace.update(PAGE=PAGE, TRANSCRIPTS=TRANSCRIPTS)
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2, exit=False).result
    failed = {getattr(test, 'test_case', test).id().removeprefix('__main__.')
              for test, _ in result.failures + result.errors}
    for name in sorted(failed):
        print(f'repro: /usr/bin/python3 {sys.argv[0]} {PAGE} {TRANSCRIPTS} {name}')
    sys.exit(not result.wasSuccessful())
