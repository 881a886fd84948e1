#!/usr/bin/python3
"""Times a page beside the landed one, in one browser and in alternation: a
reply's time to its second painted frame after a game of 20,000 lines of
refused purchases, as web_long.py times it.

    web_landed.py RUNS PAGE LANDED_PAGE

Prints a_ms=... b_ms=... ratio=... (a is PAGE, b the landed page): medians
of RUNS x 10 replies each.
"""
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, 'tests', 'web'))
from chromium import CLEAR_STORES, start_chromium  # noqa: E402
from web_long import OPENING, PASTE, REFUSAL, REPLIES, REPLY  # noqa: E402

LINES = 20000


def main():
    runs, pages = int(sys.argv[1]), sys.argv[2:4]
    driver = start_chromium((1280, 800))
    driver.set_script_timeout(600)
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                           {'source': CLEAR_STORES})
    times = {page: [] for page in pages}
    try:
        for _ in range(runs):
            for page in pages:
                driver.get('about:blank')
                driver.get('file://' + os.path.abspath(page))
                driver.execute_async_script(PASTE, math.ceil((LINES - OPENING) / REFUSAL))
                times[page] += [driver.execute_async_script(REPLY)[0] for _ in range(REPLIES)]
    finally:
        driver.quit()
    a, b = (statistics.median(times[page]) for page in pages)
    print(f'a_ms={a:.1f} b_ms={b:.1f} ratio={a / b:.3f}')


if __name__ == '__main__':
    main()
