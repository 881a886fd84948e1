#!/usr/bin/python3
"""The end of a game and what follows: its line, the field closed, the record saved, the
score copied or shared, "Nowa gra".

    test_end.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_end.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


if __name__ == '__main__':
    main(globals())
