// The tables of compiled files, held in the worker: each its file, as a Blob, whose records are
// read a screen at a time and shown as vdump --csv gives them, in the order of any column.
import { release } from './release.js';

// vdump --csv gives a record's row from that record alone: the rows of some records are those
// of a file of them alone. So a table holds no text of its own; only where it is sorted, the
// order of its records, found from the column's cells once.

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

const tables = new Map(); // a table's number to { blob, name, size, count, by, down, order }
const utf8 = (b) => new TextDecoder().decode(b);

// vdump --csv on the bytes of blob, named name, which are let go after it.
async function vdumpof(blob, name, vdump) {
  const b = new Uint8Array(await blob.arrayBuffer());
  try {
    return vdump(['--csv', name], { [name]: b });
  } finally {
    release(b);
  }
}

// The rows of vdump's CSV text, each its cells.
function csvrows(text) {
  const at = rowstarts(text);
  return Array.from({ length: at.length - 1 }, (_, i) => cells(text, at[i], at[i + 1]));
}

// Holds the compiled file blob, named name (whose extension tells its kind to vdump), of records
// of size bytes, as table id: its header row, number of records, and what vdump says of the file
// (a file that is no whole number of records is read whole for it). vdump runs vdump (worker.js).
export async function hold(id, { blob, name, size }, vdump) {
  return held(id, name, size, blob.size, vdump, async () => vdumpof(blob, name, vdump), blob);
}

// As hold, for a file made by a run, as its bytes b, before they are given away as a Blob (given
// to the table by give): with the rows of its first count records, read from b, in the order
// written, so that a table is shown without a read of the Blob.
export function made(id, name, size, b, count, vdump) {
  const r = held(id, name, size, b.length, vdump, () => vdump(['--csv', name], { [name]: b }), null);
  const n = Math.min(count, r.count);
  const got = n ? vdump(['--csv', name], { [name]: b.subarray(0, n * size) }) : null;
  return { ...r, first: got ? rowsof(Array.from({ length: n }, (_, i) => i), got) : [] };
}

// The Blob of the bytes of table id, once made.
export function give(id, blob) {
  const t = tables.get(id);
  if (t) t.blob = blob;
}

// whole: vdump on the whole file, which may give a promise.
function held(id, name, size, bytes, vdump, whole, blob) {
  const count = Math.floor(bytes / size);
  const none = vdump(['--csv', name], { [name]: new Uint8Array(0) });
  const head = none.status ? [] : csvrows(utf8(none.out))[0] || [];
  tables.set(id, { blob, name, size, count: none.status ? 0 : count, by: -1, down: false, order: null });
  const r = { head, count: none.status ? 0 : count, err: none.status ? utf8(none.err).trim() : '' };
  if (r.err || !(bytes % size)) return r;
  const all = whole();
  const err = (got) => ({ ...r, err: utf8(got.err).trim() });
  return all instanceof Promise ? all.then(err) : err(all);
}

// The number (from 0) of the record in place i of table t, in its order.
function recordat(t, i) {
  const j = t.down ? t.count - 1 - i : i;
  return t.order ? t.order[j] : j;
}

// The records from..from+count in the order of column by (0 the record's number, then the
// fields; -1 as written), down for descending: each its number and cells, and which are numbers.
export async function slice(id, from, count, by, down, vdump) {
  const t = tables.get(id);
  if (!t) return null;
  if (t.by !== by) {
    t.order = null;
    if (by > 0) {
      const all = await vdumpof(t.blob, t.name, vdump);
      const text = utf8(all.out), at = rowstarts(text);
      const rows = at.length - 2;
      const keys = Array.from({ length: t.count },
        (_, i) => (i < rows ? cells(text, at[i + 1], at[i + 2])[by - 1] : '') ?? '');
      t.order = Uint32Array.from(keys.keys()).sort((a, b) => compare(keys[a], keys[b]) || a - b);
    }
    t.by = by;
  }
  t.down = down;
  const n = Math.max(0, Math.min(count, t.count - from));
  const which = Array.from({ length: n }, (_, i) => recordat(t, from + i));
  const runs = which.every((r, i) => !i || r === which[i - 1] + 1);
  const part = runs && n ? t.blob.slice(which[0] * t.size, (which[0] + n) * t.size)
    : new Blob(which.map((r) => t.blob.slice(r * t.size, (r + 1) * t.size)));
  return rowsof(which, await vdumpof(part, t.name, vdump));
}

// The rows of the records which (their numbers), as vdump gave them (got) from a file of them.
function rowsof(which, got) {
  const rows = csvrows(utf8(got.out)).slice(1);
  return which.map((r, i) => {
    const cells = [String(r + 1), ...(rows[i] || [])];
    return { cells, nums: cells.map((v, k) => k === 0 || typeof sortkey(v) === 'number') };
  });
}

export function drop(id) {
  tables.delete(id);
}
