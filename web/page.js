// The page around the game: its lines as text in the document, one field
// for the replies, the bell, a game that survives a reload, and a new game
// once one is over. Each game is a fresh instance of the module, as each
// run of the program is a fresh process.
(() => {
  'use strict';

  const notice = document.getElementById('notice');
  // Without WebAssembly, the line that says so, as without JavaScript.
  if (typeof WebAssembly !== 'object') {
    const line = document.createElement('p');
    line.id = 'notice';
    line.textContent = notice.textContent;
    notice.replaceWith(line);
    return;
  }

  const kBeepHertz = 880;
  const kBeepSeconds = 0.12;
  const kBeepVolume = 0.2;
  // The replies this tab's game has read, to play it again after a reload.
  const kSavedReplies = 'racing-manager.replies';

  const log = document.getElementById('log');
  const queue = document.getElementById('queue');
  const form = document.getElementById('reply-form');
  const field = document.getElementById('reply');
  const newGameButton = document.getElementById('new-game');
  const encoder = new TextEncoder();

  // What the player has sent and the game has not read yet, oldest first:
  // {text, bytes, begun}, text null for an end of input, bytes what the
  // game has still to read of it, made when it begins to: a paste may send
  // thousands that the game never reads.
  let sent = [];
  // The replies the game has begun to read, as sent.
  let read = [];
  // While replies from before a reload play the game again, up to its
  // first wait for the player.
  let replaying = false;
  let waitingRead = null;
  let decoder = null;
  // The log's last line while the game has not ended it yet.
  let openLine = null;
  let framePending = false;
  let audio = null;

  // Kept twice: in the tab's sessionStorage, and in the history entry's
  // state, which a reload hands back even where the storage has not yet
  // taken the last write, as happens to a page opened from a file.
  function saveReplies(replies) {
    history.replaceState(replies === null ? null : {replies}, '');
    // A browser that keeps nothing loses the game on a reload, no more.
    try {
      if (replies === null) {
        sessionStorage.removeItem(kSavedReplies);
      } else {
        sessionStorage.setItem(kSavedReplies, JSON.stringify(replies));
      }
    } catch {}
  }

  const isReplies = (replies) =>
    Array.isArray(replies) && replies.every((r) => r === null || typeof r === 'string');

  function savedReplies() {
    if (isReplies(history.state?.replies)) return history.state.replies;
    try {
      const replies = JSON.parse(sessionStorage.getItem(kSavedReplies));
      if (isReplies(replies)) return replies;
    } catch {}
    return [];
  }

  function beep() {
    // A browser without Web Audio plays on in silence.
    if (replaying || typeof AudioContext !== 'function') return;
    audio ??= new AudioContext();
    if (audio.state === 'suspended') audio.resume();
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.frequency.value = kBeepHertz;
    volume.gain.value = kBeepVolume;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + kBeepSeconds);
  }

  // Once a frame, however many lines come: the replies not yet read shown
  // below the log, and the latest line in view.
  function showLatest() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(() => {
      framePending = false;
      const waiting = sent.filter((reply) => !reply.begun && reply.text !== null);
      queue.replaceChildren(...waiting.map((reply) => {
        const item = document.createElement('li');
        item.textContent = echoOf(reply.text);
        return item;
      }));
      queue.hidden = waiting.length === 0;
      window.scrollTo(0, document.documentElement.scrollHeight);
    });
  }

  function addLine(text) {
    const line = document.createElement('div');
    line.textContent = text;
    log.append(line);
    showLatest();
    return line;
  }

  // A reply as a console echoes it: without its line end, and a control
  // character as ^X.
  const echoOf = (text) =>
    text
      .replace(/\n$/, '')
      .replace(/[\0-\x08\x0a-\x1f\x7f]/g, (c) => (c === '\x7f' ? '^?' : '^' + String.fromCharCode(c.charCodeAt(0) + 64)));

  function send(text) {
    sent.push({text, bytes: null, begun: false});
    showLatest();
    if (waitingRead !== null) {
      const take = waitingRead;
      waitingRead = null;
      log.dataset.game = 'playing';
      take();
    }
  }

  // The reply the game begins to read goes into the log below the prompt
  // that asked for it, and is kept for a reload.
  function begin(reply) {
    if (reply.text !== null) {
      openLine = null;
      addLine(echoOf(reply.text));
    }
    read.push(reply.text);
    saveReplies(read);
  }

  // The game's read: up to `size` bytes of the oldest reply, waiting for one
  // if there is none; no bytes at the end of input.
  function readInput(size) {
    return new Promise((resolve) => {
      const take = () => {
        const first = sent[0];
        if (!first.begun) {
          first.begun = true;
          if (first.text !== null) first.bytes = encoder.encode(first.text);
          begin(first);
        }
        if (first.bytes === null || first.bytes.length <= size) {
          sent.shift();
          resolve(first.bytes ?? new Uint8Array(0));
        } else {
          resolve(first.bytes.subarray(0, size));
          first.bytes = first.bytes.subarray(size);
        }
      };
      if (sent.length > 0) {
        take();
      } else {
        replaying = false;
        waitingRead = take;
        // Where the game waits for the player, for whoever watches the page.
        log.dataset.game = 'waiting';
      }
    });
  }

  // The game's bytes: whole lines, or a long one in parts. The bell rings
  // and shows nothing; a line that held only bells is no line at all.
  function writeOutput(bytes) {
    const parts = decoder.decode(bytes, {stream: true}).replace(/\r/g, '').split('\n');
    parts.forEach((part, i) => {
      const text = part.replace(/\x07/g, () => {
        beep();
        return '';
      });
      const ended = i < parts.length - 1;
      if (openLine !== null) {
        openLine.textContent += text;
      } else if (text !== '' || (ended && part === '')) {
        openLine = addLine(text);
      }
      if (ended) openLine = null;
    });
  }

  function endGame() {
    log.dataset.game = 'over';
    field.disabled = true;
    sent = [];
    waitingRead = null;
    saveReplies(null);
    // Not focused: an Enter meant for the last prompt must not start a game.
    newGameButton.hidden = false;
    showLatest();
  }

  function startGame(replies) {
    log.dataset.game = 'playing';
    newGameButton.hidden = true;
    log.replaceChildren();
    queue.replaceChildren();
    queue.hidden = true;
    sent = [];
    read = [];
    openLine = null;
    waitingRead = null;
    decoder = new TextDecoder();
    form.hidden = false;
    field.disabled = false;
    field.value = '';
    replaying = replies.length > 0;
    for (const reply of replies) send(reply);
    createRacingManager({readInput, writeOutput, endGame});
    field.focus();
  }

  // Text with line ends, as a paste or dictation brings it: each line is
  // sent in turn, the last stays in the field.
  function insertLines(text) {
    const before = field.value.slice(0, field.selectionStart ?? field.value.length);
    const after = field.value.slice(field.selectionEnd ?? field.value.length);
    const lines = (before + text).split(/\r\n|\r|\n/);
    const last = lines.pop();
    for (const line of lines) send(line + '\n');
    field.value = last + after;
    field.setSelectionRange(last.length, last.length);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (field.disabled) return;
    send(field.value + '\n');
    field.value = '';
  });

  field.addEventListener('keydown', (event) => {
    // Ctrl-D, as at a POSIX terminal: it sends what is typed as it is, and
    // on an empty field it ends the input.
    if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      send(field.value === '' ? null : field.value);
      field.value = '';
    }
  });

  field.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    insertLines(text);
  });

  // Other ways text arrives with line ends (dictation, a keyboard's own
  // insertion), which a one-line field would otherwise join into one.
  field.addEventListener('beforeinput', (event) => {
    if (typeof event.data !== 'string' || !/[\r\n]/.test(event.data)) return;
    event.preventDefault();
    insertLines(event.data);
  });

  newGameButton.addEventListener('click', () => {
    saveReplies(null);
    startGame([]);
  });

  // In a task of its own, after the script's: two short tasks keep the
  // page answering on a slow phone where one long one would not.
  setTimeout(() => startGame(savedReplies()), 0);
})();
