#!/usr/bin/python3
"""Times the page over long games of refused purchases (level 4, then 4 at
race 1's prompt again and again, some 11 lines each):

- a paste of N refusals, from its paste event to the frame after the game
  waits again, for each N of PASTES: linear, the time per refusal stays;
- one more refusal, from its reply to its second painted frame, in a fresh
  game and after games of 20,000 and 500,000 lines, on a CPU made 4 times
  slower (Chromium's Emulation.setCPUThrottlingRate), as a phone's is: a
  log that keeps so many lines, or a store written whole, would take ever
  longer at each reply;
- what that refusal stores, in characters of the keys and values the page
  writes to the browser's storage and of its history entries: the same at
  any length of game.

    web_long.py RUNS PAGE

Prints paste_N_ms=... (medians of RUNS pastes), reply_L_ms=... (medians of
RUNS x 10 replies) and store_L_chars=... (their medians), L 0 for the fresh
game.
"""
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, 'tests', 'web'))
from chromium import CLEAR_STORES, start_chromium  # noqa: E402

PASTES = (1000, 16000, 51200)
SLOWER = 4
LINES = (0, 20000, 500000)
# The lines of the game at race 1's first prompt, and of each refusal.
OPENING, REFUSAL = 20, 11
REPLIES = 10

# Level 4, then the paste; done once the game waits again and a frame is
# drawn, with the time from the paste event.
PASTE = '''
const done = arguments[arguments.length - 1];
const field = document.getElementById('reply');
const log = document.getElementById('log');
field.value = '4';
field.form.requestSubmit();
setTimeout(() => {
  const data = new DataTransfer();
  data.setData('text/plain', '4\\n'.repeat(arguments[0]));
  const start = performance.now();
  field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  const waited = () => {
    if (log.dataset.game !== 'waiting') return setTimeout(waited, 1);
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
  };
  waited();
}, 200);
'''

# One refusal sent, as Enter sends it; its time to the second frame after,
# and the characters stored meanwhile.
REPLY = '''
const done = arguments[arguments.length - 1];
const field = document.getElementById('reply');
setTimeout(() => {
  field.value = '4';
  const stored = window.stored;
  const start = performance.now();
  field.form.requestSubmit();
  requestAnimationFrame(() => requestAnimationFrame(() => done([performance.now() - start, window.stored - stored])));
}, 100);
'''

# Counts the characters the page stores: the keys and values it puts in
# the browser's storage and IndexedDB, and its history entries' states.
STORE_SPY = '''
window.stored = 0;
const setItem = Storage.prototype.setItem;
Storage.prototype.setItem = function (key, value) {
  window.stored += String(key).length + String(value).length;
  return setItem.call(this, key, value);
};
const put = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function (value, key) {
  window.stored += JSON.stringify(value).length + JSON.stringify(key ?? null).length;
  return put.call(this, value, key);
};
for (const name of ['pushState', 'replaceState']) {
  const write = History.prototype[name];
  History.prototype[name] = function (state, ...rest) {
    window.stored += JSON.stringify(state ?? null).length;
    return write.call(this, state, ...rest);
  };
}
'''


def main():
    runs, page = int(sys.argv[1]), sys.argv[2]
    driver = start_chromium((1280, 800))
    driver.set_script_timeout(600)
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                           {'source': CLEAR_STORES + STORE_SPY})

    def fresh_page():
        # From another page, so that it is no reload of the last game.
        driver.get('about:blank')
        driver.get('file://' + os.path.abspath(page))

    times = {}
    try:
        for _ in range(runs):
            for count in PASTES:
                fresh_page()
                times.setdefault(f'paste_{count}_ms', []).append(driver.execute_async_script(PASTE, count))
            for lines in LINES:
                fresh_page()
                driver.execute_async_script(PASTE, math.ceil(max(0, lines - OPENING) / REFUSAL))
                driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': SLOWER})
                try:
                    for _ in range(REPLIES):
                        ms, chars = driver.execute_async_script(REPLY)
                        times.setdefault(f'reply_{lines}_ms', []).append(ms)
                        times.setdefault(f'store_{lines}_chars', []).append(chars)
                finally:
                    driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': 1})
    finally:
        driver.quit()
    print(' '.join(f'{name}={statistics.median(values):.1f}' for name, values in times.items()))


if __name__ == '__main__':
    main()
