#!/usr/bin/python3
"""The file itself and the page served from a host: its policy, no request, the notice
where the game cannot run, the manifest, the worker, offline, a new version.

    test_hosted.py PAGE TRANSCRIPTS_DIR [unittest arguments]
    test_hosted.py --list    its suites, one a line
"""
from page_case import *  # noqa: F401,F403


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


if __name__ == '__main__':
    main(globals())
