// The page's controls around the game: "Nowa gra" and its question, the
// kept games to take up, "Zasady", "Zapisz przebieg", the score to share,
// the status line, and a new version of the page.
const controls = (() => {
  // Keys meant for the field that come just as the game ends reach "Nowa
  // gra", which takes the focus then: for this long they do not press it.
  const kEndGraceMs = 1000;
  // How often an open page asks its host for a new version.
  const kUpdateMs = 30000;
  const kTaken = 'Tej gry nie można już wznowić: jest otwarta w innej karcie albo skończona.';
  const kUpdate = 'Jest nowa wersja gry; ta gra wróci w niej tam, gdzie jest.';
  const newGameButton = byId('new-game');
  const saveButton = byId('save');
  const shareButton = byId('share');
  const offers = byId('kept');
  const status = byId('status');
  const confirmDialog = byId('confirm');
  const hosted = location.protocol === 'https:' || location.protocol === 'http:';

  const say = (text) => {
    status.textContent = text;
  };

  // The kept games no page holds, offered while the tab's own game has had
  // no reply, the newest first, each named by where it stands and taken up
  // as it is stored when pressed.
  async function offer() {
    const open = play.untouched() ? await keeping.offered(offer) : [];
    const time = {day: 'numeric', month: 'numeric', hour: '2-digit', minute: '2-digit'};
    offers.replaceChildren(...open.map((kept) => {
      const item = byId('kept-game').content.firstChild.cloneNode(true);
      const button = item.firstChild;
      button.textContent += `${kept.where ? `: ${kept.where}` : ''} (${new Date(kept.at).toLocaleString('pl', time)})`;
      button.onclick = async () => {
        const replies = await keeping.takenUp(kept.game, play.untouched);
        if (replies) {
          play.startGame(replies);
        } else {
          say(kTaken);
          offer();
        }
      };
      return item;
    }));
    offers.hidden = open.length === 0 || !play.untouched();
  }

  // A game under way is dropped only once the player says so.
  newGameButton.addEventListener('click', (event) => {
    const game = play.game;
    if (event.detail === 0 && game.over && performance.now() - game.endedAt < kEndGraceMs) return;
    if (!game.over && (game.read.length > 0 || game.replies.items.length > game.replies.next)) {
      confirmDialog.showModal();
    } else {
      play.newGame();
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
    play.newGame();
  });
  byId('confirm-keep').addEventListener('click', keepPlaying);
  const rules = byId('rules');
  byId('rules-open').addEventListener('click', () => rules.showModal());
  byId('rules-close').addEventListener('click', () => rules.close());

  let saving = false;
  saveButton.addEventListener('click', async () => {
    if (saving) return;
    saving = true;
    let record;
    try {
      record = await text.recordOf(play.game.read.slice());
    } finally {
      saving = false;
    }
    const two = (n) => String(n).padStart(2, '0');
    const now = new Date();
    const link = document.createElement('a');
    link.download = `racing-manager-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}.txt`;
    link.href = URL.createObjectURL(new Blob([record], {type: 'text/plain'}));
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    say(`Zapisano przebieg gry w pliku ${link.download}.`);
  });

  // Shared where the browser can share, as a phone's does; copied where it
  // cannot.
  const canShare = typeof navigator.share === 'function';
  if (canShare) shareButton.textContent = 'Udostępnij wynik';
  shareButton.addEventListener('click', async () => {
    const text = `${document.title}: ${play.game.score}`;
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
        keeping.keepNow();
        updating = registration.waiting !== null;
        if (updating) registration.waiting.postMessage('update');
        else location.reload();
      };
    }).catch(() => {});
  }

  return {
    offer,
    // A game begun, or taken up: nothing to share or to say yet.
    started: () => {
      shareButton.hidden = true;
      say('');
      byId('controls').hidden = false;
    },
    // A reply sent: the tab's game is under way, and offers no other.
    playing: () => {
      if (!offers.hidden) offers.hidden = true;
    },
    ended: (score) => {
      shareButton.hidden = score === undefined;
    },
    focus: () => newGameButton.focus(),
  };
})();
