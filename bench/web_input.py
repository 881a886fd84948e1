#!/usr/bin/python3
"""Times the page over two big inputs at race 1's prompt: a 100 KB paste of
replies, and one line of 10,000 digits. Each from its paste event to the
next frame the page can draw, with the game's reading in between. The
level is chosen first, so that its bell has made the page's audio: headless
Chromium, with no sound device, takes some 90 ms over that once a page.

    web_input.py RUNS PAGE

Prints paste_ms=... line_ms=...: medians of RUNS loads each.
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, 'tests', 'web'))
from chromium import CLEAR_STORES, start_chromium  # noqa: E402

INPUTS = {
    'paste': '2\n3\n1\n4\n5\n1\n' + '5\n' * 51200,
    'line': '9' * 10000 + '\n',
}

TIME_PASTE = '''
const done = arguments[arguments.length - 1];
const text = arguments[0];
const field = document.getElementById('reply');
field.value = '1';
field.form.requestSubmit();
setTimeout(() => {
  const data = new DataTransfer();
  data.setData('text/plain', text);
  const start = performance.now();
  field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
}, 200);
'''


def main():
    runs, page = int(sys.argv[1]), sys.argv[2]
    driver = start_chromium((1280, 800))
    times = {name: [] for name in INPUTS}
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': CLEAR_STORES})
    try:
        for _ in range(runs):
            for name, text in INPUTS.items():
                driver.get('file://' + os.path.abspath(page))
                times[name].append(driver.execute_async_script(TIME_PASTE, text))
    finally:
        driver.quit()
    print(' '.join(f'{name}_ms={statistics.median(values):.1f}' for name, values in times.items()))


if __name__ == '__main__':
    main()
