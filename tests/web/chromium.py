"""Debian's headless Chromium, started as the page's tests and benchmark
need it: on a machine whose network is closed, and as root where it must."""
import os
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def start_chromium(window, prefs=None):
    """A new Chromium with an empty profile and a WINDOW (width, height)."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    # Nothing of Chromium's own that would reach for the network.
    for argument in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--user-data-dir=' + tempfile.mkdtemp(prefix='chromium-'),
                     '--window-size=%d,%d' % window):
        options.add_argument(argument)
    # Chromium's sandbox refuses root; a player's browser keeps it.
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    if prefs:
        options.add_experimental_option('prefs', prefs)
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
