#!/usr/bin/python3
"""What the page keeps of a game: for a reload and every navigation, a reply at a time; one
tab a game, the kept games offered in another; storage refused, full or blocked.

    test_keeping.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_keeping.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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
        # or in the history entry, which holds what the store has not yet
        # taken.
        bought = {}
        for count in (1000, 10000):
            log = self.turn(self.paste_refusals(count), seconds=120)
            self.assertLess(self.run_js('return window.stores.chars'), 2 * len('4\n') * (count + 1) + 1000,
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
        def unstored():
            # The page left before the store took the last reply: the
            # history entry holds it until the store has.
            typed(Typed('1', '\n'))()
            self.run_js('IDBObjectStore.prototype.put = function () {};')
            log = self.log()
            self.type_line(Typed('2', '\n'))
            self.turn(log)
        cases = [
            ('typed lines', typed(Typed('1', '\n'), Typed('2', '\n'))),
            ('a reply the store had not yet taken', unstored),
            ('text that Ctrl-D sent', typed(Typed('1', '\x04'))),
            ('the end of input', typed(Typed('4', '\n'), Typed('', '\x04'))),
            ('250 refusals pasted', lambda: self.turn(self.paste_refusals(250))),
        ]
        for why, play in cases:
            with self.subTest(why):
                play()
                log, before = self.log(), (self.game_over(), self.saved_record())
                self.driver.refresh()
                self.turn()
                self.assertEqual(before, (self.game_over(), self.saved_record()),
                                 'the end and the record of the reloaded game')
                # A long log keeps its newest lines, in blocks drawn as the
                # frames fell: as many of them, or a block more or less.
                again = self.log()
                newest = min(len(log), len(again))
                self.assertEqual(log[-newest:], again[-newest:], 'the newest lines of the reloaded game')
                self.assertGreaterEqual(newest, min(len(log), 2000), 'the lines of the reloaded game')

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


# Counts the times a text that holds %s comes into what the page shows. The
# page's script holds it too, and the observer may see the parser put the
# script in, or not, as the parser's pace and the first callback fall.
HEARD_SPY = '''
window.heard = 0;
new MutationObserver((records) => {
  for (const record of records) {
    for (const node of record.addedNodes) {
      const script = node.nodeName === 'SCRIPT' || node.parentNode?.nodeName === 'SCRIPT';
      if (!script && node.textContent.includes(%s)) window.heard += 1;
    }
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


if __name__ == '__main__':
    main(globals())
