import { el } from './dom.js';

const around = 30; // rows kept beyond each edge of the view
const tall = 600, rowtall = 24; // the view and a row, in pixels, until measured in the page
// How many records a table asks for first, from its start.
export const first = Math.ceil(tall / rowtall) + 2 * around;

// The table of a compiled file, virtual: only the rows in view and some either side of it are
// in the page, asked of the worker as the table scrolls (rows: { from, count, by, down } to a
// promise of the rows, as tables.js gives them), in the order of the column last chosen (t.by,
// t.down); spacers above and below stand for the rest. t: { head, count, by, down }. Ready once
// its first rows are.
export async function vtable(t, rows) {
  const box = el('div', { class: 'table' });
  const columns = ['#', ...t.head];
  const body = el('tbody');
  const spacer = () => el('tr', { class: 'spacer', 'aria-hidden': 'true' },
    el('td', { colspan: columns.length }));
  const above = spacer(), below = spacer();
  // A row's height, as the first rows shown in the page have it: measured once, so that the
  // spacers do not move under a scroll.
  let rowh = rowtall, measured = false;
  let from = 0, to = 0; // the records in the page
  let asking = null;
  function measure() {
    if (measured || to === from || !body.children[1].offsetHeight) return;
    rowh = (below.offsetTop - above.offsetTop - above.offsetHeight) / (to - from) || rowh;
    measured = true;
    place();
  }
  function place() {
    above.style.height = `${from * rowh}px`;
    below.style.height = `${(t.count - to) * rowh}px`;
  }
  // Shows the records about the view, unless those in the page already cover it.
  function update() {
    if (asking) return asking;
    const seen = Math.ceil((box.clientHeight || tall) / rowh);
    const top = Math.max(0, Math.min(Math.floor(box.scrollTop / rowh), t.count - seen));
    const end = Math.min(t.count, top + seen);
    if (!t.count || to > from && from <= Math.max(0, top - around / 2) &&
      to >= Math.min(t.count, end + around / 2)) return null;
    const want = Math.max(0, Math.min(top - around, t.count - seen - 2 * around));
    const count = Math.min(t.count - want, seen + 2 * around);
    asking = rows({ from: want, count, by: t.by, down: t.down })
      .then((got) => {
        asking = null;
        if (!got || !got.length) return null;
        body.replaceChildren(above, ...got.map((row, k) => el('tr',
          { 'aria-rowindex': want + k + 2 }, ...row.cells.map((v, i) =>
            el('td', { class: row.nums[i] ? 'num' : '' }, v)))), below);
        from = want;
        to = want + got.length;
        place();
        measure();
        return update();
      });
    return asking;
  }
  const heads = columns.map((name, i) => el('th', {
    'aria-sort': t.by === i ? (t.down ? 'descending' : 'ascending') : 'none', scope: 'col' },
  el('button', { onclick: async () => {
    t.down = t.by === i ? !t.down : false;
    t.by = i;
    const again = await vtable(t, rows);
    box.replaceWith(again);
    again.querySelectorAll('th button')[i].focus();
  } }, name)));
  box.append(el('table', { 'aria-rowcount': t.count + 1 },
    el('thead', {}, el('tr', { 'aria-rowindex': 1 }, ...heads)), body));
  await update();
  requestAnimationFrame(measure); // the first rows, once the table is in the page
  let frame = 0;
  box.addEventListener('scroll', () => {
    if (!frame) frame = requestAnimationFrame(() => ((frame = 0), update()));
  });
  return box;
}
