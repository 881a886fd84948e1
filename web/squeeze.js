// Writes a script without its comments and the white space between its
// tokens that it does not need: a line end stays where one was, for the
// semicolons the language inserts, unless a semicolon, a comma or a brace
// makes it needless, and a space where two tokens would otherwise run
// together. Each token is kept as its source has it.
//   node squeeze.js IN OUT
'use strict';
const acorn = require('acorn');
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const source = fs.readFileSync(input, 'utf8');
const word = /[\w$\\]/;
let text = '';
let last = null;
for (const token of acorn.tokenizer(source, {ecmaVersion: 'latest'})) {
  const part = source.slice(token.start, token.end);
  if (last !== null && token.start > last.end) {
    const before = text[text.length - 1];
    const after = part[0];
    if (/\n/.test(source.slice(last.end, token.start)) && !';{,'.includes(before) && after !== '}') {
      text += '\n';
    } else if ((word.test(before) && word.test(after)) || ('+-/'.includes(before) && before === after)) {
      text += ' ';
    }
  }
  text += part;
  last = token;
}
fs.writeFileSync(output, text + '\n');
