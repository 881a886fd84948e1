#!/usr/bin/python3
"""The browser page, played in headless Chromium as players would.

    test_page.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_page.py --list    its suites, one a line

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


# What the page keeps of its games, gone: the browser's stores of the
# origin, for the page that starts now.
CLEAR_STORES = '''
try {
  sessionStorage.clear();
  localStorage.clear();
  indexedDB.deleteDatabase('racing-manager.');
} catch {}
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
                            source=CLEAR_STORES)]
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


class TranscriptsTest(PageTestCase):
    def test_every_transcript_typed_key_by_key(self):
        self.play_every_transcript()


class InsertTextTest(PageTestCase):
    """A phone's keyboard or dictation that hands over text, not keys."""
    DEVICE = PHONE

    def type_keys(self, text):
        if text:
            self.insert_text(text)

    def test_every_transcript_through_insert_text(self):
        self.play_every_transcript()


class CompositionTest(PageTestCase):
    """An IME that composes each line and then commits it."""
    DEVICE = PHONE

    def type_keys(self, text):
        for end in range(1, len(text) + 1):
            self.cdp('Input.imeSetComposition', text=text[:end], selectionStart=end, selectionEnd=end)
        if text:
            self.insert_text(text)

    def test_every_transcript_through_composition(self):
        self.play_every_transcript()


class KeyCode229Test(PageTestCase):
    """A phone keyboard whose every key event says only 229, 'being
    composed', while its text arrives apart from the key."""
    DEVICE = PHONE

    def type_keys(self, text):
        for character in text:
            self.cdp('Input.dispatchKeyEvent', type='rawKeyDown', key='Unidentified',
                     windowsVirtualKeyCode=229)
            self.insert_text(character)
            self.cdp('Input.dispatchKeyEvent', type='keyUp', key='Unidentified',
                     windowsVirtualKeyCode=229)

    def test_every_transcript_through_key_code_229(self):
        self.play_every_transcript()


class RepliesTest(PageTestCase):
    def test_each_input_path_sends_the_line(self):
        # Each, at the level prompt, must send exactly "1\n": the game goes
        # on to wait at race 1's menu as in a game typed line by line.
        level_one = self.reference('won_level1').waits[1]
        cases = [
            ('keys', lambda: (self.type_keys('1'), self.enter())),
            ('the form submitted', lambda: (self.type_keys('1'),
                                           self.run_js("document.getElementById('reply-form').requestSubmit()"))),
            ('insertText with the line end', lambda: self.insert_text('1\n')),
            ('a paste with the line end', lambda: self.paste('1\n')),
            ('a typed line, corrected', lambda: (self.type_keys('37'), self.field().send_keys(
                Keys.BACKSPACE, Keys.BACKSPACE, '1'), self.enter())),
        ]
        for why, typing in cases:
            with self.subTest(why):
                self.open_page()
                prompt = self.first_prompt()
                typing()
                self.assertEqual(level_one, self.turn(prompt), 'the log at the next wait')
                self.assertEqual('', self.field().get_attribute('value'))

    def test_pasted_lines_are_sent_one_by_one_in_turn(self):
        # The last line has no line end, so it stays in the field until
        # Enter; each of the others is read where the game asks for it, so
        # the game first waits for the seventh, the one in the field.
        played = self.reference('won_level1')
        self.open_page()
        prompt = self.first_prompt()
        self.paste('1\n2\r\n3\r1\n4\n5\n1')
        self.assertEqual('1', self.field().get_attribute('value'))
        self.assertEqual(played.waits[6], self.turn(prompt), 'the log at the next wait')
        self.assertEqual([], self.queued())
        self.enter()
        self.wait_until(self.game_over, 'no "Nowa gra" after the farewell')
        self.wait_for_log(played.expected())

    def test_lines_sent_ahead_wait_in_view_until_read(self):
        # The game, held at each read, stands for one slower than the
        # player: the lines sent meanwhile are shown in order below the log,
        # and each moves into it below the prompt that reads it.
        waits = self.reference('won_level1').waits
        self.open_page(hold_reads=True)
        self.wait_for_log(waits[0])
        self.send_lines('1', '2', '3')
        self.wait_until(lambda: self.queued() == ['1', '2', '3'], lambda: f'queued: {self.queued()}')
        self.assertEqual(waits[0], self.log())
        for read, queued in ((1, ['2', '3']), (2, ['3']), (3, [])):
            self.run_js('window.heldReads.shift()()')
            self.wait_for_log(waits[read])
            self.wait_until(lambda: self.queued() == queued, lambda: f'queued: {self.queued()}')
        self.assertTrue(self.run_js("return document.getElementById('queue').hidden"))

    def test_a_paste_waits_shown_in_part_and_a_line_typed_meanwhile_in_full(self):
        # The first ten, and how many more: a paste of thousands would take
        # the page long to draw at each reply the game reads, and fill the
        # screen. A line the player types then is shown after the count.
        prompt = self.reference('won_level1').waits[0]
        self.open_page(hold_reads=True)
        self.wait_for_log(prompt)
        self.paste('7\n' * 500)
        self.wait_until(lambda: self.queued() == ['7'] * 10 + ['… i jeszcze 490'],
                        lambda: f'queued: {self.queued()[:3]}...{self.queued()[-3:]}, {len(self.queued())} in all')
        self.type_line(Typed('3', '\n'))
        self.wait_until(lambda: self.queued() == ['7'] * 10 + ['… i jeszcze 490', '3'],
                        lambda: f'queued: {self.queued()[:3]}...{self.queued()[-3:]}, {len(self.queued())} in all')

    def test_ctrl_d(self):
        # On an empty field Ctrl-D ends the input: the game plays on with 0
        # for each reply. After text, it sends the text with no line end.
        cases = [('', 'empty_input'), ('4', 'level4_then_input_ends')]
        for text, name in cases:
            with self.subTest(text=text):
                self.open_page()
                prompt = self.first_prompt()
                self.type_keys(text)
                self.ctrl_d()
                if text:
                    self.ctrl_d()
                self.wait_until(self.game_over, 'the game did not end')
                # Both typed at the first prompt; the end of input shows nothing.
                game = Game(name, typed_input(text.encode('ascii')))
                game.waits = [prompt] * len(game.typed)
                self.wait_for_log(game.expected())

    def test_a_reply_split_by_ctrl_d_is_one_row_as_the_game_read_it(self):
        # "1", Ctrl-D, then "2" and Enter: the game reads 12, and a terminal
        # shows 12 on one line; the log and the record as for 12 typed.
        def after(typing):
            self.open_page()
            prompt = self.first_prompt()
            typing()
            self.turn(prompt)
            return prompt, self.log(), self.saved_record()
        prompt, whole, record = after(lambda: (self.type_keys('12'), self.enter()))
        self.assertEqual('12', whole[len(prompt)])
        _, split, split_record = after(lambda: (self.type_keys('1'), self.ctrl_d(), self.type_keys('2'),
                                                self.enter()))
        self.assertEqual(whole, split, 'the log')
        self.assertEqual(record, split_record, 'the saved record')

    def test_a_huge_paste_and_a_huge_line_are_read_by_the_rules(self):
        # 100 KB of replies: the game reads what it needs and ends; a line
        # of 10,000 digits is out of range, so the input fails at once. Each
        # line the game reads, it reads where it waits for it when typed.
        cases = [
            ('100 KB paste', '1\n2\n3\n1\n4\n5\n1\n' + '5\n' * 51200, 'won_level1'),
            ('10,000 digits', '9' * 10000 + '\n', 'level_out_of_range'),
        ]
        for why, text, name in cases:
            with self.subTest(why):
                waits = self.reference(name).waits
                self.open_page()
                self.first_prompt()
                self.paste(text)
                self.wait_until(self.game_over, 'the game did not end')
                game = Game(name, [Typed(line, '\n') for line in text.split('\n')[:-1]])
                game.waits = waits
                self.wait_for_log(game.expected())
                self.assertEqual([], self.queued(), 'lines never read stay queued')
                width = self.run_js('return [document.documentElement.scrollWidth, innerWidth]')
                self.assertLessEqual(width[0], width[1], 'the page scrolls sideways')


class SendButtonTest(PageTestCase):
    """A phone's number pad may have no Return key (iOS's has none): a send
    control beside the field, on every layout, tapped with a finger."""
    DEVICE = PHONE
    LAYOUTS = [
        ('a desktop window', {'width': 1280, 'height': 1000, 'deviceScaleFactor': 1, 'mobile': False}),
        ('a 390x844 phone', PHONE),
        ('a small phone, its keyboard up', {'width': 320, 'height': 315, 'deviceScaleFactor': 2, 'mobile': True}),
        ('400% of 1280x1024', {'width': 320, 'height': 256, 'deviceScaleFactor': 4, 'mobile': False}),
    ]

    def test_wyslij_beside_the_field_sends_as_enter_does(self):
        try:
            for why, metrics in self.LAYOUTS:
                with self.subTest(why):
                    self.cdp('Emulation.setDeviceMetricsOverride', **metrics)
                    self.open_page()
                    prompt = self.first_prompt()
                    text, send, field, inputmode = self.run_js('''
                        const send = document.getElementById('send');
                        const field = document.getElementById('reply');
                        field.scrollIntoView({block: 'nearest'});
                        const box = (e) => { const b = e.getBoundingClientRect();
                                             return [b.left, b.top, b.right, b.bottom]; };
                        return [send.textContent, box(send), box(field), field.getAttribute('inputmode')]''')
                    self.assertEqual('Wyślij', text)
                    self.assertEqual('numeric', inputmode)
                    self.assertGreaterEqual(send[2] - send[0], 44, 'its width')
                    self.assertGreaterEqual(send[3] - send[1], 44, 'its height')
                    self.assertGreaterEqual(send[0], field[2], 'not right of the field')
                    self.assertTrue(send[1] < field[3] and field[1] < send[3], 'not on the field\'s row')
                    self.type_keys('1')
                    # The focus never leaves the field, or a phone's
                    # keyboard would go down and up again.
                    self.run_js('''
                        window.blurs = 0;
                        document.getElementById('reply').addEventListener('blur', () => { window.blurs += 1; });''')
                    self.press('send')
                    log = self.turn(prompt)
                    self.assertEqual(prompt + ['1'], log[:len(prompt) + 1], 'the log at the next wait')
                    self.assertEqual('', self.field().get_attribute('value'))
                    self.assertEqual(self.field(), self.driver.switch_to.active_element, 'the focus')
                    self.assertEqual(0, self.run_js('return window.blurs'), 'the field lost the focus')
        finally:
            self.cdp('Emulation.setDeviceMetricsOverride', **PHONE)


class GameOverTest(PageTestCase):
    def test_the_end_says_so_and_an_enter_after_the_farewell_keeps_the_score(self):
        # The last reply and Enter again at once, as a player in a hurry
        # types: the keys reach "Nowa gra", focused at the end, and the
        # score stays.
        self.open_page()
        game = Game.of('won_level1')
        self.play_turns(game, len(game.typed) - 2)
        self.turn(game.waits[-1])
        self.type_keys(game.typed[-2].text)
        for _ in range(3):
            self.enter()
        self.wait_until(self.game_over, 'the game did not end')
        finished = self.log()
        self.assertEqual(golden_lines('won_level1')[-1], finished[-1], 'the farewell is last')
        button = self.driver.find_element(By.ID, 'new-game')
        self.assertEqual(button, self.driver.switch_to.active_element, 'the focus at the end')
        for keys in (Keys.ENTER, ' ', '1' + Keys.ENTER):
            ActionChains(self.driver).send_keys(keys).perform()
        self.assertEqual(finished, self.log())
        self.assertTrue(self.game_over())
        # A line of the page's own right under the game's last, with the
        # score's number, and the field named for the end.
        score = golden_lines('won_level1')[-2].split()[-1]
        end = self.run_js('''
            const end = document.getElementById('end');
            const last = document.querySelector('#log > div:last-child > div:last-child').getBoundingClientRect();
            const box = end.getBoundingClientRect();
            return [end.textContent, last.bottom <= box.top && box.top - last.bottom < 40,
                    end.previousElementSibling.id]''')
        self.assertEqual([f'Koniec gry, wynik: {score}. Nową grę zaczyna przycisk „Nowa gra”.', True, 'log'],
                         end)
        self.assertEqual(FIELD_NAME_OVER,
                         self.run_js("return document.getElementById('reply').labels[0].textContent"))
        time.sleep(1.2)
        self.assertEqual(finished, self.log())
        self.assertTrue(self.game_over())

        self.assertEqual('Nowa gra', button.text)
        # Pressed on purpose, a moment after the end.
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_until(lambda: not self.game_over(), '"Nowa gra" stays after a click')
        self.assertEqual(self.field(), self.driver.switch_to.active_element)
        # A fresh game: the first one's ended input is not carried over.
        self.play('won_level2')

    def test_the_end_in_every_layout(self):
        # At the end of a game played to its end at once: the score, minus
        # and all, said in a live region the page had from the start; the
        # focused "Nowa gra" in view, the page at its end without "Na
        # koniec"; "Wyślij" as closed as the field, and no wider.
        layouts = [
            ('a desktop window', {'width': 1280, 'height': 1000, 'deviceScaleFactor': 1, 'mobile': False},
             'won_level1'),
            ('a small phone, its keyboard up', {'width': 320, 'height': 315, 'deviceScaleFactor': 2, 'mobile': True},
             'level_out_of_range'),
            ('400% of 1280x1024', {'width': 320, 'height': 256, 'deviceScaleFactor': 4, 'mobile': False},
             'won_level1'),
        ]
        look = '''
            const send = document.getElementById('send');
            const style = getComputedStyle(send);
            return [send.disabled, send.getBoundingClientRect().width, style.backgroundColor, style.color]'''
        try:
            for why, metrics, name in layouts:
                with self.subTest(why):
                    self.cdp('Emulation.setDeviceMetricsOverride', **metrics)
                    self.open_page()
                    self.first_prompt()
                    regions = self.live_regions()
                    playing = self.run_js(look)
                    with open(os.path.join(TRANSCRIPTS, name + '.in'), encoding='ascii') as replies:
                        self.paste(replies.read())
                    self.wait_until(self.game_over, 'the game did not end')
                    score = golden_lines(name)[-2].split()[-1]
                    end = f'Koniec gry, wynik: {score}. Nową grę zaczyna przycisk „Nowa gra”.'
                    self.assertEqual(end, self.driver.find_element(By.ID, 'end').text)
                    self.assertTrue(self.announced(end, regions), 'the end line in no live region')
                    self.assertEqual('new-game', self.run_js('return document.activeElement.id'))
                    self.wait_until(lambda: self.in_view('new-game'),
                                    lambda: f'"Nowa gra" out of view: {self.run_js("return [scrollY, innerHeight]")}')
                    self.assertFalse(self.driver.find_element(By.ID, 'to-end').is_displayed(),
                                     '"Na koniec" with nothing scrolled')
                    closed = self.run_js(look)
                    self.assertEqual([False, True], [playing[0], closed[0]], '"Wyślij" disabled')
                    self.assertEqual(playing[1], closed[1], 'the width of "Wyślij"')
                    self.assertNotEqual(playing[2:], closed[2:], 'a disabled "Wyślij" looks enabled')
        finally:
            self.cdp('Emulation.clearDeviceMetricsOverride')

    def test_a_reload_resumes_the_game(self):
        # After race 2, at race 3's menu: the reload plays the replies again
        # to the same log, silently, and the game goes on to the same score.
        game = Game.of('won_level1')
        self.open_page()
        self.play_turns(game, 3)
        at_race_3 = self.turn(game.waits[-1])
        rung = self.beeps()
        self.assertGreater(rung, 0)
        self.driver.refresh()
        self.assertEqual(at_race_3, self.turn(), 'the log where the reloaded game waits')
        self.assertEqual(0, self.beeps(), 'the bells of the replayed races rang again')
        self.assertEqual(self.field(), self.driver.switch_to.active_element)
        self.play_turns(game)
        self.finish(game, bells=game.bells() - rung)

        # A finished game comes back, score and all, at every reload until
        # "Nowa gra", which the game over starts without asking.
        finished = self.log()
        for _ in range(2):
            self.driver.refresh()
            self.wait_until(self.game_over, 'the finished game did not come back')
            self.wait_for_log(finished)
            self.assertFalse(self.field().is_enabled(), 'the field takes replies after the game')
            self.assertTrue(self.driver.find_element(By.ID, 'new-game').is_displayed())
        self.driver.find_element(By.ID, 'new-game').click()
        self.first_prompt()
        self.driver.refresh()
        self.first_prompt()
        self.assertFalse(self.game_over())

    def test_the_game_comes_back_in_its_tab(self):
        # The page opened anew in the tab, or reloaded: the tab names its
        # game, which the browser keeps.
        at_race_2 = self.reference('won_level1').waits[2]
        with static_host() as url:
            for why, again in (('opened anew', lambda: (self.driver.get('about:blank'), self.driver.get(url))),
                               ('a reload', self.driver.refresh)):
                with self.subTest(why):
                    self.open_page(url=url)
                    self.first_prompt()
                    game = Game.of('won_level1')
                    self.play_turns(game, 2)
                    self.assertEqual(at_race_2, self.turn(game.waits[-1]))
                    again()
                    self.assertEqual(at_race_2, self.turn(), 'the log where the game comes back')

    def test_new_game_forgets_the_last_one(self):
        # A game ended by "Nowa gra" mid-way is not what a reload brings back.
        at_race_2 = self.reference('won_level1').waits[2]
        at_race_1 = self.reference('won_level2').waits[1]
        self.open_page()
        game = Game.of('won_level1')
        self.play_turns(game, 2)
        self.assertEqual(at_race_2, self.turn(game.waits[-1]))
        self.type_keys('')
        self.ctrl_d()
        self.wait_until(self.game_over, 'the game did not end')
        self.driver.find_element(By.ID, 'new-game').click()
        self.first_prompt()
        game = Game.of('won_level2')
        self.play_turns(game, 1)
        self.assertEqual(at_race_1, self.turn(game.waits[-1]))
        self.driver.refresh()
        self.assertEqual(at_race_1, self.turn(), 'the log where the reloaded game waits')


# Counts what the page writes to the browser's storage, and its writes of
# history entries: keeping a reply must cost the same at any length.
STORE_SPY = '''
window.stores = {chars: 0, history: 0};
const setItem = Storage.prototype.setItem;
Storage.prototype.setItem = function (key, value) {
  window.stores.chars += String(key).length + String(value).length;
  return setItem.call(this, key, value);
};
const put = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function (value, key) {
  window.stores.chars += JSON.stringify(value).length + JSON.stringify(key ?? null).length;
  return put.call(this, value, key);
};
for (const name of ['pushState', 'replaceState']) {
  const original = History.prototype[name];
  History.prototype[name] = function (...rest) {
    window.stores.history += JSON.stringify(rest[0] ?? null).length;
    return original.apply(this, rest);
  };
}
'''


class KeepingTest(PageTestCase):
    """What the page keeps of a game for a reload, a reply at a time."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cdp('Page.addScriptToEvaluateOnNewDocument', source=STORE_SPY)

    def stored(self):
        return self.run_js('return window.stores.chars + window.stores.history')

    def test_storing_a_reply_costs_the_same_at_any_length(self):
        # Each reply pasted goes into the storage once; the engine bought
        # after 10,000 refusals stores no more than after 1,000, but for the
        # count's one more digit: nothing is written whole, in the stores
        # or the history entry.
        bought = {}
        for count in (1000, 10000):
            log = self.turn(self.paste_refusals(count), seconds=120)
            self.assertLess(self.stored(), 2 * len('4\n') * (count + 1) + 1000,
                            'the storage took each reply more than once')
            before = self.stored()
            self.type_line(Typed('2', '\n'))
            self.turn(log)
            bought[count] = self.stored() - before
        self.assertLessEqual(bought[10000], bought[1000] + 1, f'characters stored for one reply: {bought}')

    def test_a_reload_keeps_every_kind_of_reply(self):
        # The game comes back as the game read it: lines, text that Ctrl-D
        # sent without its line end, a long paste, and the end of input,
        # after which the game played itself to its end.
        def typed(*lines):
            def play():
                self.open_page()
                log = self.first_prompt()
                for line in lines:
                    self.type_line(line)
                    log = self.turn(log)
            return play
        cases = [
            ('typed lines', typed(Typed('1', '\n'), Typed('2', '\n'))),
            ('text that Ctrl-D sent', typed(Typed('1', '\x04'))),
            ('the end of input', typed(Typed('4', '\n'), Typed('', '\x04'))),
            ('250 refusals pasted', lambda: self.turn(self.paste_refusals(250))),
        ]
        for why, play in cases:
            with self.subTest(why):
                play()
                before = self.log(), self.game_over(), self.saved_record()
                self.driver.refresh()
                self.turn()
                self.assertEqual(before, (self.log(), self.game_over(), self.saved_record()),
                                 'the log, the end and the record of the reloaded game')

    def test_a_game_dropped_for_a_new_one_is_forgotten(self):
        # The older game has read more replies than the new one: a reload
        # brings the new one, and no other tab is offered the old.
        at_race_1 = self.reference('won_level1').waits[1]
        with static_host() as url:
            for where in (url, None):
                with self.subTest(hosted=where is not None):
                    self.turn(self.paste_refusals(5, where))
                    self.press('new-game')
                    self.press('confirm-new')
                    prompt = self.first_prompt()
                    self.type_line(Typed('1', '\n'))
                    self.assertEqual(at_race_1, self.turn(prompt))
                    self.driver.refresh()
                    self.assertEqual(at_race_1, self.turn(), 'the log where the reloaded game waits')
                    first = self.driver.current_window_handle
                    self.driver.switch_to.new_window('tab')
                    self.driver.get(where or 'file://' + os.path.abspath(PAGE))
                    self.first_prompt()
                    self.assertEqual([], self.offers(), 'a dropped game, or one a tab plays, offered')
                    self.driver.close()
                    self.driver.switch_to.window(first)

    def test_a_game_an_older_page_kept_comes_back(self):
        # Where the pages of 1.1.0 to 1.4.0 kept the tab's game, and the
        # games 1.2.0 to 1.4.0 kept beyond it, offered in a tab of its own.
        at_race_2 = self.reference('won_level1').waits[2]
        cases = [
            ('1.1.0, in the storage', "sessionStorage.setItem('racing-manager.replies', '[\"1\\\\n\", \"2\\\\n\"]');"),
            ('1.1.0, in the history entry', "history.replaceState({replies: ['1\\n', '2\\n']}, '');"),
            ('1.4.0, in the tab\'s storage', "sessionStorage.setItem('racing-manager.game', '7'); "
             "sessionStorage.setItem('racing-manager.7.0', '1\\n'); sessionStorage.setItem('racing-manager.7.1', '2\\n');"),
            ('1.4.0, in the history entry', "sessionStorage.setItem('racing-manager.game', '7'); "
             "history.replaceState({game: 7, record: '1\\n2\\n'}, '');"),
        ]
        for why, keep in cases:
            with self.subTest(why), static_host() as url:
                self.open_page(url=url)
                self.first_prompt()
                self.run_js('sessionStorage.clear(); history.replaceState(null, "");' + keep)
                self.driver.refresh()
                self.assertEqual(at_race_2, self.turn())
        with self.subTest('1.4.0, beyond the tab'), static_host() as url:
            self.open_page(url=url)
            self.first_prompt()
            self.run_js("localStorage.setItem('racing-manager.shelf.7', JSON.stringify({at: Date.now(), record: '1\\n2\\n'}))")
            self.driver.get('about:blank')
            self.driver.get(url)
            prompt = self.first_prompt()
            self.wait_until(lambda: len(self.offers()) == 1, lambda: f'offered: {self.offers()}')
            self.press_offer(0)
            self.assertEqual(at_race_2, self.turn(prompt))


class NavigationTest(PageTestCase):
    """The page left during a long paste and come back to, by each way a
    browser has, hosted with its worker and from disk: the game comes back
    with every reply the page had taken, never fewer."""
    COUNT = 100000

    def test_no_reply_lost_whatever_the_navigation(self):
        ways = [
            ('Back', lambda url: (self.driver.get('about:blank'), self.driver.back())),
            ('Forward', lambda url: (self.driver.back(), self.driver.forward())),
            ('a reload', lambda url: self.driver.refresh()),
            ('the address again', lambda url: self.driver.get(url)),
        ]
        disk = 'file://' + os.path.abspath(PAGE)
        with static_host() as hosted:
            self.driver.get(hosted)
            self.wait_until(lambda: self.run_js('return navigator.serviceWorker.controller !== null'),
                            'no service worker took the page')
            for number, ((way, go), url) in enumerate(
                    (way, url) for url in (hosted, disk) for way in ways):
                # Left a moment into the paste: 0.1 s to 0.4 s, of some 1.5 s.
                delay = 0.1 + 0.1 * (number % 4)
                with self.subTest(way=way, hosted=url == hosted, after=delay):
                    self.paste_refusals(self.COUNT, url)
                    time.sleep(delay)
                    self.assertTrue(self.run_js("return document.getElementById('log').dataset.game") == 'playing',
                                    'the paste was read before the page was left: nothing was tried')
                    go(url)
                    self.turn(seconds=120)
                    record = self.saved_record().decode('ascii').split('\n')
                    self.assertEqual(self.COUNT + 1, record.count('4'), 'the replies the game read')


class ShelfTest(PageTestCase):
    """One tab owns a game. A game another tab plays is never offered; one
    that no tab holds is offered in a tab whose own game has had no reply,
    named by where it stands, and taken up as it is stored at the press;
    a finished game is never offered, nor taken up unfinished."""

    def new_tab(self, url):
        self.driver.switch_to.new_window('tab')
        self.driver.get(url)
        self.first_prompt()
        return self.driver.current_window_handle

    @contextlib.contextmanager
    def tabs(self, url):
        """The page at URL in the class's own tab, its stores cleared, and
        the tabs opened meanwhile closed at the end: the class's tab stays,
        with what the class adds to each of its pages."""
        self.open_page(url=url)
        first = self.driver.current_window_handle
        try:
            yield
        finally:
            for handle in self.driver.window_handles:
                if handle != first:
                    self.driver.switch_to.window(handle)
                    self.driver.close()
            self.driver.switch_to.window(first)

    def close_tab(self, then):
        self.driver.close()
        self.driver.switch_to.window(then)

    def settled_offers(self):
        """The offers once the page has heard which games the tabs hold:
        the browser answers the page's question and then this one."""
        self.driver.execute_async_script('navigator.locks.query().then(() => setTimeout(arguments[0], 0))')
        return self.offers()

    def held(self):
        """How many games the tabs hold."""
        return self.driver.execute_async_script(
            'navigator.locks.query().then((locks) => arguments[0](locks.held.length))')

    def wait_for_offers(self, pattern):
        """The offers once there are as many as PATTERN's, each matching its
        pattern: the replies the game has read, and when it was played."""
        when = r' \(\d{1,2}\.\d\d, \d\d:\d\d\)$'
        return self.wait_until(
            lambda: len(offers := self.offers()) == len(pattern) and all(
                re.match('^' + re.escape(name) + when, offer) for name, offer in zip(pattern, offers)) and offers,
            lambda: f'offered: {self.offers()}, not {pattern}')

    def test_each_kept_game_is_offered_by_where_it_stands_while_no_tab_holds_it(self):
        won_level1 = self.reference('won_level1').waits
        won_level2 = self.reference('won_level2').waits
        with static_host() as url, self.tabs(url):
            # Tab A plays; B, opened meanwhile, is not offered A's game,
            # which A plays on and then closes: then B is, with all of it.
            a = self.new_tab(url)
            self.play_turns(Game.of('won_level1'), 2)
            self.assertEqual(won_level1[2], self.turn(won_level1[1]))
            b = self.new_tab(url)
            self.assertEqual([], self.settled_offers(), 'a game another tab plays offered')
            self.driver.switch_to.window(a)
            self.type_line(Typed('3', '\n'))
            self.assertEqual(won_level1[3], self.turn(won_level1[2]))
            self.driver.switch_to.window(b)
            self.assertEqual([], self.settled_offers(), 'a game another tab plays offered')
            self.driver.switch_to.window(a)
            self.close_tab(b)
            self.wait_for_offers(['Wznów grę: 1 2 3'])
            # C plays another game and is closed: each offered, the newest
            # first, and B takes up the first one A played.
            self.new_tab(url)
            self.wait_for_offers(['Wznów grę: 1 2 3'])
            self.type_line(Typed('2', '\n'))
            self.assertEqual(won_level2[1], self.turn(won_level2[0]))
            self.assertEqual([], self.offers(), 'offers over a game under way')
            self.close_tab(b)
            self.wait_for_offers(['Wznów grę: 2', 'Wznów grę: 1 2 3'])
            self.press_offer(1)
            self.assertEqual(won_level1[3], self.turn(won_level1[0]), 'the game A played, taken up')
            self.assertEqual([], self.offers(), 'offers over a game under way')
            # D is offered the other game alone; once D's own is under way,
            # a reload offers nothing.
            self.new_tab(url)
            self.wait_for_offers(['Wznów grę: 2'])
            self.type_line(Typed('1', '\n'))
            self.assertEqual(won_level1[1], self.turn(won_level1[0]))
            self.driver.refresh()
            self.assertEqual(won_level1[1], self.turn())
            self.assertEqual([], self.settled_offers(), 'offers over a game under way')

    def test_an_offer_is_taken_up_as_the_game_is_stored_when_pressed(self):
        # A plays and is closed; B is offered the game and keeps its button;
        # C takes the game up and plays on, or ends it. B's button, pressed
        # then, takes up only what is stored then, and nothing another tab
        # holds or has finished.
        won_level1 = self.reference('won_level1').waits
        rest = '\n'.join(typed.text for typed in Game.of('won_level1').typed[2:] if typed.ending == '\n') + '\n'
        cases = [
            # what C does, whether C is closed, what B's button brings
            ('played on', lambda: (self.type_line(Typed('3', '\n')), self.turn(won_level1[2])), True,
             won_level1[3]),
            ('held still', lambda: None, False, None),
            ('finished', lambda: (self.paste(rest), self.wait_until(self.game_over, 'the game did not end')),
             True, None),
        ]
        for why, play, closed, brought in cases:
            with self.subTest(why), static_host() as url, self.tabs(url):
                a = self.new_tab(url)
                self.play_turns(Game.of('won_level1'), 2)
                self.assertEqual(won_level1[2], self.turn(won_level1[1]))
                b = self.new_tab(url)
                self.driver.switch_to.window(a)
                self.close_tab(b)
                self.wait_for_offers(['Wznów grę: 1 2'])
                self.run_js("window.offered = document.querySelector('#kept button')")
                self.new_tab(url)
                self.press_offer(0)
                self.assertEqual(won_level1[2], self.turn(won_level1[0]), 'the game, taken up')
                play()
                if closed:
                    held = self.held()
                    self.close_tab(b)
                    self.wait_until(lambda: self.held() == held - 1, 'the closed tab holds its game still')
                else:
                    self.driver.switch_to.window(b)
                self.run_js('window.offered.click()')
                if brought:
                    self.assertEqual(brought, self.turn(won_level1[0]), 'the game, as it is stored')
                else:
                    self.wait_until(lambda: self.driver.find_element(By.ID, 'status').text,
                                    'no word of why the game is not taken up')
                    self.assertEqual(won_level1[0], self.log(), 'a game taken up that another tab holds or ended')
                    self.assertEqual([], self.settled_offers(), 'a game offered that another tab holds or ended')
                    self.new_tab(url)
                    self.assertEqual([], self.settled_offers(), 'a game offered that another tab holds or ended')


class LongGameTest(PageTestCase):
    def test_a_100_kb_paste_of_refusals_plays_every_reply_and_the_record_keeps_every_line(self):
        # Some 560,000 lines: the log keeps the newest 2,000 or more, as the
        # man page says, a line above says where the rest are, and the saved
        # record has them all.
        count = 51200
        expected = self.refused(count)
        at_race_1 = self.paste_refusals(count)
        log = self.turn(at_race_1, seconds=300)
        self.assertTrue(2000 <= len(log) <= 10000, f'{len(log)} lines in the log')
        self.assert_same_lines(expected[-len(log):], log, 'the log')
        self.assertTrue(self.driver.find_element(By.ID, 'earlier').is_displayed())
        self.assertEqual(EARLIER, self.driver.find_element(By.ID, 'earlier').text)
        record = self.saved_record().decode('ascii').split('\n')
        self.assertEqual('', record.pop(), 'the record\'s last line end')
        self.assert_same_lines(expected, record, 'the saved record')
        # And the next reply is read as any other: the engine bought.
        waits = self.reference('race1_refusal').waits
        self.type_line(Typed('2', '\n'))
        log = self.turn(log)
        self.assert_same_lines((expected + waits[3][len(waits[2]):])[-len(log):], log,
                               'the log after the next reply')


def in_ascii(text):
    """TEXT as `cat -v` shows its UTF-8 bytes: ^X, M-x, M-^X."""
    def shown(byte):
        low = byte & 0x7f
        text = '^' + chr(low + 64) if low < 32 else '^?' if low == 127 else chr(low)
        return 'M-' + text if byte >= 0x80 else text
    return ''.join('\t' if byte == 9 else shown(byte) for byte in text.encode('utf-8'))


class RecordTest(PageTestCase):
    def test_the_saved_record_is_the_log_line_for_line(self):
        # In ASCII, LF line ends: the game's lines as they are, and replies
        # beyond ASCII as cat -v shows them.
        def strange_reply():
            prompt = self.first_prompt()
            self.insert_text('zażółć\x01\x7f')
            self.enter()
            self.wait_until(self.game_over, 'the game did not end')
            self.assertIn('zażółć^A^?', self.log()[len(prompt)])
        cases = [('won_level1 typed', lambda: self.play('won_level1')),
                 ('a reply beyond ASCII', strange_reply)]
        for why, play in cases:
            with self.subTest(why):
                self.open_page()
                play()
                record = self.saved_record()
                self.assertTrue(record.isascii() and record.endswith(b'\n') and b'\r' not in record)
                self.assertEqual([in_ascii(line) for line in self.log()], record.decode().split('\n')[:-1])

    def test_the_score_is_copied_where_the_browser_cannot_share(self):
        self.cdp('Browser.grantPermissions', permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])
        self.open_page()
        share = self.driver.find_element(By.ID, 'share')
        self.first_prompt()
        self.assertFalse(share.is_displayed(), 'a score to copy before the end')
        game = self.play('won_level1')
        self.assertEqual('Kopiuj wynik', share.text)
        share.click()
        self.wait_until(lambda: self.driver.find_element(By.ID, 'status').text == 'Skopiowano wynik do schowka.',
                        lambda: f'the status line: {self.driver.find_element(By.ID, "status").text}')
        copied = self.driver.execute_async_script(
            'navigator.clipboard.readText().then(arguments[0], (e) => arguments[0](String(e)))')
        self.assertEqual(f'{TITLE}: {game.lines[-2]}', copied)


class NewGameTest(PageTestCase):
    def dialog_open(self):
        return self.run_js("return document.getElementById('confirm').open")

    def test_a_new_game_mid_game_once_the_player_says_so(self):
        waits = self.reference('won_level1').waits
        at_race_2 = self.at_race_2()
        # Kept by "Graj dalej" and by Escape: the game goes on where it was.
        for keep in (lambda: self.press('confirm-keep'), lambda: self.key('Escape', 27)):
            self.press('new-game')
            self.wait_until(self.dialog_open, 'no question before the game is dropped')
            self.assertEqual('Porzucić tę grę i zacząć nową?',
                             self.driver.find_element(By.ID, 'confirm-question').text)
            keep()
            self.wait_until(lambda: not self.dialog_open(), 'the question stays')
            self.assertEqual(at_race_2, self.log())
            self.assertEqual(self.field(), self.driver.switch_to.active_element)
        self.type_line(Typed('3', '\n'))
        self.assertEqual(waits[3], self.turn(at_race_2))
        # Dropped when the player says so: a new game, which a reload keeps.
        self.press('new-game')
        self.wait_until(self.dialog_open, 'no question before the game is dropped')
        self.press('confirm-new')
        self.assertEqual(waits[0], self.turn())
        self.assertEqual(self.field(), self.driver.switch_to.active_element)
        self.driver.refresh()
        self.assertEqual(waits[0], self.turn())
        # Nothing read yet, nothing to lose: no question.
        self.press('new-game')
        self.assertFalse(self.dialog_open())
        self.assertEqual(waits[0], self.turn())


# A browser that can share, as a phone's: what it was given to share.
SHARE_SPY = '''
navigator.share = (data) => {
  window.shared = data;
  return Promise.resolve();
};
navigator.canShare = () => true;
'''


class PhoneNewGameTest(NewGameTest):
    """The same on a phone, by taps, where the browser can share."""
    DEVICE = PHONE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cdp('Page.addScriptToEvaluateOnNewDocument', source=SHARE_SPY)

    def test_the_score_is_shared_where_the_browser_can(self):
        score = golden_lines('won_level1')[-2]
        self.open_page()
        self.play('won_level1')
        self.assertEqual('Udostępnij wynik', self.driver.find_element(By.ID, 'share').text)
        self.press('share')
        self.assertEqual({'title': TITLE, 'text': f'{TITLE}: {score}'},
                         self.wait_until(lambda: self.run_js('return window.shared'), 'nothing shared'))
        # From a host, its address too.
        with static_host() as url:
            self.driver.get(url)
            self.first_prompt()
            self.paste(open(os.path.join(TRANSCRIPTS, 'won_level1.in'), encoding='ascii').read())
            self.wait_until(self.game_over, 'the game did not end')
            self.press('share')
            shared = self.wait_until(lambda: self.run_js('return window.shared'), 'nothing shared')
            self.assertEqual(url, shared.get('url'))


class RecallTest(PageTestCase):
    def test_up_and_down_recall_the_lines_sent(self):
        waits = self.reference('won_level1').waits
        at_race_2 = self.at_race_2()
        up, down = (lambda: self.key('ArrowUp', 38)), (lambda: self.key('ArrowDown', 40))
        value = lambda: self.field().get_attribute('value')
        self.type_keys('3')
        # Up from the line being typed to the oldest and no further, Down
        # back to it and no further.
        for key, shown in ((up, '2'), (up, '1'), (up, '1'), (down, '2'), (down, '3'), (down, '3')):
            key()
            self.assertEqual(shown, value())
        self.enter()
        self.assertEqual(waits[3], self.turn(at_race_2))
        # Kept across a reload, as the game is; a recalled line is sent as
        # it stands: the fourth reply is the first again.
        self.driver.refresh()
        self.assertEqual(waits[3], self.turn())
        for shown in ('3', '2', '1'):
            up()
            self.assertEqual(shown, value())
        self.enter()
        self.assertEqual(waits[4], self.turn(waits[3]))


# Keeps each interval the page sets, so that a test can run one at once,
# without waiting for its time.
INTERVAL_SPY = '''
window.intervals = [];
const setIntervalFirst = window.setInterval;
window.setInterval = (task, ms, ...rest) => {
  window.intervals.push([task, ms]);
  return setIntervalFirst(task, ms, ...rest);
};
'''


class HostedTest(PageTestCase):
    """The page served with the files beside it that make it an application:
    installable, playable offline once visited, and told of a new version."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cdp('Page.addScriptToEvaluateOnNewDocument', source=INTERVAL_SPY)

    def test_installable_and_played_offline_once_visited(self):
        level_one = self.reference('won_level1').waits[1]
        folder = os.path.dirname(os.path.abspath(PAGE))
        try:
            with static_host() as url:
                self.driver.get('about:blank')
                self.driver.get(url)
                prompt = self.first_prompt()
                self.wait_until(lambda: self.run_js('return navigator.serviceWorker.controller !== null'),
                                'no service worker took the page')
                self.assertEqual([], self.cdp('Page.getInstallabilityErrors')['installabilityErrors'])
                manifest = self.cdp('Page.getAppManifest')
                self.assertEqual([], manifest['errors'])
                manifest = json.loads(manifest['data'])
                self.assertEqual((TITLE, 'pl'), (manifest['name'], manifest['lang']))
                icons = {(icon['sizes'], icon.get('purpose', 'any')): icon['src'] for icon in manifest['icons']}
                self.assertLessEqual({('192x192', 'any'), ('512x512', 'any'), ('512x512', 'maskable')}, set(icons))
                for (sizes, _), name in icons.items():
                    with Image.open(os.path.join(folder, name)) as icon:
                        self.assertEqual(sizes, '%dx%d' % icon.size, name)
                self.cdp('Network.enable')
                self.cdp('Network.emulateNetworkConditions', offline=True, latency=0,
                         downloadThroughput=-1, uploadThroughput=-1)
                self.driver.refresh()
                self.assertEqual(prompt, self.turn(), 'the page offline')
            # And with the host gone as well.
            self.driver.refresh()
            self.assertEqual(prompt, self.turn(), 'the page with its host gone')
            self.type_line(Typed('1', '\n'))
            self.assertEqual(level_one, self.turn(prompt))
        finally:
            self.cdp('Network.emulateNetworkConditions', offline=False, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)

    @contextlib.contextmanager
    def host_of_a_copy(self):
        """The built files copied and served from a folder of their own;
        yields the page's address and a function that puts version N of the
        page and its worker on the host."""
        folder = tempfile.mkdtemp(prefix='host-')
        built = os.path.dirname(os.path.abspath(PAGE))
        try:
            for name in os.listdir(built):
                if os.path.isfile(os.path.join(built, name)) and not name.endswith('.zip'):
                    shutil.copy(os.path.join(built, name), folder)
            page = os.path.join(folder, os.path.basename(PAGE))
            worker = os.path.join(folder, 'service-worker.js')
            first = {}
            for name in (page, worker):
                with open(name, encoding='utf-8') as text:
                    first[name] = text.read()

            def deploy(version):
                with open(page, 'w', encoding='utf-8') as text:
                    text.write(first[page].replace('</body>', f'<!-- version {version} -->\n</body>'))
                with open(worker, 'w', encoding='utf-8') as text:
                    text.write(first[worker] + f'// version {version}\n')
                # Later than the last by more than the second that the
                # host's dates tell apart.
                for name in (page, worker):
                    os.utime(name, (time.time() + 10 * version, time.time() + 10 * version))
            with chromium.static_host(page) as url:
                yield url, deploy
        finally:
            shutil.rmtree(folder)

    def version(self):
        return self.run_js(r"return document.documentElement.outerHTML.match(/<!-- version (\d+) -->/)?.[1] ?? null")

    def controlled(self):
        self.wait_until(lambda: self.run_js('return navigator.serviceWorker.controller !== null'),
                        'no service worker took the page')

    def told(self):
        return self.driver.find_element(By.ID, 'update-load').is_displayed()

    def test_a_new_version_is_said_and_loaded_at_the_players_word(self):
        # Version 2 put on the host during a game: the player's return finds
        # the page as it was, the game where it was, and a line saying a new
        # version is ready; the page is not swapped until its control is
        # pressed, and then the game comes back in version 2.
        at_race_2 = self.reference('won_level1').waits[2]
        with self.host_of_a_copy() as (url, deploy):
            self.open_page(url=url)
            self.controlled()
            game = Game.of('won_level1')
            self.play_turns(game, 2)
            self.assertEqual(at_race_2, self.turn(game.waits[-1]))
            deploy(2)
            self.driver.refresh()
            self.assertEqual(at_race_2, self.turn(), 'the game where the player returns')
            self.wait_until(self.told, 'no word of the new version')
            self.assertIn('nowa wersja', self.driver.find_element(By.ID, 'update').text)
            time.sleep(1)
            self.assertIsNone(self.version(), 'the page swapped under the game')
            self.assertEqual(at_race_2, self.log())
            self.driver.find_element(By.ID, 'update-load').click()
            self.wait_until(lambda: self.version() == '2', 'the new version never came')
            self.assertEqual(at_race_2, self.turn(), 'the game in the new version')
            self.assertFalse(self.told())

    def test_every_open_tab_is_told_of_a_new_version_and_keeps_its_game(self):
        # Two tabs, each at its game, on a small phone's screen scrolled to
        # its end: a new version is put on the host, and one tab asks for
        # it, as it becomes visible again or at its interval. Both are told
        # at once, in view and in a live region the page had before; each
        # loads the new version at its button, the second after the first
        # took it, and comes back in it where its game was.
        at_race_2 = self.reference('won_level1').waits[2]
        at_race_1 = self.reference('won_level2').waits[1]
        small = {'width': 320, 'height': 568, 'deviceScaleFactor': 2, 'mobile': True}
        asks = [
            ('visible again', lambda: self.run_js("document.dispatchEvent(new Event('visibilitychange'))")),
            ('at its interval', lambda: self.assertTrue(self.run_js('''
                const due = window.intervals.filter(([, ms]) => ms <= 60000);
                for (const [task] of due) task();
                return due.length > 0'''), 'no interval of a minute or less')),
        ]
        with self.host_of_a_copy() as (url, deploy):
            self.open_page(url=url)
            self.controlled()
            first = self.driver.current_window_handle
            tabs = {first: at_race_2}
            self.play_turns(Game.of('won_level1'), 2)
            self.assertEqual(at_race_2, self.turn(self.reference('won_level1').waits[1]))
            self.driver.switch_to.new_window('tab')
            self.driver.get(url)
            self.first_prompt()
            self.play_turns(Game.of('won_level2'), 1)
            self.assertEqual(at_race_1, self.turn(self.reference('won_level2').waits[0]))
            tabs[self.driver.current_window_handle] = at_race_1
            try:
                for version, (why, ask) in enumerate(asks, 2):
                    with self.subTest(why):
                        regions = {}
                        for tab in tabs:
                            self.driver.switch_to.window(tab)
                            self.cdp('Emulation.setDeviceMetricsOverride', **small)
                            self.run_js('window.scrollTo(0, document.documentElement.scrollHeight)')
                            self.assertGreater(self.run_js('return scrollY'), 0, 'nothing scrolled, nothing tried')
                            regions[tab] = self.live_regions()
                        deploy(version)
                        self.driver.switch_to.window(first)
                        ask()
                        for tab in tabs:
                            self.driver.switch_to.window(tab)
                            self.wait_until(self.told, 'no word of the new version')
                            self.assertTrue(self.in_view('update'), 'the word of the new version out of view')
                            self.assertTrue(self.announced('nowa wersja', regions[tab]), 'the word in no live region')
                        for tab, log in tabs.items():
                            self.driver.switch_to.window(tab)
                            self.assertEqual(None if version == 2 else str(version - 1), self.version(),
                                             'the page swapped under the game')
                            self.driver.find_element(By.ID, 'update-load').click()
                            self.wait_until(lambda: self.version() == str(version), 'the new version never came')
                            self.assertEqual(log, self.turn(), 'the game in the new version')
                            self.assertFalse(self.told())
            finally:
                for tab in tabs:
                    self.driver.switch_to.window(tab)
                    self.cdp('Emulation.clearDeviceMetricsOverride')
                    if tab != first:
                        self.driver.close()
                self.driver.switch_to.window(first)

    def test_no_word_of_a_new_version_on_a_first_visit(self):
        # The first worker a visit installs is no new version.
        with static_host() as url:
            for visit in ('first', 'second'):
                with self.subTest(visit):
                    self.driver.get('about:blank')
                    self.driver.get(url)
                    self.first_prompt()
                    self.controlled()
                    self.driver.execute_async_script('navigator.serviceWorker.ready.then(() => arguments[0]())')
                    self.assertFalse(self.told(), 'a new version on a first visit')

    def test_policy_allows_no_source_but_its_own_hashes_and_self(self):
        self.open_page()
        policy = self.run_js('''return document.querySelector(
            'meta[http-equiv=Content-Security-Policy]').content''')
        sources = {directive.split()[0]: [s for s in directive.split()[1:] if not s.startswith("'sha256-")]
                   for directive in policy.split(';')}
        self.assertEqual({'default-src': ["'none'"], 'script-src': ["'wasm-unsafe-eval'"], 'style-src': [],
                          'img-src': ["'self'"], 'manifest-src': ["'self'"], 'worker-src': ["'self'"],
                          'base-uri': ["'none'"], 'form-action': ["'none'"]}, sources)


class LayoutTest(PageTestCase):
    def finished_game(self):
        self.open_page()
        self.first_prompt()
        with open(os.path.join(TRANSCRIPTS, 'won_level1.in'), encoding='ascii') as replies:
            self.paste(replies.read())
        self.wait_until(self.game_over, 'the game did not end')

    def overflow(self):
        """How far the page reaches past the viewport's width."""
        return self.run_js('''
            return document.documentElement.scrollWidth - document.documentElement.clientWidth''')

    def test_green_with_white_text(self):
        # The colours the page names, which web.colours checks against
        # tools/icon's, are the ones it paints.
        self.open_page()
        self.first_prompt()
        self.run_js("document.getElementById('reply').blur()")
        green, white = (self.run_js(
            f"return getComputedStyle(document.documentElement).getPropertyValue('--{name}')").strip()
            for name in ('green', 'white'))
        image = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert('RGB')
        colours = image.getcolors(maxcolors=1 << 24)
        total = image.width * image.height
        counts = dict((colour, count) for count, colour in colours)
        self.assertGreater(counts.get(ImageColor.getrgb(green), 0), total // 2, f'mostly {green}')
        self.assertGreater(counts.get(ImageColor.getrgb(white), 0), 1000, f'text in {white}')

    def test_reflows_without_sideways_scrolling(self):
        # 320 CSS px: a narrow phone, and a 1280 px window at 400%.
        cases = [('320 px', 320, 640, 1), ('400% of 1280x1024', 320, 256, 4)]
        try:
            for why, width, height, scale in cases:
                with self.subTest(why):
                    self.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height,
                             deviceScaleFactor=scale, mobile=False)
                    self.finished_game()
                    self.assertEqual(width, self.run_js('return innerWidth'))
                    self.assertLessEqual(self.overflow(), 0, 'the page scrolls sideways')
                    longest = self.run_js('''
                        const range = document.createRange();
                        return Math.max(...Array.from(document.querySelectorAll('#log > div > div'), (d) => {
                          range.selectNodeContents(d);
                          return new Set(Array.from(range.getClientRects(), (r) => r.top)).size;
                        }))''')
                    self.assertGreater(longest, 1, 'no line wrapped, so nothing was tried')
                    # Wrapped between words: no line of the log begins or
                    # ends inside one.
                    broken = self.run_js('''
                        const broken = [];
                        for (const line of document.querySelectorAll('#log > div > div')) {
                          const text = line.firstChild;
                          if (!text) continue;
                          const range = document.createRange();
                          let top = null;
                          for (let i = 0; i < text.length; i++) {
                            range.setStart(text, i);
                            range.setEnd(text, i + 1);
                            const rect = range.getBoundingClientRect();
                            if (top !== null && rect.top > top + 1 && text.data[i] !== ' ' &&
                                text.data[i - 1] !== ' ' && text.data[i - 1] !== '-') {
                              broken.push(text.data);
                            }
                            top = rect.top;
                          }
                        }
                        return broken;''')
                    self.assertEqual([], broken, 'lines broken inside a word')
        finally:
            self.cdp('Emulation.clearDeviceMetricsOverride')

    def test_forced_colours_keep_the_focus_ring(self):
        def ring(forced):
            self.cdp('Emulation.setEmulatedMedia', features=[
                {'name': 'forced-colors', 'value': 'active' if forced else 'none'}])
            self.open_page()
            self.first_prompt()
            box = self.run_js('''
                const box = document.getElementById('reply').getBoundingClientRect();
                return [box.left, box.top, box.right, box.bottom, devicePixelRatio,
                        getComputedStyle(document.documentElement).backgroundColor]''')

            def band():
                # Pixels just outside the field's box, where the ring is drawn.
                image = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert('RGB')
                left, top, right, bottom, scale, _ = box
                outer = [round(v * scale) for v in (left - 8, top - 8, right + 8, bottom + 8)]
                inner = [round(v * scale) for v in (left - 1, top - 1, right + 1, bottom + 1)]
                return [image.getpixel((x, y)) for x in range(outer[0], outer[2])
                        for y in range(outer[1], outer[3])
                        if not (inner[0] <= x < inner[2] and inner[1] <= y < inner[3])]
            focused = band()
            self.run_js("document.getElementById('reply').blur()")
            blurred = band()
            changed = sum(a != b for a, b in zip(focused, blurred))
            return changed, box[5]
        try:
            changed, normal_background = ring(False)
            self.assertGreater(changed, 100, 'no focus ring in normal colours')
            changed, forced_background = ring(True)
            self.assertNotEqual(normal_background, forced_background, 'forced colours not applied')
            self.assertGreater(changed, 100, 'no focus ring in forced colours')
        finally:
            self.cdp('Emulation.setEmulatedMedia', features=[])

    def test_the_log_scrolls_by_touch_and_follows_the_game(self):
        try:
            self.cdp('Emulation.setDeviceMetricsOverride', **PHONE)
            self.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
            self.open_page()
            # The prompt and the field both in view, for each reply.
            self.play_turns(Game.of('won_level1'), at_wait=lambda: self.wait_until(lambda: self.run_js('''
                const last = document.querySelector('#log > div:last-child > div:last-child').getBoundingClientRect();
                const field = document.getElementById('reply').getBoundingClientRect();
                return last.top >= 0 && last.bottom <= innerHeight && field.bottom <= innerHeight;
            '''), 'the latest line or the field out of view'))
            self.wait_until(self.game_over, 'the game did not end')
            at_end = self.run_js('return scrollY')
            self.assertGreater(at_end, 0, 'the game fits the screen, so nothing was tried')
            # A finger drawn down the screen, as to read back.
            self.cdp('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': 200, 'y': 300}])
            for step in range(1, 11):
                self.cdp('Input.dispatchTouchEvent', type='touchMove',
                         touchPoints=[{'x': 200, 'y': 300 + 30 * step}])
            self.cdp('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
            self.wait_until(lambda: self.run_js('return scrollY') < at_end - 100,
                            'a swipe does not scroll the log back')
        finally:
            self.cdp('Emulation.setTouchEmulationEnabled', enabled=False)
            self.cdp('Emulation.clearDeviceMetricsOverride')


class ScrollbackTest(PageTestCase):
    """The log as a terminal's scrollback: a player who scrolls up during a
    long paste stays there, and the log follows again once they are back at
    the bottom, or press "Na koniec"."""

    def distance_from_bottom(self):
        return self.run_js('return document.documentElement.scrollHeight - innerHeight - scrollY')

    def rows(self):
        return self.run_js("return document.querySelectorAll('#log > div > div').length")

    def test_a_player_scrolled_up_stays_there_while_lines_arrive(self):
        # The game reads a part of the paste at each step, never all of
        # it: the lines the test checks have come, and the replies left
        # wait below the log all along. Lines come a few at each frame
        # while the player scrolls, rows leaving the log's top, then at
        # once more than the log keeps, which takes every row the player
        # saw. Each case on a CPU as fast as the machine's, or SLOWER.
        cases = [
            ('the wheel up, "Na koniec"', 1, lambda: self.wheel(-600),
             lambda: self.driver.find_element(By.ID, 'to-end').click()),
            ('the wheel up and down', 1, lambda: self.wheel(-600), lambda: self.wheel(10 ** 6)),
            ('a finger down the screen, "Na koniec"', 1, self.swipe_down,
             lambda: self.press('to-end')),
            ('a finger down the screen of a phone 4 times slower, "Na koniec"', 4, self.swipe_down,
             lambda: self.press('to-end')),
        ]
        for why, slower, up, back in cases:
            with self.subTest(why):
                self.paste_refusals(100000, metered=True)
                self.cdp('Emulation.setCPUThrottlingRate', rate=slower)
                try:
                    # As many rows as more lines than the log keeps leave.
                    self.let_read(3000)
                    flooded = self.rows()
                    # Some hundred lines each second, a row more than the
                    # log keeps going from its top every few frames; not a
                    # whole number of the log's blocks, which would leave
                    # it as a flood does.
                    self.run_js('window.trickle(1, 105)')
                    up()
                    self.wait_until(lambda: self.distance_from_bottom() > 300,
                                    'the log did not scroll up, or pulled the player back at once')
                    for arriving, more in (('lines', 0), ('more lines than the log keeps', 3000)):
                        scrolled = self.distance_from_bottom()
                        self.let_read(more)
                        self.assertGreater(self.distance_from_bottom(), 300,
                                           f'{arriving}: the log pulled the player back down')
                        # Only a player at the log's top, whose rows have
                        # all gone, sees others there.
                        if self.run_js('return scrollY') > 0:
                            self.assertGreaterEqual(self.distance_from_bottom(), scrolled - 1,
                                                    f'{arriving}: the log moved the player towards its end')
                        if not more:
                            self.assertGreater(self.rows(), flooded,
                                               'no more rows than a flood leaves: the flood would show nothing')
                    self.assertTrue(self.driver.find_element(By.ID, 'to-end').is_displayed(), 'no "Na koniec"')
                    back()
                    self.wait_until(lambda: self.distance_from_bottom() <= 8, 'not back at the bottom')
                    self.let_read(2000)
                    self.assertLessEqual(self.distance_from_bottom(), 8, 'the log no longer follows the game')
                    self.assertFalse(self.driver.find_element(By.ID, 'to-end').is_displayed())
                finally:
                    self.cdp('Emulation.setCPUThrottlingRate', rate=1)

    def wheel(self, delta):
        self.cdp('Input.dispatchMouseEvent', type='mouseWheel', x=300, y=300, deltaX=0, deltaY=delta)

    def swipe_down(self):
        self.cdp('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        self.cdp('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': 300, 'y': 200}])
        for step in range(1, 11):
            self.cdp('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': 300, 'y': 200 + 50 * step}])
        # Held still before it is lifted, so that no fling scrolls on past
        # the player's next press.
        time.sleep(0.3)
        self.cdp('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': 300, 'y': 700}])
        time.sleep(0.1)
        self.cdp('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])


def rules_filled(source):
    """SOURCE, lines of a document's source, as the build fills them with
    the rules' tables and amounts: by racing-rules, whose path CTest gives
    in RACING_RULES."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'source'), 'w', encoding='utf-8') as file:
            file.write(source)
        subprocess.run([os.environ['RACING_RULES'], os.path.join(folder, 'source'),
                        os.path.join(folder, 'filled')], check=True)
        with open(os.path.join(folder, 'filled'), encoding='utf-8') as file:
            return file.read()


def rules_values(*names):
    """The rules' values that NAMES name as a document's source names them
    ('entry_fee', 'level.3.won_score'), by name."""
    filled = rules_filled('\t'.join('{{%s}}' % name for name in names) + '\n')
    return dict(zip(names, filled.rstrip('\n').split('\t')))


def rules_rows(*fields):
    """Each row of a table of the rules, the values of its FIELDS
    ('level.name' and the like) in a list."""
    filled = rules_filled('\t'.join('{{%s}}' % field for field in fields) + '\n')
    return [line.split('\t') for line in filled.splitlines()]


class RulesTest(PageTestCase):
    """"Zasady": the rules on the page, a web player's only man page. It
    states every rule the man page does, its tables and amounts written
    from the rules the game plays by, and opens at its title."""
    SMALL_PHONE = {'width': 320, 'height': 568, 'deviceScaleFactor': 2, 'mobile': True}

    def open_rules(self):
        """Presses "Zasady"; its text once shown, its white space as one
        space."""
        self.press('rules-open')
        self.wait_until(lambda: self.run_js("return document.getElementById('rules').open"), 'no rules shown')
        return ' '.join(self.driver.find_element(By.ID, 'rules').text.split())

    def test_opens_at_its_title_within_the_screen_and_gives_the_game_back(self):
        for name, metrics in (('desktop', None), ('320x568', self.SMALL_PHONE)):
            with self.subTest(name):
                if metrics:
                    self.cdp('Emulation.setDeviceMetricsOverride', **metrics)
                try:
                    self.open_page()
                    prompt = self.first_prompt()
                    self.open_rules()
                    at_title = lambda: self.run_js('''
                        const dialog = document.getElementById('rules');
                        const box = dialog.getBoundingClientRect();
                        const title = document.getElementById('rules-title').getBoundingClientRect();
                        return dialog.scrollTop === 0 && title.top >= Math.max(box.top, 0) &&
                            title.bottom <= Math.min(box.bottom, innerHeight) && dialog.contains(document.activeElement) &&
                            box.left >= 0 && box.right <= document.documentElement.clientWidth''')
                    self.wait_until(at_title, lambda: 'the rules open elsewhere than at their title, or past the screen: ' +
                                    str(self.run_js('''
                                        const dialog = document.getElementById('rules');
                                        return [dialog.scrollTop, document.activeElement.id,
                                                document.getElementById('rules-title').getBoundingClientRect().top,
                                                dialog.getBoundingClientRect().right]''')))
                    self.press('rules-close')
                    self.wait_until(lambda: not self.run_js("return document.getElementById('rules').open"),
                                    'the rules stay')
                    self.assertEqual(prompt, self.log(), 'the game, after the rules')
                    self.type_line(Typed('1', '\n'))
                    self.assertEqual(prompt + ['1'], self.turn(prompt)[:len(prompt) + 1])
                finally:
                    self.cdp('Emulation.clearDeviceMetricsOverride')

    def test_its_tables_are_the_rules_tables(self):
        self.open_page()
        self.first_prompt()
        self.open_rules()
        tables = self.run_js('''
            return Array.from(document.querySelectorAll('#rules table'), (table) =>
                Array.from(table.rows).slice(1).map((row) => Array.from(row.cells, (cell) => cell.innerText)))''')
        amounts = rules_values('unlisted_funds', 'nothing_number', 'nothing_name')
        levels = [[f'{number} {name}', f'{funds} zł']
                  for number, name, funds in rules_rows('level.number', 'level.name', 'level.funds')]
        levels.append(['inny', f'{amounts["unlisted_funds"]} zł'])
        upgrades = [[f'{number} {name}', f'{price} zł', f'wyścig {wins}', f'wyścigu {second}']
                    for number, name, price, wins, second in rules_rows(
                        'upgrade.number', 'upgrade.name', 'upgrade.price', 'upgrade.wins', 'upgrade.second')]
        upgrades.append([f'{amounts["nothing_number"]} {amounts["nothing_name"]}', '', '', ''])
        self.assertEqual([levels, upgrades], tables)

    # Each rule of the man page (DESCRIPTION, Levels to Score, and INPUT's
    # failed reply) and how "Zasady" says it, its amounts the rules'.
    RULES = (
        ('an unlisted level has no confirmation', 'Inna liczba to poziom spoza listy, którego gra nie potwierdza.'),
        ('one purchase or none before each event',
         'Przed każdym z czterech wyścigów i przed mistrzostwami kupujesz jedno ulepszenie albo nic'),
        ('an unlisted number buys nothing', 'liczba spoza menu to brak zakupu.'),
        ('a purchase the funds do not cover is refused, and asked again',
         'Ulepszenia, na które cię nie stać, gra nie sprzedaje i pyta od nowa.'),
        ('upgrades stay, and one bought again is paid again',
         'Kupione zostaje do końca gry, a kupione drugi raz trzeba znów opłacić.'),
        ('the place on a track', 'Na trasie pierwszy jest samochód z ulepszeniem, które ją wygrywa; bez niego, '
         'z tym od drugiego miejsca, drugi; każdy inny trzeci.'),
        ('the prizes', 'Pierwsze miejsce daje {first_prize} zł, drugie {second_prize} zł, trzecie {third_prize} zł.'),
        ('a last purchase before the championship', 'Po czwartym wyścigu możesz kupić ostatnie ulepszenie'),
        ('the answers to the championship', '{takes_part} to start, {stays_away} i każda inna odpowiedź to rezygnacja.'),
        ('the fee is never taken', 'Zaproszenie podaje wpisowe {entry_fee} zł, ale gra go nie pobiera.'),
        ('only four upgrades win it', 'Mistrzostwa wygrywa tylko samochód ze wszystkimi czterema ulepszeniami.'),
        ('the score', 'Wynik to (poziom − 1) × {level_step} + {base_score}, a za wygrane mistrzostwa '
         '{championship_bonus} więcej; poziom to liczba wpisana przy jego wyborze, z listy czy spoza niej.'),
        ('the 32-bit limits and the wrap', 'Liczba spoza zakresu 32 bitów liczy się jak najbliższa granica, '
         '{highest_reply} lub {lowest_reply}, a wynik, liczony na 32 bitach, się przekręca: {beyond_highest} '
         'daje {beyond_highest_score}.'),
        ('funds and places do not count', 'Fundusze i miejsca się nie liczą.'),
        ('a reply that is no number ends the input', 'Odpowiedź, która nie jest liczbą, kończy wejście: ona i '
         'każda następna liczą się jako 0, a gra rozgrywa się do końca sama.'),
        ('the same replies, the same game', 'Te same odpowiedzi zawsze dają tę samą grę.'),
    )

    def test_says_every_rule_the_man_page_says(self):
        self.open_page()
        self.first_prompt()
        text = self.open_rules()
        names = sorted({name for _, said in self.RULES for name in re.findall(r'\{(\w+)\}', said)})
        # A minus sign as the page writes it.
        amounts = {name: value.replace('-', '−') for name, value in rules_values(*names).items()}
        for rule, said in self.RULES:
            with self.subTest(rule):
                said = said.format(**amounts)
                self.assertTrue(said in text, f'"Zasady" does not say: {said}')


class SmallScreenTest(PageTestCase):
    """A small phone with its keyboard up, 320x315 CSS px: the question
    asked, its menu's six rows, and the field in view at every prompt."""
    DEVICE = {'width': 320, 'height': 315, 'deviceScaleFactor': 2, 'mobile': True}

    def in_view(self):
        return self.run_js('''
            const rows = Array.from(document.querySelectorAll('#log > div > div')).slice(-6);
            const field = document.getElementById('reply').getBoundingClientRect();
            return rows.every((row) => row.getBoundingClientRect().top >= 0) && field.top >= 0 &&
                field.bottom <= innerHeight''')

    def test_the_question_and_the_field_in_view_at_every_prompt(self):
        for name in ('won_level1', 'race3_funds_line_repeat', 'won_level4_championship_purchase'):
            with self.subTest(name):
                self.open_page()
                game = Game.of(name)
                self.play_turns(game, at_wait=lambda: self.wait_until(
                    self.in_view, lambda: f'out of view at wait {len(game.waits) + 1}: {self.log()[-6:]}',
                    seconds=2))
                self.finish(game)

    def test_the_controls_fit_one_row(self):
        self.open_page()
        self.first_prompt()
        tops = lambda: self.run_js('''
            return Array.from(document.querySelectorAll('#controls > button'))
                .filter((b) => !b.hidden).map((b) => b.getBoundingClientRect().top)''')
        self.assertEqual(1, len(set(tops())), 'rows of controls during the game')
        self.paste(open(os.path.join(TRANSCRIPTS, 'won_level1.in'), encoding='ascii').read())
        self.wait_until(self.game_over, 'the game did not end')
        self.assertEqual(1, len(set(tops())), 'rows of controls at the end')


# Storage that takes none of the page's writes, as Safari's private mode of
# old did, or the first N and then no more, as a full one.
REFUSE_STORAGE = '''
const putFirst = IDBObjectStore.prototype.put;
let left = %d;
IDBObjectStore.prototype.put = function (...rest) {
  if (left-- <= 0) throw new DOMException('full', 'QuotaExceededError');
  return putFirst.apply(this, rest);
};
'''

# Counts the times a text that holds %s comes into the page.
HEARD_SPY = '''
window.heard = 0;
new MutationObserver((records) => {
  for (const record of records) {
    for (const node of record.addedNodes) if (node.textContent.includes(%s)) window.heard += 1;
  }
}).observe(document, {subtree: true, childList: true});
'''


class StorageTest(PageTestCase):
    """The browser's storage refused or full: the page says once what it
    cannot keep, in a live region, the game plays, and no page takes up a
    part of it."""
    CASES = [('refused', REFUSE_STORAGE % 0), ('full after the first reply', REFUSE_STORAGE % 2)]

    def test_the_page_says_once_what_it_cannot_keep_and_the_game_plays(self):
        for why, script in self.CASES:
            with self.subTest(why), static_host() as url:
                added = [self.cdp('Page.addScriptToEvaluateOnNewDocument', source=source)
                         for source in (script, HEARD_SPY % json.dumps(STORAGE_NOTICE)) if source]
                try:
                    self.open_page(url=url)
                    prompt = self.first_prompt()
                    regions = self.live_regions()
                    self.play('won_level1')
                    self.press('new-game')
                    self.assertEqual(prompt, self.turn())
                    self.type_line(Typed('1', '\n'))
                    self.turn(prompt)
                    self.assertEqual(1, self.run_js('return window.heard'), 'the times the page said so')
                    self.assertTrue(self.announced(STORAGE_NOTICE, regions), 'said in no live region')
                    # Neither this tab nor another takes up what was kept.
                    self.driver.refresh()
                    self.assertEqual(prompt, self.turn(), 'a part of the game taken up')
                    self.assertEqual([], self.offers())
                finally:
                    for script in added:
                        self.cdp('Page.removeScriptToEvaluateOnNewDocument', **script)


class BlockedStorageTest(StorageTest):
    """The same where the browser blocks the site's data, storage and locks."""
    PREFS = {'profile.default_content_setting_values.cookies': 2}
    CASES = [('blocked', None)]


class LargeFontTest(PageTestCase):
    """A reader's large font: 24 px as the least and as the default."""
    PREFS = {'webkit.webprefs.minimum_font_size': 24, 'webkit.webprefs.default_font_size': 24}

    def test_the_end_does_not_scroll_sideways_in_a_24_px_font(self):
        # Its four controls and the field's longer name, on a narrow phone
        # and a common one.
        try:
            for width in (320, 390):
                with self.subTest(width=width):
                    self.cdp('Emulation.setDeviceMetricsOverride', width=width, height=800, deviceScaleFactor=2,
                             mobile=True)
                    self.open_page()
                    self.first_prompt()
                    with open(os.path.join(TRANSCRIPTS, 'won_level1.in'), encoding='ascii') as replies:
                        self.paste(replies.read())
                    self.wait_until(self.game_over, 'the game did not end')
                    self.assertGreaterEqual(self.run_js(
                        "return parseFloat(getComputedStyle(document.getElementById('new-game')).fontSize)"), 24)
                    self.assertLessEqual(self.run_js(
                        'return document.documentElement.scrollWidth - document.documentElement.clientWidth'), 0,
                        'the page scrolls sideways')
        finally:
            self.cdp('Emulation.clearDeviceMetricsOverride')

    def test_lines_do_not_overlap_at_a_24_px_minimum(self):
        self.open_page()
        self.first_prompt()
        boxes = self.run_js('''
            return Array.from(document.querySelectorAll('#log > div > div, label, #reply'), (e) => {
              const box = e.getBoundingClientRect();
              return [box.top, box.bottom, parseFloat(getComputedStyle(e).fontSize)];
            })''')
        self.assertGreaterEqual(min(size for _, _, size in boxes), 24)
        for (_, bottom, _), (top, _, _) in zip(boxes, boxes[1:]):
            self.assertLessEqual(bottom, top + 0.5, 'two lines overlap')
        # Within a line that wraps, its rows too.
        rows = self.run_js('''
            const range = document.createRange();
            range.selectNodeContents(document.querySelectorAll('#log > div > div')[2]);
            return Array.from(range.getClientRects(), (r) => [r.top, r.bottom]);''')
        # A row's text and its hanging space come as two boxes of one row.
        rows = sorted(set(map(tuple, rows)))
        self.assertGreater(len(rows), 1)
        for (_, bottom), (top, _) in zip(rows, rows[1:]):
            self.assertLessEqual(bottom, top + 0.5, 'two rows overlap')


class AccessibilityTest(PageTestCase):
    def test_the_tree_holds_every_line_and_the_polish_field_name(self):
        self.open_page()
        expected = self.play('won_level1').expected()
        # The window shows a part of the game only; the tree must hold all.
        self.assertGreater(self.run_js('return document.documentElement.scrollHeight - innerHeight'), 0)
        nodes = self.cdp('Accessibility.getFullAXTree')['nodes']

        def value(node, key):
            return (node.get(key) or {}).get('value')
        texts = [' '.join(value(n, 'name').split()) for n in nodes
                 if value(n, 'role') == 'StaticText' and value(n, 'name')]
        wanted = [' '.join(line.split()) for line in expected if line.strip()]
        position = 0
        for text in texts:
            if position < len(wanted) and text == wanted[position]:
                position += 1
        self.assertEqual(len(wanted), position,
                         f'missing from the tree, in order: {wanted[position:position + 1]}')
        roles = {(value(n, 'role'), value(n, 'name')) for n in nodes}
        self.assertIn(('textbox', FIELD_NAME_OVER), roles)
        self.assertIn(('log', 'Przebieg gry'), roles)
        live = self.run_js("return document.getElementById('log').getAttribute('aria-live')")
        self.assertEqual('polite', live)

    def test_the_field_is_described_by_the_question_it_answers(self):
        # At each wait, what the game wrote since it read the last reply, as
        # a screen reader coming back to the field hears it.
        def description():
            nodes = self.cdp('Accessibility.getFullAXTree')['nodes']
            field = [n for n in nodes if (n.get('role') or {}).get('value') == 'textbox']
            self.assertEqual(1, len(field))
            return ' '.join((field[0].get('description') or {}).get('value', '').split())

        def at_wait():
            log = self.log()
            before = game.waits[-1] if game.waits else None
            question = log[len(before) + 1:] if before else log
            self.assertTrue(question)
            self.assertEqual(' '.join(' '.join(question).split()), description(),
                             f'at wait {len(game.waits) + 1}')
        self.open_page()
        game = Game.of('won_level1')
        self.play_turns(game, at_wait=at_wait)
        self.finish(game)
        self.assertEqual('', description(), 'a question described once the game is over')

    def test_replies_are_told_apart_by_style_alone(self):
        self.open_page()
        game = self.play('won_level1')
        log = game.expected()
        replies = {len(before) for before in game.waits}
        styles = self.run_js('''
            return Array.from(document.querySelectorAll('#log > div > div'), (row) => {
              const style = getComputedStyle(row);
              return [style.fontWeight, style.backgroundColor, style.color, style.fontStyle].join(' ');
            })''')
        self.assertEqual(len(log), len(styles))
        of_replies = {style for i, style in enumerate(styles) if i in replies}
        of_lines = {style for i, style in enumerate(styles) if i not in replies}
        self.assertEqual(1, len(of_replies), of_replies)
        self.assertEqual(1, len(of_lines), of_lines)
        self.assertNotEqual(of_replies, of_lines)

    def test_the_field_asks_for_numbers_in_polish(self):
        self.open_page()
        attributes = self.run_js('''
            const field = document.getElementById('reply');
            return Object.fromEntries(['inputmode', 'enterkeyhint', 'autocomplete', 'autocorrect',
                'autocapitalize', 'spellcheck', 'type'].map((a) => [a, field.getAttribute(a)]))''')
        self.assertEqual({'inputmode': 'numeric', 'enterkeyhint': 'send', 'autocomplete': 'off',
                          'autocorrect': 'off', 'autocapitalize': 'off', 'spellcheck': 'false',
                          'type': 'text'}, attributes)
        texts = self.run_js('''
            return [document.title, document.documentElement.lang,
                    document.querySelector('label[for=reply]').textContent,
                    document.getElementById('new-game').textContent,
                    document.getElementById('save').textContent,
                    document.getElementById('queue').getAttribute('aria-label'),
                    document.querySelector('h1').textContent]''')
        self.assertEqual([TITLE, 'pl', FIELD_NAME, 'Nowa gra', 'Zapisz przebieg',
                          'Odpowiedzi czekające na grę', TITLE], texts)


class AxeTest(PageTestCase):
    """axe-core's WCAG 2.2 A and AA rules and its best practices, from the
    tests' own npm packages (RACING_AXE names axe.min.js)."""
    TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa', 'best-practice']

    def violations(self):
        with open(os.environ['RACING_AXE'], encoding='utf-8') as axe:
            # From the driver, which the page's policy does not bind.
            self.run_js(axe.read())
        result = self.driver.execute_async_script('''
            const done = arguments[arguments.length - 1];
            axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}})
                .then((result) => done(result), (error) => done({error: String(error)}));
        ''', self.TAGS)
        self.assertNotIn('error', result)
        self.assertGreater(len(result['passes']), 10, 'axe checked next to nothing')
        return [(v['id'], v['help'], [n['html'][:120] for n in v['nodes']]) for v in result['violations']]

    def test_no_violations_at_the_first_prompt_with_replies_queued_and_at_the_end(self):
        self.open_page()
        prompt = self.first_prompt()
        self.assertEqual([], self.violations(), 'at the first prompt')
        self.send_lines('1')
        self.turn(prompt)
        self.driver.find_element(By.ID, 'new-game').click()
        self.assertTrue(self.run_js("return document.getElementById('confirm').open"))
        self.assertEqual([], self.violations(), 'asking before a game is dropped')
        self.open_page(hold_reads=True)
        self.wait_for_log(prompt)
        self.send_lines('1', '2')
        self.wait_until(lambda: self.queued() == ['1', '2'], 'nothing queued')
        self.assertEqual([], self.violations(), 'with replies queued')
        self.open_page()
        self.play('won_level1')
        self.assertEqual([], self.violations(), 'at the end')
        # The page's own parts that show now and then: "Na koniec", the word
        # of a new version and of a storage that keeps nothing, the rules.
        self.run_js('''
            document.getElementById('to-end').hidden = false;
            document.getElementById('update-text').textContent = 'Jest nowa wersja gry.';
            document.getElementById('update-load').hidden = false;
            document.getElementById('unkept').textContent = arguments[0];''', STORAGE_NOTICE)
        self.assertEqual([], self.violations(), 'with "Na koniec", a new version and no storage')
        self.driver.find_element(By.ID, 'rules-open').click()
        self.assertTrue(self.run_js("return document.getElementById('rules').open"))
        self.assertEqual([], self.violations(), 'with the rules open')
        # A game of a tab left, offered in another.
        self.open_page()
        prompt = self.first_prompt()
        self.type_line(Typed('1', '\n'))
        self.turn(prompt)
        first = self.driver.current_window_handle
        self.driver.get('about:blank')
        self.driver.switch_to.new_window('tab')
        try:
            self.driver.get('file://' + os.path.abspath(PAGE))
            self.wait_until(self.offers, 'no game offered')
            self.assertEqual([], self.violations(), 'with a game offered')
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)


class PageTest(PageTestCase):
    def test_notice_where_the_game_cannot_run(self):
        self.open_page()
        self.assertEqual([], self.driver.find_elements(By.CSS_SELECTOR, 'p#notice'))
        self.assertFalse(self.driver.find_element(By.ID, 'notice').is_displayed())

        no_wasm = self.cdp('Page.addScriptToEvaluateOnNewDocument', source='delete globalThis.WebAssembly;')
        try:
            self.driver.get('file://' + os.path.abspath(PAGE))
            self.assertEqual(NOTICE, self.driver.find_element(By.ID, 'notice').text)
            self.assertEqual([], self.log())
            self.assertFalse(self.field().is_displayed())
        finally:
            self.cdp('Page.removeScriptToEvaluateOnNewDocument', **no_wasm)

        no_script = chromium.start_chromium(DESKTOP, {'profile.managed_default_content_settings.javascript': 2})
        try:
            no_script.get('file://' + os.path.abspath(PAGE))
            # Selenium counts a noscript element as never shown; what the
            # browser draws is its innerText.
            self.assertEqual(NOTICE, no_script.execute_script(
                "return document.getElementById('notice').innerText"))
            self.assertFalse(no_script.find_element(By.ID, 'reply').is_displayed())
        finally:
            no_script.quit()

    def test_notice_where_the_module_cannot_compile(self):
        # The page's script runs; the browser refuses or fails to compile
        # the game's module.
        cases = [
            ('a host policy without wasm-unsafe-eval',
             [('Content-Security-Policy', "script-src 'self' 'unsafe-inline'")], None),
            ('a module that does not compile', [],
             "WebAssembly.Module = function () { throw new WebAssembly.CompileError('damaged'); };"),
        ]
        for why, headers, script in cases:
            with self.subTest(why):
                added = script and self.cdp('Page.addScriptToEvaluateOnNewDocument', source=script)
                try:
                    with chromium.static_host(PAGE, headers) as url:
                        self.driver.get('about:blank')
                        self.driver.get(url)
                        self.wait_until(lambda: self.run_js(
                            "return document.querySelector('p#notice')?.textContent") == NOTICE,
                            lambda: f'no notice: {self.run_js("return document.body.innerText")}')
                        self.assertTrue(self.driver.find_element(By.ID, 'notice').is_displayed())
                        self.assertEqual([], self.log())
                        self.assertFalse(self.field().is_enabled(), 'a live field')
                        self.assertFalse(self.field().is_displayed())
                        self.assertFalse(self.driver.find_element(By.ID, 'new-game').is_displayed())
                finally:
                    if added:
                        self.cdp('Page.removeScriptToEvaluateOnNewDocument', **added)

    def test_plays_from_file_with_the_network_off(self):
        level_one = self.reference('won_level1').waits[1]
        self.cdp('Network.enable')
        self.cdp('Network.emulateNetworkConditions', offline=True, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)
        try:
            self.open_page()
            prompt = self.first_prompt()
            self.type_line(Typed('1', '\n'))
            self.assertEqual(level_one, self.turn(prompt))
            loaded = self.run_js('''
                return [performance.getEntriesByType('resource').length,
                        document.querySelectorAll('[src], [href]').length]''')
            self.assertEqual([0, 0], loaded, 'resources loaded, elements that name a file')
        finally:
            self.cdp('Network.emulateNetworkConditions', offline=False, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)

    def test_plays_served_from_a_static_host(self):
        level_one = self.reference('won_level1').waits[1]
        with static_host() as url:
            self.driver.get(url)
            prompt = self.first_prompt()
            self.type_line(Typed('1', '\n'))
            self.assertEqual(level_one, self.turn(prompt))

    def test_policy_names_the_page_by_hash_and_blocks_the_rest(self):
        prompt = self.reference('won_level1').waits[0]
        self.open_page()
        policy = self.run_js('''return document.querySelector(
            'meta[http-equiv=Content-Security-Policy]').content''')
        self.assertNotIn('unsafe-inline', policy)
        self.assertNotIn("'unsafe-eval'", policy)
        self.assertEqual(1, policy.count("script-src 'sha256-"))
        self.assertEqual(1, policy.count("style-src 'sha256-"))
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
            url = 'http://127.0.0.1:%d/' % server.server_port
            # A script and a style the page does not name are refused; the
            # page's own ran, or there would be no game.
            self.run_js('''
                window.tried = {violations: []};
                document.addEventListener('securitypolicyviolation',
                    (event) => window.tried.violations.push(event.effectiveDirective));
                const script = document.createElement('script');
                script.textContent = 'window.tried.inline = "ran";';
                document.body.append(script);
                const style = document.createElement('style');
                style.textContent = 'body { color: rgb(1, 2, 3); }';
                document.head.append(style);
                setTimeout(() => {
                  window.tried.style = getComputedStyle(document.body).color;
                  fetch(arguments[0] + 'fetch').then(() => 'sent', () => 'blocked')
                      .then((outcome) => { window.tried.fetch = outcome; });
                  const image = new Image();
                  image.onload = () => { window.tried.image = 'loaded'; };
                  image.onerror = () => { window.tried.image = 'blocked'; };
                  image.src = arguments[0] + 'image';
                }, 0);
            ''', url)
            tried = self.wait_until(lambda: self.run_js(
                'return window.tried.fetch && window.tried.image && window.tried'),
                'the requests never finished')
            self.assertNotIn('inline', tried)
            self.assertNotEqual('rgb(1, 2, 3)', tried['style'])
            self.assertEqual('blocked', tried['fetch'])
            self.assertEqual('blocked', tried['image'])
            self.assertEqual({'connect-src', 'img-src', 'script-src-elem', 'style-src-elem'},
                             set(tried['violations']))
            time.sleep(0.2)
            self.assertEqual([], requests, 'requests that reached the server')
        finally:
            server.shutdown()
            server.server_close()
        self.assertEqual(prompt, self.turn(), 'the game, which the page\'s own script runs')


def suites():
    """The suite's classes, one CTest test each."""
    return sorted(name for name, value in globals().items()
                  if isinstance(value, type) and issubclass(value, unittest.TestCase)
                  and unittest.defaultTestLoader.getTestCaseNames(value))


def main():
    if sys.argv[1:] == ['--list']:
        print('\n'.join(suites()))
        return
    if len(sys.argv) < 3:
        sys.exit(f'usage: {sys.argv[0]} PAGE TRANSCRIPTS_DIR [unittest arguments]')
    global PAGE, TRANSCRIPTS
    PAGE, TRANSCRIPTS = sys.argv[1], sys.argv[2]
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2, exit=False).result
    failed = {getattr(test, 'test_case', test).id().removeprefix('__main__.')
              for test, _ in result.failures + result.errors}
    for name in sorted(failed):
        print(f'repro: /usr/bin/python3 {sys.argv[0]} {PAGE} {TRANSCRIPTS} {name}')
    sys.exit(not result.wasSuccessful())


if __name__ == '__main__':
    main()
