"""Debian's headless Chromium, started as the page's tests and benchmark
need it: on a machine whose network is closed, and as root where it must."""
import contextlib
import http.server
import os
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

BINARY = '/usr/bin/chromium'

# What the page keeps of its games, gone: the browser's stores of the
# origin, for the page that starts now.
CLEAR_STORES = '''
try {
  sessionStorage.clear();
  localStorage.clear();
  indexedDB.deleteDatabase('racing-manager.');
} catch {}
'''


def arguments():
    """Chromium's flags: nothing of its own that would reach for the
    network, and no sandbox for root, which it refuses; a player's browser
    keeps it."""
    flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync']
    if os.geteuid() == 0:
        flags.append('--no-sandbox')
    return flags


def start_chromium(window, prefs=None):
    """A new Chromium with an empty profile and a WINDOW (width, height)."""
    options = webdriver.ChromeOptions()
    options.binary_location = BINARY
    for argument in arguments() + ['--user-data-dir=' + tempfile.mkdtemp(prefix='chromium-'),
                                   '--window-size=%d,%d' % window]:
        options.add_argument(argument)
    if prefs:
        options.add_experimental_option('prefs', prefs)
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


@contextlib.contextmanager
def static_host(page, headers=()):
    """The folder of the file PAGE served over HTTP on the loopback, as any
    static host would, with HEADERS (name, value) added to each response as
    a host may add them; yields the page's address."""
    folder = os.path.dirname(os.path.abspath(page))

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *arguments, **options):
            super().__init__(*arguments, directory=folder, **options)

        def end_headers(self):
            for name, value in headers:
                self.send_header(name, value)
            super().end_headers()

        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield 'http://127.0.0.1:%d/%s' % (server.server_port, os.path.basename(page))
    finally:
        server.shutdown()
        server.server_close()
