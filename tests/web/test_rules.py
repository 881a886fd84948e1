#!/usr/bin/python3
""""Zasady": the rules on the page.

    test_rules.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_rules.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


if __name__ == '__main__':
    main(globals())
