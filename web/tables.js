// The tables of compiled files, held in the worker: vdump's CSV read into rows once, and the page
// given the rows it shows a slice at a time, in the order of any column.

// vdump's CSV (RFC 4180, CR LF line ends) is held as its text and where each row starts; a row's
// cells are cut out only when it is shown or sorted, so that a table of many records costs its
// text and an offset for each, not a string for each cell.

// Where each row of text starts, and past the last one: a row ends at a CR LF outside quotes.
function rowstarts(text) {
  const n = text.length;
  let at = new Uint32Array(1024), rows = 0, i = 0;
  let q = -1; // the next quote from where the scan is (-2: none left), each found once
  while (i < n) {
    if (rows + 2 > at.length) {
      const more = new Uint32Array(at.length * 2);
      more.set(at);
      at = more;
    }
    at[rows++] = i;
    // A quote before the next CR LF opens a cell that runs to its closing quote ("" inside it
    // closes and opens again); the row goes on past it.
    let end, p = i;
    for (;;) {
      end = text.indexOf('\r\n', p);
      if (q !== -2 && q < p) q = text.indexOf('"', p);
      if (q < 0) q = -2; // none left
      if (end < 0 || q < 0 || end < q) break;
      const close = text.indexOf('"', q + 1);
      if (close < 0) {
        end = -1;
        break;
      }
      p = close + 1;
    }
    i = end < 0 ? n : end + 2;
  }
  at[rows] = n;
  return at.subarray(0, rows + 1);
}

// The cells of the row of text from..to (its CR LF, if any, included).
function cells(text, from, to) {
  const row = [];
  const n = to >= from + 2 && text.startsWith('\r\n', to - 2) ? to - 2 : to;
  let i = from;
  for (;;) {
    let cell = '';
    if (text.charCodeAt(i) === 34) { // a quoted cell: "" is a quote
      let j = i + 1;
      for (;;) {
        const q = text.indexOf('"', j);
        if (q < 0 || q >= n) {
          cell += text.slice(j, n);
          j = n;
          break;
        }
        cell += text.slice(j, q);
        if (text.charCodeAt(q + 1) !== 34 || q + 1 >= n) {
          j = q + 1;
          break;
        }
        cell += '"';
        j = q + 2;
      }
      i = j;
    } else {
      const comma = text.indexOf(',', i);
      const end = comma < 0 || comma > n ? n : comma;
      cell = text.slice(i, end);
      i = end;
    }
    row.push(cell);
    if (i >= n) break;
    i++; // the comma
    if (i === n) {
      row.push('');
      break;
    }
  }
  return row;
}

// The value of a cell for sorting: a number where it is one.
function sortkey(s) {
  if (/^[+-]INF$/.test(s)) return s[0] === '-' ? -Infinity : Infinity;
  const v = s.trim() === '' ? NaN : Number(s);
  return Number.isNaN(v) ? s : v;
}

function compare(a, b) {
  const x = sortkey(a), y = sortkey(b);
  if (typeof x === 'number' && typeof y === 'number') return x - y;
  if (typeof x === 'number') return -1;
  if (typeof y === 'number') return 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

const tables = new Map(); // a table's number to { text, at, by, down, order }

// Holds the CSV text as table id: its header row and number of records.
export function hold(id, text) {
  const at = rowstarts(text);
  const head = at.length > 1 ? cells(text, at[0], at[1]) : [];
  tables.set(id, { text, at, by: -1, down: false, order: null });
  return { head, count: Math.max(0, at.length - 2) };
}

// The cells of record i (from 0) of table t.
const record = (t, i) => cells(t.text, t.at[i + 1], t.at[i + 2]);

// The records from..from+count in the order of column by (0 the record's number, then the
// fields; -1 as written), down for descending: each its number and cells, and which are numbers.
export function slice(id, from, count, by, down) {
  const t = tables.get(id);
  if (!t) return null;
  const rows = t.at.length - 2;
  if (!t.order || t.by !== by || t.down !== down) {
    t.order = Uint32Array.from({ length: rows }, (_, i) => i);
    if (by > 0) {
      const keys = Array.from({ length: rows }, (_, i) => record(t, i)[by - 1] ?? '');
      t.order = Uint32Array.from([...t.order].sort((a, b) => compare(keys[a], keys[b]) || a - b));
    }
    if (down) t.order.reverse();
    t.by = by;
    t.down = down;
  }
  return [...t.order.subarray(from, from + count)].map((i) => {
    const cells = [String(i + 1), ...record(t, i)];
    return { cells, nums: cells.map((v, k) => k === 0 || typeof sortkey(v) === 'number') };
  });
}

export function drop(id) {
  tables.delete(id);
}
