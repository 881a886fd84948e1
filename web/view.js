// The log of the game as the page draws it: its newest lines in blocks,
// the replies that wait for the game below it, the question the field
// answers for a screen reader, and the log following the game unless the
// player has scrolled up.
const view = (() => {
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
  const log = byId('log');
  const earlier = byId('earlier');
  const queue = byId('queue');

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
  // The game's last two lines: its score and its farewell at the end.
  let last = [null, null];

  function added(line) {
    lines += 1;
    fresh.push(line);
    if (fresh.length > 2 * kLogLines) fresh = fresh.slice(-kLogLines);
    if (!line.reply) {
      if (question.length < kLogLines) question.push(line);
      last = [last[1], line];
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
    let fromEnd = 0;
    let anchor = null;
    let anchorTop = 0;
    let replaced = false;
    if (fresh.length > 0) {
      let newest = fresh;
      // Lines never drawn are dropped, and with them those before them.
      if (fresh.length > kLogLines) {
        newest = fresh.slice(-kLogLines);
        // Read here alone, as it makes the browser lay the page out.
        if (!following) fromEnd = document.documentElement.scrollHeight - scrollY;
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
    if (!row || play.game.over || row.getBoundingClientRect().top + scrollY >= bottom) return bottom;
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
    const game = play.game;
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
      item.textContent = typeof reply === 'string' ? reply : text.echoOf(reply.text);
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

  // The log emptied for a new game.
  function reset() {
    log.replaceChildren();
    fresh = [];
    grownLine = null;
    rows = 0;
    lines = 0;
    question = [];
    last = [null, null];
    earlier.hidden = true;
    follow(true);
  }

  return {
    added, grown, drawSoon, draw, follow, reset,
    // The queue drawn anew at the next frame.
    changed: () => {
      queueChanged = true;
    },
    // The game has begun to read a reply: what it asks next is new.
    asked: () => {
      question = [];
      queueChanged = true;
    },
    last: () => last,
  };
})();
