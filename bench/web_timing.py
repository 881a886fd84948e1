#!/usr/bin/python3
"""Times two pages in headless Chromium, in alternation: from the start of
the navigation to the moment the program in the page first waits for the
player, as the page's log marks it.

    web_timing.py RUNS PAGE FLOOR_PAGE

Prints a_ms=... b_ms=... ratio=... (a is PAGE, b the floor): means with the
fastest and slowest tenth left out, which even out where each load fell
in the browser's frames.
"""
import os
import statistics
import sys

from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, 'tests', 'web'))
from chromium import start_chromium  # noqa: E402

# Set before the page's own scripts run: notes when the page's log first
# says that the program waits.
WATCH = '''
const observer = new MutationObserver(() => {
  const log = document.getElementById('log');
  if (log && log.dataset.game === 'waiting') {
    window.shownAt = performance.now();
    observer.disconnect();
  }
});
observer.observe(document, {childList: true, subtree: true, attributes: true});
'''


def trimmed_mean(values):
    cut = len(values) // 10
    return statistics.mean(sorted(values)[cut:len(values) - cut])


def main():
    runs, page, floor = int(sys.argv[1]), *sys.argv[2:4]
    driver = start_chromium((1280, 800))
    scripts = {}

    def time_once(path):
        for identifier in scripts.values():
            driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', identifier)
        scripts.clear()
        scripts[path] = driver.execute_cdp_cmd(
            'Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})
        driver.get('file://' + os.path.abspath(path))
        return WebDriverWait(driver, 30, poll_frequency=0.01).until(
            lambda d: d.execute_script('return window.shownAt'))

    try:
        # One of each first, so that neither pays for a cold start.
        time_once(page)
        time_once(floor)
        times = {page: [], floor: []}
        for _ in range(runs):
            times[page].append(time_once(page))
            times[floor].append(time_once(floor))
    finally:
        driver.quit()
    a, b = trimmed_mean(times[page]), trimmed_mean(times[floor])
    print(f'a_ms={a:.1f} b_ms={b:.1f} ratio={a / b:.3f}')


if __name__ == '__main__':
    main()
