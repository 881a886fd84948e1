// The page around the game: a terminal, the line discipline a console gives
// a program (echo, Backspace, Enter, Ctrl-D), the bell, and a new game once
// one is over. Each game is a fresh instance of the module, as each run of
// the program is a fresh process.
'use strict';

(() => {
  // Without WebAssembly the notice that says so stays on the page.
  if (typeof WebAssembly !== 'object') return;

  const kGreen = '#008000';
  const kWhite = '#ffffff';
  const kTabWidth = 8;
  const kBeepHertz = 880;
  const kBeepSeconds = 0.12;
  const kBeepVolume = 0.2;

  const terminal = new Terminal({
    fontFamily: 'monospace',
    fontSize: 16,
    // Any SGR colours a game writes look as the POSIX build's do on a
    // terminal: its green and its bright white are the page's own.
    theme: {
      foreground: kWhite,
      background: kGreen,
      cursor: kWhite,
      cursorAccent: kGreen,
      green: kGreen,
      brightWhite: kWhite,
    },
    convertEol: true,
    screenReaderMode: true,
    scrollback: 10000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);

  const encoder = new TextEncoder();
  const newGameButton = document.getElementById('new-game');

  // What the player has sent and the game has not read yet: byte strings,
  // and null for an end of input (Ctrl-D on an empty line).
  let sent = [];
  // The line being typed, one entry per character.
  let line = [];
  // The game's read, while it waits for the player.
  let waitingRead = null;
  let accepting = false;
  let audio = null;

  function beep() {
    // A browser without Web Audio plays on in silence.
    if (typeof AudioContext !== 'function') return;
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

  // How wide a character echoes at `column`: control characters show as ^X,
  // as a POSIX terminal echoes them, and a tab reaches the next tab stop.
  function echoWidth(character, column) {
    if (character === '\t') return kTabWidth - (column % kTabWidth);
    return character < ' ' || character === '\x7f' ? 2 : 1;
  }

  function echoOf(character, column) {
    if (character === '\t') return ' '.repeat(echoWidth(character, column));
    if (character === '\x7f') return '^?';
    if (character < ' ') return '^' + String.fromCharCode(character.charCodeAt(0) + 64);
    return character;
  }

  function widthOf(characters) {
    let column = 0;
    for (const character of characters) column += echoWidth(character, column);
    return column;
  }

  const lineWidth = () => widthOf(line);

  function send(bytes) {
    sent.push(bytes);
    if (waitingRead !== null) {
      const read = waitingRead;
      waitingRead = null;
      read();
    }
  }

  function endLine(ending) {
    terminal.write('\r\n');
    send(encoder.encode(line.join('') + ending));
    line = [];
  }

  function erase() {
    if (line.length === 0) return;
    const before = lineWidth();
    line.pop();
    const columns = before - lineWidth();
    terminal.write('\b'.repeat(columns) + ' '.repeat(columns) + '\b'.repeat(columns));
  }

  function type(character) {
    const column = lineWidth();
    line.push(character);
    terminal.write(echoOf(character, column));
  }

  // One chunk from the terminal: a key, or a whole paste, whose line ends
  // the terminal has already made carriage returns.
  function onData(data) {
    // Arrows, function keys and the like edit nothing here.
    if (!accepting || data.startsWith('\x1b')) return;
    for (const character of data) {
      switch (character) {
        case '\r':
        case '\n':
          endLine('\n');
          break;
        case '\x7f':
        case '\b':
          erase();
          break;
        case '\x04':
          // As at a POSIX terminal: Ctrl-D sends a typed line as it is, and
          // on an empty line it ends the input.
          if (line.length > 0) {
            endLine('');
          } else {
            send(null);
          }
          break;
        default:
          type(character);
      }
    }
  }

  // The game's read: up to `size` bytes of what the player has sent,
  // waiting for the next line if there is none; no bytes at the end of
  // input.
  function readInput(size) {
    return new Promise((resolve) => {
      const take = () => {
        const first = sent[0];
        if (first === null || first.length <= size) {
          sent.shift();
          resolve(first ?? new Uint8Array(0));
        } else {
          sent[0] = first.subarray(size);
          resolve(first.subarray(0, size));
        }
      };
      if (sent.length > 0) {
        take();
      } else {
        waitingRead = take;
      }
    });
  }

  // The game's lines go above a line the player has begun to type ahead,
  // which moves down below them, as a shell's line editor keeps it.
  function writeOutput(bytes) {
    if (line.length === 0) {
      terminal.write(bytes);
      return;
    }
    // The typed line starts a row of its own and may have wrapped: up to
    // its first row, then clear from there down. A line that just fills
    // the last column has not moved the cursor on yet.
    const rowsAbove = Math.floor((lineWidth() - 1) / terminal.cols);
    terminal.write((rowsAbove > 0 ? `\x1b[${rowsAbove}A` : '') + '\r\x1b[J');
    terminal.write(bytes);
    terminal.write(line.map((character, i) => echoOf(character, widthOf(line.slice(0, i)))).join(''));
  }

  function endGame() {
    accepting = false;
    // Once the farewell line is on the screen.
    terminal.write('', () => {
      newGameButton.hidden = false;
      newGameButton.focus();
    });
  }

  function startGame() {
    newGameButton.hidden = true;
    sent = [];
    line = [];
    waitingRead = null;
    accepting = true;
    terminal.reset();
    terminal.focus();
    createRacingManager({
      readInput,
      writeOutput,
      endGame,
    });
  }

  document.getElementById('notice').hidden = true;
  terminal.open(document.getElementById('terminal'));
  fit.fit();
  window.addEventListener('resize', () => fit.fit());
  terminal.onData(onData);
  terminal.onBell(beep);
  newGameButton.addEventListener('click', startGame);
  startGame();
})();
