#!/usr/bin/python3
"""The layout: colours, reflow, a small phone with its keyboard up, a large font.

    test_layout.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_layout.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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
        # art/colours, are the ones it paints.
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


if __name__ == '__main__':
    main(globals())
