// What the page keeps of its games, and which page holds each: the tab's
// game, kept a reply at a time, taken back after a reload, and the games
// of tabs gone, offered and taken up as they are stored.
const keeping = (() => {
  // How long a page waits to take back its tab's game from the page it
  // replaced (a reload, Back), whose lock the browser lets go with it; a
  // game another page holds for longer is that page's.
  const kOwnWaitMs = 2000;
  // The unfinished games offered to a tab with none of its own, the
  // newest; one no page holds is forgotten a day after it was last played
  // once it is finished or older than these.
  const kKeptGames = 5;
  const kForgetMs = 24 * 60 * 60 * 1000;
  const kPrefix = 'racing-manager.';
  const kTabKey = kPrefix + 'game';
  const kNoStorage = 'Ta przeglądarka nie pozwala zachować gry: wczytana od nowa albo otwarta w innej karcie, ' +
    'zacznie się od początku.';
  const unkept = byId('unkept');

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

  // WORK written in turn, then DONE; a store that refuses, is full or is
  // blocked has the page say so once and forget what it kept of the game, so that no page
  // takes up a part of it.
  function store(work, done) {
    const game = kept.game;
    if (!kept.ok) return;
    stores('readwrite', work).then(done, () => {
      forget(game);
      if (kept.game !== game) return;
      Object.assign(kept, {ok: false, pending: []});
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
    const {read} = play.game;
    const shown = (from, to) =>
      read.slice(from, to).map((reply) => text.echoOf(reply ?? '^D').trim().slice(0, 10) || '⏎').join(' ');
    return read.length > 6 ? `${shown(0, 3)} … ${shown(-2)} (${read.length})` : shown(0);
  }

  function putChunk(index, chunk) {
    const pending = [index, chunk];
    const key = [kept.game, index];
    if (!kept.ok) return;
    kept.pending.push(pending);
    entry();
    store((heads, chunks) => void chunks.put(chunk, key), () => {
      kept.pending = kept.pending.filter((chunk) => chunk !== pending);
    });
  }

  function saveChunk() {
    kept.due = false;
    if (kept.unsaved === '') return;
    putChunk(kept.chunks++, kept.unsaved);
    kept.unsaved = '';
  }

  // The replies taken and where the game stands: at each wait for the
  // player, at the end and as the page is left.
  function keepNow() {
    saveChunk();
    if (kept.chunks === 0) return;
    const head = {at: Date.now(), where: where(), over: play.game.over};
    const number = kept.game;
    store((heads) => void heads.put(head, number), () => news?.postMessage(number));
  }

  function keep(reply) {
    kept.unsaved += text.encode(reply);
    // The first chunk comes with where the game stands, which makes it one
    // to offer.
    if (!kept.due) text.soon(() => kept.due && (kept.chunks === 0 ? keepNow() : saveChunk()));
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
        record = replies.map(text.encode).join('');
        game = newNumber();
      }
      if (chunks.length > record.length) record = chunks;
      if (record) keepOld(game, record, Date.now());
    } catch {}
    return Number.isSafeInteger(game) ? game : 0;
  }

  // The tab's game, once its page holds it, so that the page it replaced
  // has kept all it took: its replies, those the store had not yet taken as
  // that page was left among them; or a new game's, none.
  async function resumed() {
    const number = fromOldPages();
    const state = history.state;
    const pending = number > 0 && state?.game === number && Array.isArray(state.pending) ? state.pending : [];
    const release = number > 0 && (await hold(number, kOwnWaitMs));
    const chunks = (release && (await read(number).catch(() => null))?.chunks) || [];
    const stored = chunks.length;
    const late = pending.filter(([index]) => index >= stored);
    if (release && late[0]?.[0] === stored) chunks.push(...late.map(([, chunk]) => chunk));
    if (release && chunks.length > 0) {
      own(number, release, stored);
      for (const chunk of chunks.slice(stored)) putChunk(kept.chunks++, chunk);
      return text.decode(chunks.join(''));
    }
    if (release) release();
    ownNew();
    return [];
  }

  // The tab's game, finished or dropped, forgotten for a new one.
  function renewed() {
    forget(kept.game);
    ownNew();
  }

  // The kept game NUMBER as it is stored once this page holds it, for the
  // tab: its replies, or null where another page holds it, it has ended, or
  // STILL no longer holds once it is stored.
  async function takenUp(number, still) {
    const release = await hold(number);
    const found = release && (await read(number).catch(() => null));
    if (!found?.at || found.over || !still()) {
      release?.();
      return null;
    }
    own(number, release, found.chunks.length);
    return text.decode(found.chunks.join(''));
  }

  // The kept games no page holds but unfinished, the newest first, each
  // {game, at, where}; a game another page holds is watched, and CHANGED
  // called once it is let go. None where the browser cannot tell which
  // games a page holds.
  const watched = new Set();
  async function offered(changed) {
    const held = locks && (await locks.query().catch(() => null))?.held
      .filter((lock) => lock.mode === 'exclusive').map((lock) => lock.name);
    const heads = held ? await stores('readonly', (heads) => {
      const numbers = heads.getAllKeys();
      const values = heads.getAll();
      return () => numbers.result.map((game, i) => ({game, ...values.result[i]}));
    }).catch(() => []) : [];
    const games = [];
    for (const found of heads) {
      const name = kPrefix + found.game;
      if (found.game === kept.game) continue;
      if (!held.includes(name)) {
        games.push(found);
      } else if (!found.over && !watched.has(name)) {
        watched.add(name);
        locks.request(name, {mode: 'shared'}, () => {}).then(() => {
          watched.delete(name);
          changed();
        });
      }
    }
    games.sort((a, b) => b.at - a.at);
    const open = games.filter((game) => !game.over).slice(0, kKeptGames);
    for (const old of games) if (!open.includes(old) && Date.now() - old.at > kForgetMs) forget(old.game);
    return open;
  }

  addEventListener('pagehide', () => keepNow());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepNow();
    else controls.offer();
  });
  if (news) news.onmessage = () => controls.offer();

  return {keep, keepNow, resumed, renewed, takenUp, offered};
})();
