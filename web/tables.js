// The tables of compiled files, held in the worker: vdump's CSV read into rows once, and the page
// given the rows it shows a slice at a time, in the order of any column.

// The records of vdump's CSV: a header row of field names, then a row for each record. A sheet
// with no quoted cell is simply cut at its line ends and commas.
function csvrows(text) {
  if (text.includes('"')) return quotedrows(text);
  return text.split('\r\n').filter((line) => line).map((line) => line.split(','));
}

function quotedrows(text) {
  const rows = [];
  let row = [], cell = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') cell += text[i++];
      else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') row.push(cell), (cell = '');
    else if (ch === '\r' && text[i + 1] === '\n') {
      row.push(cell), rows.push(row);
      row = [], (cell = ''), i++;
    } else cell += ch;
  }
  if (cell || row.length) row.push(cell), rows.push(row);
  return rows;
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

const tables = new Map(); // a table's number to { head, rows, by, down, order }

// Holds the CSV text as table id: its header row and number of records.
export function hold(id, text) {
  const [head = [], ...rows] = csvrows(text);
  tables.set(id, { head, rows, by: -1, down: false, order: null });
  return { head, count: rows.length };
}

// The records from..from+count in the order of column by (0 the record's number, then the
// fields; -1 as written), down for descending: each its number and cells, and which are numbers.
export function slice(id, from, count, by, down) {
  const t = tables.get(id);
  if (!t) return null;
  if (!t.order || t.by !== by || t.down !== down) {
    const cell = (i) => (by === 0 ? String(i + 1) : t.rows[i][by - 1] ?? '');
    t.order = t.rows.map((_, i) => i);
    if (by > 0) t.order.sort((a, b) => compare(cell(a), cell(b)) || a - b);
    if (down) t.order.reverse();
    t.by = by;
    t.down = down;
  }
  return t.order.slice(from, from + count).map((i) => {
    const cells = [String(i + 1), ...t.rows[i]];
    return { cells, nums: cells.map((v, k) => k === 0 || typeof sortkey(v) === 'number') };
  });
}

export function drop(id) {
  tables.delete(id);
}
