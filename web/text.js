// The game's text: a reply as it is kept and as a console echoes it, the
// game's bytes cut into the lines a console shows, the game's reads from
// the replies the page has taken, and the record of a game in ASCII.
const text = (() => {
  // How long the game runs on replies already sent before the page takes
  // its turn to draw and to answer the player.
  const kSliceMs = 25;
  const encoder = new TextEncoder();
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

  // A character beyond printable ASCII as `cat -v` shows it: a control as
  // ^X, another's UTF-8 bytes as M- and the byte less 128.
  const caret = (c) => (c < 32 ? '^' + String.fromCharCode(c + 64) : c === 127 ? '^?' : String.fromCharCode(c));
  const ascii = (text) =>
    /[^\t\x20-\x7e]/.test(text)
      ? Array.from(encoder.encode(text), (b) => (b === 9 ? '\t' : b < 128 ? caret(b) : 'M-' + caret(b - 128))).join('')
      : text;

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

  // The game's turn begins now: it reads on for kSliceMs.
  const slice = () => {
    sliceStart = performance.now();
  };

  return {soon, encode, decode, echoOf, screen, reads, recordOf, slice};
})();
