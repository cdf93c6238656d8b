// Code page 437, as the shop shows its texts: a control file's bytes as the text the editor
// holds, and back. The page and its worker both use it.
import { release } from './release.js';

// The character of each byte.
const glyphs = ' \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a' +
  '\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f' +
  '\u2194\u25b2\u25bc !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdef' +
  'ghijklmnopqrstuvwxyz{|}~\u2302\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb' +
  '\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff' +
  '\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba' +
  '\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562' +
  '\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c' +
  '\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558' +
  '\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0' +
  '\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265' +
  '\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';
// In the editor every byte stays itself: a NUL shows as a symbol of its own, a tab as a tab,
// and the file's line end (a line feed, a carriage return and line feed, or a carriage return
// alone) as a line.
const shown = Array.from(glyphs, (c) => c.charCodeAt(0));
shown[0] = 0x2400;
shown[9] = 9;
shown[10] = 10;
const byteof = new Map(shown.map((c, b) => [c, b]));
byteof.set(0x25cb, 9); // the glyph of a tab, typed, is a tab

// The line ends of a control file: 'crlf' where a carriage return stands before every line feed,
// 'cr' where carriage returns alone end its lines (it has no line feed), else 'lf'. A carriage
// return that ends no line is a character of its line.
export function lineends(bytes) {
  let lf = 0, crlf = 0, cr = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 10) {
      lf++;
      if (i > 0 && bytes[i - 1] === 13) crlf++;
    } else if (bytes[i] === 13) cr++;
  }
  if (!lf) return cr ? 'cr' : 'lf';
  return crlf === lf ? 'crlf' : 'lf';
}

// The text of a control file's bytes (or of a part that starts at a line) as UTF-16 code units,
// each line end of the file's kind (ends) as "\n".
function units(bytes, ends) {
  const u = new Uint16Array(bytes.length);
  let n = 0;
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b === 13 && ends === 'crlf' && bytes[i + 1] === 10) continue;
    u[n++] = b === 13 && ends === 'cr' ? 10 : shown[b];
  }
  return u.subarray(0, n);
}

// The text of a control file's bytes, and the kind of its line ends.
export function decode(bytes, ends = lineends(bytes)) {
  return { text: new TextDecoder('utf-16le').decode(units(bytes, ends)), ends };
}

// The lines met while a text is read, to the one string kept for each, and how many it holds at
// most: a file's many equal lines (each item's "&", its category, a note) are then held once.
const sameat = 1 << 14;

// The lines of a text of code units, each a string of its own, whose characters up to U+00FF
// take a byte each: a decoder's string would take two, and lines split from it would keep it.
// A line in same is the string kept there; a new one is kept there, up to sameat of them.
function linesofunits(u, same) {
  const lines = [];
  for (let from = 0; ;) {
    const at = u.indexOf(10, from);
    const line = u.subarray(from, at < 0 ? u.length : at);
    let text = '';
    for (let i = 0; i < line.length; i += 8192) {
      text += String.fromCharCode.apply(null, line.subarray(i, i + 8192));
    }
    const kept = same.get(text);
    if (kept !== undefined) text = kept;
    else if (same.size < sameat) same.set(text, text);
    lines.push(text);
    if (at < 0) return lines;
    from = at + 1;
  }
}

// The lines of a part of a control file's bytes that starts at a line: one part's first line
// goes on the last of the part before, which is empty (as an editor's text appends another).
// same: a Map kept from part to part of one text, which holds its equal lines once.
export function linesof(bytes, ends, same) {
  const u = units(bytes, ends);
  const lines = linesofunits(u, same);
  release(u);
  return lines;
}

// The bytes in parts of some thousands of lines, each cut after a line end and a copy of its
// own, given to f: a part is the text's, with linesof, wherever it is sent.
export function eachpart(bytes, ends, f, lines = 20000) {
  const eol = ends === 'cr' ? 13 : 10;
  let from = 0;
  do {
    let to = from;
    for (let count = 0; to < bytes.length && count < lines; count++) {
      const at = bytes.indexOf(eol, to);
      to = at < 0 ? bytes.length : at + 1;
    }
    f(bytes.slice(from, to));
    from = to;
  } while (from < bytes.length);
}

const eolbytes = { lf: [10], crlf: [13, 10], cr: [13] };

// The bytes of an edited text, each "\n" the file's own line end (ends); bad lists the characters
// that code page 437 has no byte for, by line and column.
export function encode(text, ends) {
  const eol = eolbytes[ends] || eolbytes.lf;
  const out = new Uint8Array(text.length * 2);
  const bad = [];
  let n = 0, line = 1, col = 1;
  for (const ch of text) {
    const c = ch.codePointAt(0);
    if (c === 10) {
      for (const b of eol) out[n++] = b;
      line++;
      col = 1;
      continue;
    }
    const b = byteof.get(c);
    if (b === undefined) bad.push({ line, col, ch });
    else out[n++] = b;
    col++;
  }
  return { bytes: out.slice(0, n), bad };
}

// Whether code page 437 has a byte for the character ch.
export const hasbyte = (ch) => ch === '\n' || byteof.has(ch.codePointAt(0));
