// The tables of compiled files, held in the worker: vdump's CSV read into rows once, and the page
// given the rows it shows a slice at a time, in the order of any column.

// The records of vdump's CSV (RFC 4180, CR LF line ends): a header row of field names, then a
// row for each record. Each cell is cut out whole where it ends, not built a character at a time.
function csvrows(text) {
  const rows = [];
  const n = text.length;
  let row = [], i = 0;
  while (i < n) {
    let cell = '';
    if (text.charCodeAt(i) === 34) { // a quoted cell: "" is a quote
      let j = i + 1;
      for (;;) {
        const q = text.indexOf('"', j);
        if (q < 0) {
          cell += text.slice(j);
          j = n;
          break;
        }
        cell += text.slice(j, q);
        if (text.charCodeAt(q + 1) !== 34) {
          j = q + 1;
          break;
        }
        cell += '"';
        j = q + 2;
      }
      i = j;
    } else {
      const comma = text.indexOf(',', i), end = text.indexOf('\r\n', i);
      const to = Math.min(comma < 0 ? n : comma, end < 0 ? n : end);
      cell = text.slice(i, to);
      i = to;
    }
    row.push(cell);
    if (text.startsWith('\r\n', i)) {
      rows.push(row);
      row = [];
      i += 2;
    } else if (text.charCodeAt(i) === 44) {
      i++;
      if (i === n) row.push('');
    }
  }
  if (row.length) rows.push(row);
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
