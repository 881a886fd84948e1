#!/usr/bin/python3
"""Typing and sending replies: every transcript by each way a browser delivers text, the
replies' paths, "Wyślij" and recall.

    test_typing.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_typing.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


if __name__ == '__main__':
    main(globals())
