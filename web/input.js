// The field's input: a line sent by Enter or "Wyślij", lines pasted or
// dictated sent one by one, Ctrl-D, and Up and Down recalling the lines
// sent.
const input = (() => {
  // Recall of the lines sent, as a shell's: Up and Down, the line being
  // typed kept below the newest; a line sent twice in a row is kept once.
  const recall = {lines: [], at: 0, draft: ''};
  function remember(reply) {
    const line = reply?.replace(/\n$/, '');
    if (line && line !== recall.lines[recall.lines.length - 1]) recall.lines.push(line);
    recall.at = recall.lines.length;
    recall.draft = '';
  }


  // Text with line ends, as a paste or dictation brings it: each line is
  // sent in turn, the last stays in the field.
  function insertLines(text) {
    const before = field.value.slice(0, field.selectionStart ?? field.value.length);
    const after = field.value.slice(field.selectionEnd ?? field.value.length);
    const sentLines = (before + text).split(/\r\n|\r|\n/);
    const last = sentLines.pop();
    for (const line of sentLines) play.send(line + '\n', false, true);
    keeping.keepNow();
    field.value = last + after;
    field.setSelectionRange(last.length, last.length);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (field.disabled) return;
    play.send(field.value + '\n');
    field.value = '';
    view.follow(true);
    field.focus();
  });
  // A tap on "Wyślij" leaves the focus, and a phone's keyboard, in the field.
  byId('send').addEventListener('mousedown', (event) => event.preventDefault());

  field.addEventListener('keydown', (event) => {
    const plain = !event.altKey && !event.metaKey;
    // Ctrl-D, as at a POSIX terminal: it sends what is typed as it is, and
    // on an empty field it ends the input.
    if (event.ctrlKey && plain && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      play.send(field.value === '' ? null : field.value);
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

  return {remember};
})();
