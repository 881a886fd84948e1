#!/usr/bin/python3
"""For screen readers: names, roles, focus and descriptions, and axe-core's WCAG rules.

    test_access.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_access.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


if __name__ == '__main__':
    main(globals())
