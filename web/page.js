// The page around the game: its lines as text in the document, one field
// for the replies, the bell, a game kept across reloads, a new game at any
// time, a record to save and the score to share. Each game is a fresh
// instance of the module, as each run of the program is a fresh process;
// the game is deterministic, so the replies it was sent are all that is
// kept of it, and its lines are made again from them wherever needed.
(() => {
  'use strict';

  const byId = (id) => document.getElementById(id);
  const notice = byId('notice');
  const form = byId('reply-form');
  const field = byId('reply');
  const controls = byId('controls');

  // The line that says the game cannot run here, as without JavaScript, and
  // no field to type into.
  function cannotRun() {
    const line = document.createElement('p');
    line.id = 'notice';
    line.textContent = notice.textContent;
    byId('notice').replaceWith(line);
    field.disabled = true;
    form.hidden = true;
    controls.hidden = true;
  }
  if (typeof WebAssembly !== 'object') {
    cannotRun();
    return;
  }

  const kBeepHertz = 880;
  const kBeepSeconds = 0.12;
  const kBeepVolume = 0.2;
  // The lines the log keeps at least, as a terminal keeps its scrollback:
  // a page of many more takes long to draw each reply. The record keeps
  // them all. They come in blocks of kBlockRows, so that a reply has the
  // browser lay out its block and not every line, and leave a block at a
  // time, the oldest.
  const kLogLines = 2000;
  const kBlockRows = 100;
  // The replies waiting for the game that are shown, of a paste of any size;
  // those typed meanwhile are shown too, after the count of the rest.
  const kQueueShown = 10;
  // How near the bottom, in CSS px, a player counts as there: the log
  // follows the game only then, as a terminal's scrollback does.
  const kBottomSlack = 8;
  // The rows of a question that a short screen keeps in view: a menu's.
  const kQuestionRows = 6;
  // Keys meant for the field that come just as the game ends reach "Nowa
  // gra", which takes the focus then: for this long they do not press it.
  const kEndGraceMs = 1000;
  // How long the game runs on replies already sent before the page takes
  // its turn to draw and to answer the player.
  const kSliceMs = 25;
  // How long a page waits to take back its tab's game from the page it
  // replaced (a reload, Back), whose lock the browser lets go with it; a
  // game another page holds for longer is that page's.
  const kOwnWaitMs = 2000;
  // The unfinished games offered to a tab with none of its own, the
  // newest; one no page holds is forgotten a day after it was last played
  // once it is finished or older than these.
  const kKeptGames = 5;
  const kForgetMs = 24 * 60 * 60 * 1000;
  // How often an open page asks its host for a new version.
  const kUpdateMs = 30000;
  const kPrefix = 'racing-manager.';
  const kTabKey = kPrefix + 'game';
  const kNoStorage = 'Ta przeglądarka nie pozwala zachować gry: wczytana od nowa albo otwarta w innej karcie, ' +
    'zacznie się od początku.';
  const kTaken = 'Tej gry nie można już wznowić: jest otwarta w innej karcie albo skończona.';
  const kUpdate = 'Jest nowa wersja gry; ta gra wróci w niej tam, gdzie jest.';

  const log = byId('log');
  const earlier = byId('earlier');
  const queue = byId('queue');
  const newGameButton = byId('new-game');
  const saveButton = byId('save');
  const shareButton = byId('share');
  const sendButton = byId('send');
  const offers = byId('kept');
  const unkept = byId('unkept');
  const label = byId('reply-label');
  const fieldName = label.textContent;
  const endLine = byId('end');
  const status = byId('status');
  const confirmDialog = byId('confirm');
  const encoder = new TextEncoder();
  const hosted = location.protocol === 'https:' || location.protocol === 'http:';

  let audio = null;
  // While replies from before a reload play the game again, up to its
  // first wait for the player: its bells stay silent.
  let replaying = false;
  // When the page began the task the game runs in.
  let sliceStart = 0;

  // Tasks after the current one, without the delay a timer may add.
  const channel = new MessageChannel();
  const tasks = [];
  channel.port1.onmessage = () => tasks.shift()();
  function soon(task) {
    tasks.push(task);
    channel.port2.postMessage(null);
  }

  // A reply as it is kept: a line with its LF, text that Ctrl-D sent with
  // a CR, and the end of input as a CR alone; no reply holds either inside.
  const encode = (reply) => (reply === null ? '\r' : reply.endsWith('\n') ? reply : reply + '\r');
  const decode = (record) =>
    (record.match(/[^\r\n]*[\r\n]/g) ?? []).map((r) => (r === '\r' ? null : r.replace(/\r$/, '')));

  // A game is kept in the browser's IndexedDB, which every page of the
  // origin finds alike (a page opened from disk may find localStorage and
  // sessionStorage as another of Chromium's processes last had them): in
  // `heads` where each game stands, {at, where, over}, and in `chunks` its
  // replies, a chunk a key [game, n], one for each task that took any, so
  // that keeping a reply costs the same at any length. The tab's history
  // entry names the game it plays, and its sessionStorage does for a new
  // entry. A page holds its game by a lock of the Web Locks API, which the
  // browser lets go with the page: a game is offered only while no page
  // holds it, and taken up as it is stored then. A page tells the others
  // on a BroadcastChannel when where a game stands changes.
  const locks = navigator.locks;
  const news = typeof BroadcastChannel === 'function' ? new BroadcastChannel(kPrefix) : null;
  const base = new Promise((done) => {
    try {
      const open = indexedDB.open(kPrefix, 1);
      open.onupgradeneeded = () => ['heads', 'chunks'].forEach((name) => open.result.createObjectStore(name));
      open.onsuccess = () => {
        open.result.onversionchange = () => open.result.close();
        done(open.result);
      };
      open.onerror = () => done(null);
    } catch {
      done(null);
    }
  });
  // WORK's requests in one transaction: gives what the function it returns
  // makes of them once it is done, or fails where the store refuses, is
  // full or is blocked.
  async function stores(mode, work) {
    const transaction = (await base).transaction(['heads', 'chunks'], mode);
    const result = work(transaction.objectStore('heads'), transaction.objectStore('chunks'));
    return new Promise((done, failed) => {
      transaction.oncomplete = () => done(result?.());
      transaction.onabort = () => failed(transaction.error);
    });
  }
  const range = (game) => IDBKeyRange.bound([game, 0], [game, Infinity]);
  const kept = {game: 0, chunks: 0, unsaved: '', due: false, ok: true, pending: [], release: () => {}};

  // GAME as it is stored now: where it stands, its record and its chunks.
  const read = (game) =>
    stores('readonly', (heads, chunks) => {
      const head = heads.get(game);
      const all = chunks.getAll(range(game));
      return () => ({...head.result, chunks: all.result});
    });

  const forget = (game) =>
    stores('readwrite', (heads, chunks) => {
      heads.delete(game);
      chunks.delete(range(game));
    }).then(() => news?.postMessage(game), () => {});

  // Written in turn; a store that refuses, is full or is blocked has the
  // page say so once and forget what it kept of the game, so that no page
  // takes up a part of it.
  function store(work, told, done = () => {}) {
    const game = kept.game;
    if (!kept.ok) return;
    stores('readwrite', work).then(() => {
      if (told) news?.postMessage(game);
      done();
    }, () => {
      if (kept.game !== game) return forget(game);
      Object.assign(kept, {ok: false, pending: []});
      forget(game);
      entry();
      unkept.textContent ||= kNoStorage;
    });
  }

  // The history entry: the tab's game, and its chunks that the page had
  // given the store and it had not yet taken as the last was given, which
  // a page left at once would lose. Written once a chunk.
  function entry() {
    try {
      history.replaceState({game: kept.game, pending: kept.pending}, '');
    } catch {}
  }

  // Where the game stands, for the offer in another tab: the replies it has
  // read, of a long game the first and the last.
  function where() {
    const read = game.read;
    const shown = (from, to) =>
      read.slice(from, to).map((text) => echoOf(text ?? '^D').trim().slice(0, 10) || '⏎').join(' ');
    return read.length > 6 ? `${shown(0, 3)} … ${shown(-2)} (${read.length})` : shown(0);
  }

  function putChunk(index, text) {
    const pending = [index, text];
    const key = [kept.game, index];
    if (kept.ok) kept.pending.push(pending);
    entry();
    store((heads, chunks) => void chunks.put(text, key), false, () => {
      kept.pending = kept.pending.filter((chunk) => chunk !== pending);
    });
  }

  function saveChunk() {
    kept.due = false;
    if (kept.unsaved === '') return;
    putChunk(kept.chunks++, kept.unsaved);
    kept.unsaved = '';
    if (kept.chunks === 1) keepNow();
  }

  // The replies taken and where the game stands: at each wait for the
  // player, at the end and as the page is left.
  function keepNow() {
    saveChunk();
    const head = {at: Date.now(), where: where(), over: game.over};
    const number = kept.game;
    if (kept.chunks > 0) store((heads) => void heads.put(head, number), true);
  }

  function keep(reply) {
    kept.unsaved += encode(reply);
    if (!kept.due) soon(() => kept.due && saveChunk());
    kept.due = true;
  }

  // Holds GAME's lock: gives the function that lets it go, or null where
  // another page holds it still after WAIT ms (at once without).
  const hold = (game, wait) =>
    new Promise((held) => {
      if (!locks) return held(() => {});
      locks.request(kPrefix + game, wait ? {signal: AbortSignal.timeout(wait)} : {ifAvailable: true},
                    (lock) => lock && new Promise((release) => held(release)))
        .then(() => held(null), () => held(null));
    });

  // The tab made over to GAME, which its page holds, CHUNKS of it stored.
  function own(game, release, chunks = 0) {
    kept.release();
    Object.assign(kept, {game, release, chunks, unsaved: '', ok: true, pending: []});
    entry();
    try {
      sessionStorage.setItem(kTabKey, String(game));
    } catch {}
  }

  // A game's number, unlike another tab's that began in the same moment.
  const newNumber = () => Math.max(Date.now() * 1000 + Math.floor(Math.random() * 1000), kept.game + 1);
  function ownNew() {
    const game = newNumber();
    own(game, () => {});
    hold(game).then((release) => (kept.game === game ? (kept.release = release ?? (() => {})) : release?.()));
  }

  // A game an older page kept, stored as above: the tab's of 1.2.0 to
  // 1.4.0, a chunk a key in the tab's sessionStorage or whole in the
  // history entry, and of 1.1.0, a list of replies; and the games they kept
  // beyond the tab in localStorage. Gives the tab's game.
  function fromOldPages() {
    const keepOld = (game, record, at) =>
      stores('readwrite', (heads, chunks) => {
        heads.put({at, where: '', over: false}, game);
        chunks.put(record, [game, 0]);
      }).catch(() => {});
    const state = history.state;
    let game = state?.game;
    try {
      for (let i = localStorage.length - 1; i >= 0; i--) {
        const name = localStorage.key(i);
        const old = /^racing-manager\.shelf\.(\d+)$/.exec(name);
        const value = old && JSON.parse(localStorage.getItem(name));
        if (typeof value?.record === 'string' && value.record) keepOld(Number(old[1]), value.record, value.at);
        if (old) localStorage.removeItem(name);
      }
      game ??= Number(sessionStorage.getItem(kTabKey));
      let record = Number.isSafeInteger(state?.game) && typeof state.record === 'string' ? state.record : '';
      let chunks = '';
      for (let n = 0, chunk; (chunk = sessionStorage.getItem(`${kPrefix}${game}.${n}`)) !== null; n++) {
        chunks += chunk;
        sessionStorage.removeItem(`${kPrefix}${game}.${n}`);
      }
      const replies = JSON.parse(sessionStorage.getItem(kPrefix + 'replies')) ?? state?.replies;
      sessionStorage.removeItem(kPrefix + 'replies');
      if (Array.isArray(replies) && replies.every((r) => r === null || typeof r === 'string')) {
        record = replies.map(encode).join('');
        game = newNumber();
      }
      if (chunks.length > record.length) record = chunks;
      if (record) keepOld(game, record, Date.now());
    } catch {}
    return Number.isSafeInteger(game) ? game : 0;
  }

  addEventListener('pagehide', () => keepNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepNow();
    else offer();
  });
  if (news) news.onmessage = () => offer();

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

  // A reply as a console echoes it: without its line end, and a control
  // character as ^X.
  const echoOf = (text) =>
    text
      .replace(/\n$/, '')
      .replace(/[\0-\x08\x0a-\x1f\x7f]/g, (c) => (c === '\x7f' ? '^?' : '^' + String.fromCharCode(c.charCodeAt(0) + 64)));

  // The lines of a game as a console shows them: its bytes cut at line
  // ends, the bell rung and shown as nothing (a line of bells alone is an
  // empty line), and the replies it reads echoed on lines of their own, one
  // a line it took: text that Ctrl-D sent and the rest of its line are one.
  // Each line, {text, reply}, goes to `added` when it begins; `grown` hears
  // of a line that goes on.
  function screen(added, grown, bell) {
    const decoder = new TextDecoder();
    let open = null;
    let reply = null;
    return {
      echo(text) {
        open = null;
        if (reply === null) {
          reply = {text: echoOf(text), reply: true};
          added(reply);
        } else {
          reply.text += echoOf(text);
          grown(reply);
        }
        if (text.endsWith('\n')) reply = null;
      },
      write(bytes) {
        const parts = decoder.decode(bytes, {stream: true}).replace(/\r/g, '').split('\n');
        parts.forEach((part, i) => {
          const text = part.replace(/\x07/g, () => {
            bell();
            return '';
          });
          const ended = i < parts.length - 1;
          if (part !== '' || ended) reply = null;
          if (open !== null) {
            if (text !== '') {
              open.text += text;
              grown(open);
            }
          } else if (text !== '' || ended) {
            open = {text, reply: false};
            added(open);
          }
          if (ended) open = null;
        });
      },
    };
  }

  // The game's reads from a queue of replies, {items, next}: up to `size`
  // bytes of the oldest, `begin` called as each is begun, and `wait` given
  // the read to finish once there is one. Reads of replies already there
  // run on, and each kSliceMs the page takes its turn.
  function reads(replies, begin, wait) {
    return (size) =>
      new Promise((resolve) => {
        const take = () => {
          if (replies.stopped) return;
          const first = replies.items[replies.next];
          if (first.bytes === undefined) {
            first.bytes = first.text === null ? null : encoder.encode(first.text);
            begin(first);
          }
          if (first.bytes === null || first.bytes.length <= size) {
            replies.next += 1;
            if (replies.next > 4096 && replies.next * 2 > replies.items.length) {
              replies.items = replies.items.slice(replies.next);
              replies.next = 0;
            }
            resolve(first.bytes ?? new Uint8Array(0));
          } else {
            resolve(first.bytes.subarray(0, size));
            first.bytes = first.bytes.subarray(size);
          }
        };
        if (replies.next === replies.items.length) {
          wait(take);
        } else if (performance.now() - sliceStart < kSliceMs) {
          take();
        } else {
          soon(() => {
            sliceStart = performance.now();
            take();
          });
        }
      });
  }

  // A game played from REPLIES in an instance of its own, to its end or to
  // where it waits for more: the text of its record, every line as the page
  // shows them, in ASCII with LF line ends.
  function recordOf(replies) {
    return new Promise((resolve) => {
      const lines = [];
      const done = () => resolve(lines.map((line) => ascii(line.text) + '\n').join(''));
      const played = screen((line) => lines.push(line), () => {}, () => {});
      const queued = {items: replies.map((text) => ({text})), next: 0, stopped: false};
      const readInput = reads(queued, (reply) => reply.text !== null && played.echo(reply.text), done);
      sliceStart = performance.now();
      createRacingManager({readInput, writeOutput: played.write, endGame: done});
    });
  }

  // A character beyond printable ASCII as `cat -v` shows it: a control as
  // ^X, another's UTF-8 bytes as M- and the byte less 128.
  const caret = (c) => (c < 32 ? '^' + String.fromCharCode(c + 64) : c === 127 ? '^?' : String.fromCharCode(c));
  const ascii = (text) =>
    /[^\t\x20-\x7e]/.test(text)
      ? Array.from(encoder.encode(text), (b) => (b === 9 ? '\t' : b < 128 ? caret(b) : 'M-' + caret(b - 128))).join('')
      : text;

  // The game on the page: what it has been sent and has read, and the log.
  let game = null;
  // Lines the game has made since the log was drawn, the newest kLogLines
  // of them at most; the line drawn already that the game wrote more of.
  let fresh = [];
  let grownLine = null;
  let rows = 0;
  let lines = 0;
  // The lines since the game read its last reply: what it asks now.
  let question = [];
  let described = [];
  let queueChanged = false;
  let framePending = false;

  function added(line) {
    lines += 1;
    fresh.push(line);
    if (fresh.length > 2 * kLogLines) fresh = fresh.slice(-kLogLines);
    if (!line.reply) {
      if (question.length < kLogLines) question.push(line);
      game.lastLines = [game.lastLines[1], line];
    }
    drawSoon();
  }

  function grown(line) {
    if (line.row) grownLine = line;
    drawSoon();
  }

  function drawSoon() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(draw);
  }

  // The log brought up to the game: at each of its waits and once a frame,
  // however many lines come.
  function draw() {
    framePending = false;
    if (grownLine !== null) grownLine.row.textContent = grownLine.text;
    grownLine = null;
    // A player scrolled up keeps their place: the rows in view stay put as
    // rows leave the top, and where every row goes, as far from the end.
    const fromEnd = following ? 0 : document.documentElement.scrollHeight - scrollY;
    let anchor = null;
    let anchorTop = 0;
    let replaced = false;
    if (fresh.length > 0) {
      let newest = fresh;
      // Lines never drawn are dropped, and with them those before them.
      if (fresh.length > kLogLines) {
        newest = fresh.slice(-kLogLines);
        log.replaceChildren();
        rows = 0;
        replaced = true;
      }
      fresh = [];
      let block = log.lastChild;
      for (const line of newest) {
        if (!block || block.children.length === kBlockRows) block = log.appendChild(document.createElement('div'));
        line.row = block.appendChild(document.createElement('div'));
        line.row.textContent = line.text;
        if (line.reply) line.row.className = 'reply';
      }
      rows += newest.length;
      for (anchor = log.firstChild; rows - anchor.children.length >= kLogLines; anchor = anchor.nextSibling) {
        rows -= anchor.children.length;
      }
      if (anchor === log.firstChild) {
        anchor = null;
      } else {
        if (!following) anchorTop = anchor.getBoundingClientRect().top;
        while (log.firstChild !== anchor) log.firstChild.remove();
      }
      earlier.hidden = lines === rows;
    }
    if (queueChanged) drawQueue();
    describe();
    if (following) {
      window.scrollTo(0, theEnd());
    } else if (anchor !== null) {
      window.scrollBy(0, anchor.getBoundingClientRect().top - anchorTop);
    } else if (replaced) {
      window.scrollTo(0, document.documentElement.scrollHeight - fromEnd);
    }
  }

  // Where the log's end is: the page's bottom, or on a screen too short for
  // the question and all below it, the field's, so that the question's
  // last kQuestionRows rows and the field are in view, the controls below;
  // once the game is over, the controls are what is asked.
  function theEnd() {
    const bottom = document.documentElement.scrollHeight - innerHeight;
    let row = null;
    for (let block = log.lastChild, n = kQuestionRows; block && !row; block = block.previousSibling) {
      row = block.children[block.children.length - n];
      n -= block.children.length;
    }
    if (!row || game.over || row.getBoundingClientRect().top + scrollY >= bottom) return bottom;
    return Math.min(bottom, form.getBoundingClientRect().bottom + scrollY - innerHeight);
  }

  // Whether the log follows the game: until the player scrolls up, and
  // again once they are back at the bottom, press "Na koniec" or reply.
  let following = true;
  const toEnd = byId('to-end');
  function follow(on) {
    following = on;
    toEnd.hidden = on;
  }
  addEventListener('scroll', () => follow(scrollY >= theEnd() - kBottomSlack), {passive: true});
  toEnd.addEventListener('click', () => {
    follow(true);
    draw();
    field.focus();
  });

  // The replies sent ahead of the game, below the log until it reads them.
  function drawQueue() {
    queueChanged = false;
    const {items, next} = game.replies;
    const waiting = [];
    let more = 0;
    for (let i = next; i < items.length; i++) {
      const reply = items[i];
      if (reply.bytes !== undefined || reply.text === null || reply.replayed) continue;
      if (waiting.length === kQueueShown) {
        more = items.length - i;
        break;
      }
      waiting.push(reply);
    }
    game.typed = game.typed.filter((reply) => reply.bytes === undefined);
    if (more > 0) {
      const typed = game.typed.filter((reply) => !waiting.includes(reply));
      if (more > typed.length) waiting.push(`… i jeszcze ${more - typed.length}`);
      waiting.push(...typed);
    }
    queue.replaceChildren(...waiting.map((reply) => {
      const item = document.createElement('li');
      item.textContent = typeof reply === 'string' ? reply : echoOf(reply.text);
      return item;
    }));
    queue.hidden = waiting.length === 0;
  }

  // The field described by the question it answers, for a screen reader
  // that comes back to it.
  function describe() {
    const rowsNow = question.filter((line) => line.row?.isConnected).map((line) => line.row);
    if (rowsNow.length === described.length && rowsNow.every((row, i) => row === described[i])) return;
    for (const row of described) row.removeAttribute('id');
    described = rowsNow;
    described.forEach((row, i) => {
      row.id = `question-${i}`;
    });
    if (described.length > 0 && !field.disabled) {
      field.setAttribute('aria-describedby', described.map((row) => row.id).join(' '));
    } else {
      field.removeAttribute('aria-describedby');
    }
  }

  const say = (text) => {
    status.textContent = text;
  };

  // Recall of the lines sent, as a shell's: Up and Down, the line being
  // typed kept below the newest; a line sent twice in a row is kept once.
  const recall = {lines: [], at: 0, draft: ''};
  function remember(text) {
    const line = text?.replace(/\n$/, '');
    if (line && line !== recall.lines[recall.lines.length - 1]) recall.lines.push(line);
    recall.at = recall.lines.length;
    recall.draft = '';
  }

  // A reply is kept as the page takes it, before the game reads it: a page
  // left during a long paste comes back with all of it.
  function send(text, replayed = false, pasted = false) {
    const reply = {text, replayed};
    game.replies.items.push(reply);
    if (!replayed) {
      keep(text);
      offers.hidden = true;
    }
    if (!replayed && !pasted && text !== null) game.typed.push(reply);
    remember(text);
    queueChanged = true;
    drawSoon();
    const take = game.waiting;
    if (take !== null) {
      game.waiting = null;
      log.dataset.game = 'playing';
      sliceStart = performance.now();
      take();
    }
  }

  // The reply the game begins to read goes into the log below the prompt
  // that asked for it, and into the record.
  function begin(reply) {
    if (reply.text !== null) game.screen.echo(reply.text);
    question = [];
    game.read.push(reply.text);
    queueChanged = true;
  }

  function waitForPlayer(take) {
    replaying = false;
    game.waiting = take;
    keepNow();
    draw();
    // Where the game waits for the player, for whoever watches the page.
    log.dataset.game = 'waiting';
  }

  function endGame() {
    game.over = true;
    game.waiting = null;
    // What was sent and never read is dropped, as a process's unread input.
    game.replies.items = [];
    game.replies.next = 0;
    queueChanged = true;
    replaying = false;
    field.disabled = true;
    sendButton.disabled = true;
    // The game ends with its score line and its farewell.
    game.score = game.lastLines[0]?.text;
    shareButton.hidden = game.score === undefined;
    keepNow();
    const points = game.score?.match(/-?\d+/)?.[0];
    endLine.textContent = `Koniec gry${points ? `, wynik: ${points}` : ''}. Nową grę zaczyna przycisk „Nowa gra”.`;
    label.textContent = 'Gra skończona, nie przyjmuje już odpowiedzi';
    game.endedAt = performance.now();
    // Drawn to the page's end once all of it is there, so that the focused
    // button is in view and the log follows on.
    draw();
    field.removeAttribute('aria-describedby');
    newGameButton.focus();
    log.dataset.game = 'over';
  }

  function startGame(replies) {
    if (game !== null) game.replies.stopped = true;
    game = {replies: {items: [], next: 0, stopped: false}, read: [], typed: [], waiting: null, over: false,
            lastLines: [null, null]};
    log.dataset.game = 'playing';
    log.replaceChildren();
    fresh = [];
    grownLine = null;
    rows = 0;
    lines = 0;
    question = [];
    earlier.hidden = true;
    shareButton.hidden = true;
    endLine.textContent = '';
    say('');
    form.hidden = false;
    controls.hidden = false;
    field.disabled = false;
    sendButton.disabled = false;
    label.textContent = fieldName;
    follow(true);
    field.value = '';
    replaying = replies.length > 0;
    for (const reply of replies) send(reply, true);
    game.screen = screen(added, grown, beep);
    sliceStart = performance.now();
    // A module the browser cannot compile (a host's policy that forbids
    // WebAssembly, a damaged page) throws here.
    try {
      createRacingManager({readInput: reads(game.replies, begin, waitForPlayer), writeOutput: game.screen.write, endGame});
    } catch {
      cannotRun();
      return;
    }
    field.focus();
    offer();
  }

  // The tab's game, finished or dropped, is forgotten.
  function newGame() {
    forget(kept.game);
    ownNew();
    startGame([]);
  }

  const untouched = () => game.read.length === 0 && game.replies.items.length === 0;

  // The kept games no page holds, offered while the tab's own game has had
  // no reply, the newest first; each named by where it stands. A game
  // another page holds is watched, to be offered once it is let go.
  const watched = new Set();
  async function offer() {
    const held = locks && untouched() && (await locks.query().catch(() => null))?.held
      .filter((lock) => lock.mode === 'exclusive').map((lock) => lock.name);
    const heads = held ? await stores('readonly', (heads) => {
      const numbers = heads.getAllKeys();
      const values = heads.getAll();
      return () => numbers.result.map((game, i) => ({game, ...values.result[i]}));
    }).catch(() => []) : [];
    const games = [];
    for (const found of untouched() ? heads : []) {
      const name = kPrefix + found.game;
      if (found.game === kept.game) continue;
      if (!held.includes(name)) {
        games.push(found);
      } else if (!found.over && !watched.has(name)) {
        watched.add(name);
        locks.request(name, {mode: 'shared'}, () => {}).then(() => {
          watched.delete(name);
          offer();
        });
      }
    }
    games.sort((a, b) => b.at - a.at);
    const open = games.filter((kept) => !kept.over).slice(0, kKeptGames);
    for (const old of games) if (!open.includes(old) && Date.now() - old.at > kForgetMs) forget(old.game);
    const time = {day: 'numeric', month: 'numeric', hour: '2-digit', minute: '2-digit'};
    offers.replaceChildren(...open.map((kept) => {
      const item = document.createElement('li');
      const button = item.appendChild(document.createElement('button'));
      button.type = 'button';
      button.textContent = `Wznów grę${kept.where ? `: ${kept.where}` : ''} (${new Date(kept.at).toLocaleString('pl', time)})`;
      button.onclick = () => takeUp(kept.game);
      return item;
    }));
    offers.hidden = open.length === 0;
  }

  // A kept game taken up as it is stored once this page holds it, unless it
  // has ended meanwhile or the player has begun the tab's own.
  async function takeUp(number) {
    const release = await hold(number);
    const found = release && (await read(number).catch(() => null));
    if (!found?.at || found.over || !untouched()) {
      release?.();
      say(kTaken);
      offer();
      return;
    }
    own(number, release, found.chunks.length);
    startGame(decode(found.chunks.join('')));
  }

  // Text with line ends, as a paste or dictation brings it: each line is
  // sent in turn, the last stays in the field.
  function insertLines(text) {
    const before = field.value.slice(0, field.selectionStart ?? field.value.length);
    const after = field.value.slice(field.selectionEnd ?? field.value.length);
    const sentLines = (before + text).split(/\r\n|\r|\n/);
    const last = sentLines.pop();
    for (const line of sentLines) send(line + '\n', false, true);
    keepNow();
    field.value = last + after;
    field.setSelectionRange(last.length, last.length);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (field.disabled) return;
    send(field.value + '\n');
    field.value = '';
    follow(true);
    field.focus();
  });
  // A tap on "Wyślij" leaves the focus, and a phone's keyboard, in the field.
  sendButton.addEventListener('mousedown', (event) => event.preventDefault());

  field.addEventListener('keydown', (event) => {
    const plain = !event.altKey && !event.metaKey;
    // Ctrl-D, as at a POSIX terminal: it sends what is typed as it is, and
    // on an empty field it ends the input.
    if (event.ctrlKey && plain && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      send(field.value === '' ? null : field.value);
      field.value = '';
    } else if ((event.key === 'ArrowUp' || event.key === 'ArrowDown') && plain && !event.ctrlKey &&
               !event.shiftKey && !event.isComposing) {
      event.preventDefault();
      const at = recall.at + (event.key === 'ArrowUp' ? -1 : 1);
      if (at < 0 || at > recall.lines.length) return;
      if (recall.at === recall.lines.length) recall.draft = field.value;
      recall.at = at;
      field.value = at === recall.lines.length ? recall.draft : recall.lines[at];
      field.setSelectionRange(field.value.length, field.value.length);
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

  // A game under way is dropped only once the player says so.
  newGameButton.addEventListener('click', (event) => {
    if (event.detail === 0 && game.over && performance.now() - game.endedAt < kEndGraceMs) return;
    if (!game.over && (game.read.length > 0 || game.replies.items.length > game.replies.next)) {
      confirmDialog.showModal();
    } else {
      newGame();
    }
  });
  // The field takes the focus as the dialog closes, once the browser has
  // given it back to "Nowa gra", and not a task later, when the close event
  // comes: a key typed meanwhile would press "Nowa gra".
  const keepPlaying = (event) => {
    event.preventDefault();
    confirmDialog.close();
    if (!field.disabled) field.focus();
  };
  confirmDialog.addEventListener('cancel', keepPlaying);
  byId('confirm-new').addEventListener('click', () => {
    confirmDialog.close();
    newGame();
  });
  byId('confirm-keep').addEventListener('click', keepPlaying);
  const rules = byId('rules');
  byId('rules-open').addEventListener('click', () => rules.showModal());
  byId('rules-close').addEventListener('click', () => rules.close());

  let saving = false;
  saveButton.addEventListener('click', async () => {
    if (saving) return;
    saving = true;
    let text;
    try {
      text = await recordOf(game.read.slice());
    } finally {
      saving = false;
    }
    const two = (n) => String(n).padStart(2, '0');
    const now = new Date();
    const link = document.createElement('a');
    link.download = `racing-manager-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}.txt`;
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    say(`Zapisano przebieg gry w pliku ${link.download}.`);
  });

  // Shared where the browser can share, as a phone's does; copied where it
  // cannot.
  const canShare = typeof navigator.share === 'function';
  if (canShare) shareButton.textContent = 'Udostępnij wynik';
  shareButton.addEventListener('click', async () => {
    const text = `${document.title}: ${game.score}`;
    const data = hosted ? {title: document.title, text, url: location.href} : {title: document.title, text};
    if (canShare && (navigator.canShare?.(data) ?? true)) {
      // A share the player closes is no error.
      try {
        await navigator.share(data);
      } catch {}
      return;
    }
    try {
      await navigator.clipboard.writeText(hosted ? `${text} ${location.href}` : text);
      say('Skopiowano wynik do schowka.');
    } catch {
      say(`Nie udało się skopiować wyniku. ${text}`);
    }
  });

  // Served from a host, the page is an application to install and to play
  // offline: its manifest, and the worker that keeps it. From disk it asks
  // for nothing. The host is asked for a new version while the page is
  // open, as it becomes visible and each kUpdateMs; a newer worker, ready
  // or taken over from another tab, waits for the player's word: the page
  // is never swapped under a game, which comes back in it.
  if (hosted) {
    const parts = byId('hosted');
    document.head.append(parts.content.cloneNode(true));
    const workers = navigator.serviceWorker;
    const load = byId('update-load');
    let controller = workers?.controller;
    let updating = false;
    const tell = () => {
      byId('update-text').textContent = kUpdate;
      load.hidden = false;
    };
    workers?.addEventListener('controllerchange', () => {
      if (updating) location.reload();
      else if (controller) tell();
      controller = workers.controller;
    });
    workers?.register(parts.dataset.worker).then((registration) => {
      // Not the first worker, which a first visit installs.
      const ready = (worker) => worker && registration.active && registration.active !== worker && tell();
      ready(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => worker.state === 'installed' && ready(worker));
      });
      const check = () => registration.update().catch(() => {});
      setInterval(check, kUpdateMs);
      document.addEventListener('visibilitychange', () => document.visibilityState === 'visible' && check());
      load.onclick = () => {
        keepNow();
        updating = registration.waiting !== null;
        if (updating) registration.waiting.postMessage('update');
        else location.reload();
      };
    }).catch(() => {});
  }

  // In a task of its own, after the script's: two short tasks keep the
  // page answering on a slow phone where one long one would not. The tab's
  // game is read once its page holds it, so that the page it replaced has
  // kept all it took.
  setTimeout(async () => {
    const number = fromOldPages();
    const state = history.state;
    const pending = number > 0 && state?.game === number && Array.isArray(state.pending) ? state.pending : [];
    const release = number > 0 && (await hold(number, kOwnWaitMs));
    const chunks = (release && (await read(number).catch(() => null))?.chunks) || [];
    // What the store had not yet taken as the page that kept it was left.
    const stored = chunks.length;
    const late = pending.filter(([index]) => index >= stored);
    if (release && late[0]?.[0] === stored) chunks.push(...late.map(([, text]) => text));
    if (release && chunks.length > 0) {
      own(number, release, stored);
      for (const text of chunks.slice(stored)) putChunk(kept.chunks++, text);
      startGame(decode(chunks.join('')));
    } else {
      if (release) release();
      ownNew();
      startGame([]);
    }
  }, 0);
})();
