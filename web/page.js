// The page around the game: its lines as text in the document, one field
// for the replies, the bell, a game kept across reloads, a new game at any
// time, a record to save and the score to share. Each game is a fresh
// instance of the module, as each run of the program is a fresh process;
// the game is deterministic, so the replies it was sent are all that is
// kept of it, and its lines are made again from them wherever needed.
//
// The build joins this file and text.js, keeping.js, view.js, input.js and
// controls.js, in that order, into one function of the page's one script:
// each holds its own state and gives the others an object of what they
// may call; this first one may leave the page with no game at all.

const byId = (id) => document.getElementById(id);
const form = byId('reply-form');
const field = byId('reply');

// The line that says the game cannot run here, as without JavaScript, and
// no field to type into.
function cannotRun() {
  const notice = byId('notice');
  const line = document.createElement('p');
  line.id = 'notice';
  line.textContent = notice.textContent;
  notice.replaceWith(line);
  field.disabled = true;
  form.hidden = true;
  byId('controls').hidden = true;
}
if (typeof WebAssembly !== 'object') {
  cannotRun();
  return;
}

// The game on the page: what it has been sent and has read, its bell, its
// end, and a new one.
const play = (() => {
  const kBeepHertz = 880;
  const kBeepSeconds = 0.12;
  const kBeepVolume = 0.2;
  const log = byId('log');
  const sendButton = byId('send');
  const label = byId('reply-label');
  const fieldName = label.textContent;
  const endLine = byId('end');

  let audio = null;
  // While replies from before a reload play the game again, up to its
  // first wait for the player: its bells stay silent.
  let replaying = false;
  let game = null;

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

  // A reply is kept as the page takes it, before the game reads it: a page
  // left during a long paste comes back with all of it.
  function send(reply, replayed = false, pasted = false) {
    const sent = {text: reply, replayed};
    game.replies.items.push(sent);
    if (!replayed) {
      keeping.keep(reply);
      controls.playing();
    }
    if (!replayed && !pasted && reply !== null) game.typed.push(sent);
    input.remember(reply);
    view.changed();
    view.drawSoon();
    const take = game.waiting;
    if (take !== null) {
      game.waiting = null;
      log.dataset.game = 'playing';
      text.slice();
      take();
    }
  }

  // The reply the game begins to read goes into the log below the prompt
  // that asked for it, and into the record.
  function begin(reply) {
    if (reply.text !== null) game.screen.echo(reply.text);
    view.asked();
    game.read.push(reply.text);
  }

  function waitForPlayer(take) {
    replaying = false;
    game.waiting = take;
    keeping.keepNow();
    view.draw();
    // Where the game waits for the player, for whoever watches the page.
    log.dataset.game = 'waiting';
  }

  function endGame() {
    game.over = true;
    game.waiting = null;
    // What was sent and never read is dropped, as a process's unread input.
    game.replies.items = [];
    game.replies.next = 0;
    view.changed();
    replaying = false;
    field.disabled = true;
    sendButton.disabled = true;
    // The game ends with its score line and its farewell.
    game.score = view.last()[0]?.text;
    keeping.keepNow();
    const points = game.score?.match(/-?\d+/)?.[0];
    endLine.textContent = `Koniec gry${points ? `, wynik: ${points}` : ''}. Nową grę zaczyna przycisk „Nowa gra”.`;
    label.textContent = 'Gra skończona, nie przyjmuje już odpowiedzi';
    game.endedAt = performance.now();
    // Drawn to the page's end once all of it is there, so that the focused
    // button is in view and the log follows on.
    controls.ended(game.score);
    view.draw();
    field.removeAttribute('aria-describedby');
    controls.focus();
    log.dataset.game = 'over';
  }

  function startGame(replies) {
    if (game !== null) game.replies.stopped = true;
    game = {replies: {items: [], next: 0, stopped: false}, read: [], typed: [], waiting: null, over: false};
    log.dataset.game = 'playing';
    view.reset();
    endLine.textContent = '';
    controls.started();
    form.hidden = false;
    field.disabled = false;
    sendButton.disabled = false;
    label.textContent = fieldName;
    field.value = '';
    replaying = replies.length > 0;
    for (const reply of replies) send(reply, true);
    game.screen = text.screen(view.added, view.grown, beep);
    text.slice();
    // A module the browser cannot compile (a host's policy that forbids
    // WebAssembly, a damaged page) throws here.
    try {
      createRacingManager({readInput: text.reads(game.replies, begin, waitForPlayer), writeOutput: game.screen.write,
                           endGame});
    } catch {
      cannotRun();
      return;
    }
    field.focus();
    controls.offer();
  }

  // In a task of its own, after the script's: two short tasks keep the
  // page answering on a slow phone where one long one would not.
  setTimeout(async () => startGame(await keeping.resumed()), 0);

  return {
    get game() {
      return game;
    },
    send, startGame,
    // The tab's game, finished or dropped, forgotten for a new one.
    newGame: () => {
      keeping.renewed();
      startGame([]);
    },
    // False before the first game: a tab that may yet take its own back
    // offers no other.
    untouched: () => game !== null && game.read.length === 0 && game.replies.items.length === 0,
  };
})();
