#!/usr/bin/python3
"""Long games: a 100 KB paste of refusals, the log it keeps, and a player scrolled up.

    test_long.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_long.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


class ScrollbackTest(PageTestCase):
    """The log as a terminal's scrollback: a player who scrolls up during a
    long paste stays there, and the log follows again once they are back at
    the bottom, or press "Na koniec"."""

    def distance_from_bottom(self):
        return self.run_js('return document.documentElement.scrollHeight - innerHeight - scrollY')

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
                    # Some hundred lines each second, the log's oldest rows
                    # going from its top now and then.
                    self.run_js('window.trickle(1, 105)')
                    up()
                    self.wait_until(lambda: self.distance_from_bottom() > 300,
                                    'the log did not scroll up, or pulled the player back at once')
                    for arriving, more in (('lines', 0), ('more lines than the log keeps', 3000)):
                        scrolled = self.distance_from_bottom()
                        self.run_js("for (const row of document.querySelectorAll('#log > div > div')) "
                                    "row.dataset.seen = ''")
                        self.let_read(more)
                        self.assertGreater(self.distance_from_bottom(), 300,
                                           f'{arriving}: the log pulled the player back down')
                        # Only a player at the log's top, whose rows have
                        # all gone, sees others there.
                        if self.run_js('return scrollY') > 0:
                            self.assertGreaterEqual(self.distance_from_bottom(), scrolled - 1,
                                                    f'{arriving}: the log moved the player towards its end')
                        if more:
                            self.assertFalse(self.run_js("return document.querySelector('#log [data-seen]') !== null"),
                                             'the flood left rows the player saw: it would show nothing')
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


if __name__ == '__main__':
    main(globals())
