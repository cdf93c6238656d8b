// The page varnook.html in headless Chromium (or Firefox), as an operator uses it: opens the
// examples and other files by dropping or picking them, reads what the page shows, edits, repairs,
// compiles and saves, and holds every saved file and every table against what the native programs
// give for the same input; clicks twice, switches files during a run, opens files over others,
// opens hostile files; and, in Chromium, measures how long the main thread is held on a large shop.
// Usage: node browser.js --page P (--chromium C | --firefox F) --modules DIR --vcompile V
//        --vdump D --vcheck K --gen G --examples DIR --shots DIR [--only TEXT] [--rest S,S,...]
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].slice(2)] = process.argv[i + 1];
const puppeteer = require(require.resolve('puppeteer-core', { paths: [opt.modules] }));

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'varnook-web-'));
const md5 = (b) => crypto.createHash('md5').update(b).digest('hex');
const ctls = ['CATALOG.CTL', 'PAYMETH.CTL', 'SHIPPERS.CTL'];
const outs = ['VARNOOK.CAT', 'VARNOOK.PAY', 'VARNOOK.SHP'];

// Runs a native program in dir: its status, output and the seconds it took.
function native(program, args, dir) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(program, args, { cwd: dir, maxBuffer: 1 << 30 });
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  return { status: r.status, out: r.stdout, err: r.stderr, s };
}

// A fresh folder holding the given files (name to bytes).
function folder(name, files) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir, { recursive: true });
  for (const [n, b] of Object.entries(files)) fs.writeFileSync(path.join(dir, n), b);
  return dir;
}

const examples = Object.fromEntries(ctls.map((n) => [n, fs.readFileSync(path.join(opt.examples, n))]));

let browser, page, cdp, downloads = 0;
const problems = []; // errors of the page itself, and requests for anything not on this machine

// Firefox saves every download into one folder, set when it starts; Chromium into any folder,
// told before each download.
const firefox = Boolean(opt.firefox);
const firefoxsaves = path.join(tmp, 'firefox-saves');

// No time limit of puppeteer's own (30 s for the start, 180 s for each call into the page, a
// wait's too), as in every other test here: a run that hangs is ended by ctest's limit.
const untimed = { timeout: 0, protocolTimeout: 0 };

async function launch() {
  const profile = fs.mkdtempSync(path.join(tmp, 'profile-'));
  if (firefox) {
    fs.mkdirSync(firefoxsaves);
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: opt.firefox, headless: true, userDataDir: profile, ...untimed,
      extraPrefsFirefox: {
        'browser.download.dir': firefoxsaves, 'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        // The downloads panel would take the keys meant for the page.
        'browser.download.alwaysOpenPanel': false,
      },
    });
  } else {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: opt.chromium, headless: false, args, userDataDir: profile, ...untimed,
    });
  }
  page = await browser.newPage();
  if (!firefox) cdp = await browser.target().createCDPSession();
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('request', (r) => {
    if (!/^(file|blob|data):/.test(r.url())) problems.push(`request: ${r.url()}`);
  });
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto('file://' + path.resolve(opt.page));
}

// Files handed to the page as a drop on it (drop) or through its file picker.
async function give(files, how = 'drop', written = null) {
  if (how === 'pick') {
    const dir = written || folder(`pick${++downloads}`, files);
    const input = await page.$('#pick');
    await input.uploadFile(...Object.keys(files).map((n) => path.join(dir, n)));
    return;
  }
  const sent = Object.entries(files).map(([n, b]) => [n, Buffer.from(b).toString('base64')]);
  await page.evaluate((sent) => {
    const dt = new DataTransfer();
    for (const [n, b64] of sent) {
      dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], n));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
  }, sent);
}

// Clicks, as the operator does, the first button whose text starts with label, within the
// element of selector.
async function click(label, within = 'body') {
  const b = await page.evaluateHandle((label, within) =>
    [...document.querySelector(within).querySelectorAll('button')]
      .find((x) => x.textContent.startsWith(label)), label, within);
  assert.ok(await b.evaluate((x) => !!x), `no button "${label}" in ${within}`);
  await b.click();
}

// What the browser saves after clicking label: the bytes of the count files it downloads (name
// to bytes), once the browser tells that each download is complete (Chromium), or once they
// stand in the downloads folder with no part file beside them (Firefox).
let lastsave = 0;
async function savedfiles(label, within, count) {
  // The browser refuses downloads that come too fast one after another, as a page that floods
  // the user with files would: the test keeps to the operator's pace.
  await new Promise((r) => setTimeout(r, Math.max(0, lastsave + 500 - Date.now())));
  let dir;
  if (firefox) {
    dir = firefoxsaves;
    for (const n of fs.readdirSync(dir)) fs.rmSync(path.join(dir, n));
    await click(label, within);
    for (;;) {
      const names = fs.readdirSync(dir);
      // A name seen may be renamed before it is looked at: Firefox writes under a name of its own.
      const size = (n) => fs.statSync(path.join(dir, n), { throwIfNoEntry: false })?.size;
      if (names.length === count && names.every((n) => !n.endsWith('.part') && size(n) > 0)) break;
      await new Promise((r) => setTimeout(r, 50));
    }
  } else {
    dir = path.join(tmp, `download${++downloads}`);
    fs.mkdirSync(dir);
    await cdp.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    const done = new Promise((resolve) => {
      const states = [];
      const seen = (e) => {
        if (e.state === 'inProgress') return;
        states.push(e.state);
        if (states.length < count) return;
        cdp.off('Browser.downloadProgress', seen);
        resolve(states);
      };
      cdp.on('Browser.downloadProgress', seen);
    });
    await click(label, within);
    assert.deepEqual(await done, Array(count).fill('completed'), `the downloads of "${label}"`);
  }
  lastsave = Date.now();
  const names = fs.readdirSync(dir).sort();
  assert.equal(names.length, count, names.join(' '));
  return Object.fromEntries(names.map((n) => [n, fs.readFileSync(path.join(dir, n))]));
}

async function saved(label, within) {
  const [[name, bytes]] = Object.entries(await savedfiles(label, within, 1));
  return { name, bytes };
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const wait = (f, ...args) => page.waitForFunction(f, { timeout: 0, polling: 50 }, ...args);

// How many runs of a program with its arguments ("vcheck CATALOG.CTL") the page has made.
const runs = (name) => page.evaluate((name) => performance.getEntriesByType('measure')
  .filter((m) => m.name === name).length, name);

// Gives the control files and waits until each is checked.
async function givechecked(files, how) {
  const before = {};
  const ctl = Object.keys(files).filter((n) => /\.ctl$/i.test(n));
  for (const n of ctl) before[n] = await runs(`vcheck ${n}`);
  await give(files, how);
  for (const n of ctl) {
    await wait((name, was) => performance.getEntriesByType('measure')
      .filter((m) => m.name === name).length > was, `vcheck ${n}`, before[n]);
  }
  await idle();
}

// Clicks Compile (within) and waits until its run is done and the view it gives is whole.
async function compileclick(within = '#files') {
  const before = await runs('vcompile ');
  await click('Compile', within);
  await wait((was) => performance.getEntriesByType('measure').filter((m) => m.name === 'vcompile ')
    .length > was && document.querySelector('#view').getAttribute('aria-busy') === 'false', before);
}

// Until no run holds the page and every control file is checked.
const idle = () => wait(() => document.querySelector('#busy').hidden &&
  ![...document.querySelectorAll('#files button')].some((b) => /checking/.test(b.textContent)));

// The findings the page shows for the control file on view, in vcheck's own form.
async function findings(name) {
  await idle();
  return page.$$eval('.findings li', (items, name) => items.map((li) => {
    const m = /^line (\d+)(?:, column (\d+))? (error|warning): (.*)$/.exec(li.textContent);
    return m ? `${name}:${m[1]}${m[2] ? ':' + m[2] : ''}: ${m[3]}: ${m[4]}` : li.textContent;
  }), name);
}

// vcheck's report and its findings, without its summary line.
function nativecheck(name, bytes) {
  return native(opt.vcheck, [name], folder(`check${++downloads}`, { [name]: bytes })).out.toString();
}
function nativefindings(name, bytes) {
  return nativecheck(name, bytes).split('\n').filter((l) => /^[^:]+:\d+/.test(l));
}

// The editor on show (CodeMirror's view, which its content element holds): its text, the line of
// its cursor, and whether it has the focus.
const doc = () => page.$eval('.cm-content', (e) => e.cmView.view.state.doc.toString());
const cursorline = () => page.$eval('.cm-content', (e) => {
  const s = e.cmView.view.state;
  return s.doc.lineAt(s.selection.main.head).number;
});
const editorfocused = () => wait(() => document.activeElement === document.querySelector('.cm-content'));

// The name a heading gives, without the words after it on where the file comes from.
const headname = (sel = '#view h2') => page.$eval(sel, (h) => h.firstChild.textContent);

async function showfile(name, key) {
  const sel = key ? `#files button[data-key="${key}"]` : null;
  await wait((n, sel) => sel ? document.querySelector(sel) : [...document.querySelectorAll('#files button')]
    .some((b) => b.textContent.startsWith(n)), name, sel);
  if (sel) await page.click(sel);
  else await click(name, '#files');
  await wait((n) => document.querySelector('#view h2, #view h3')?.firstChild.textContent === n, name);
  // A control file's editor comes once the worker has given its text.
  await wait(() => document.querySelector('#view').getAttribute('aria-busy') === 'false');
}

// The state a file's button shows: "2 errors, 1 warning", "opened, 0 records".
const filestate = (key) => page.$eval(`#files button[data-key="${key}"] .count`, (e) => e.textContent.trim());

// The rows of the table of a compiled file, as the page shows them once it is there.
async function tablerows(name) {
  await wait((n) => document.querySelector(`section[aria-label="${n}"] table`), name);
  return page.$$eval(`section[aria-label="${name}"] tr:not(.spacer)`, (trs) =>
    trs.map((tr) => [...tr.children].map((c) => c.textContent)));
}

// The rows of a CSV file as RFC 4180 has them: quoted cells with commas, quotes and line ends.
function csvrows(bytes) {
  const t = bytes.toString();
  const rows = [];
  let row = [], cell = '', quoted = false;
  for (let i = 0; i < t.length; i++) {
    const ch = t[i];
    if (quoted) {
      if (ch === '"' && t[i + 1] === '"') cell += '"', i++;
      else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') row.push(cell), (cell = '');
    else if (ch === '\r' && t[i + 1] === '\n') row.push(cell), rows.push(row), (row = []), (cell = ''), i++;
    else cell += ch;
  }
  if (cell || row.length) row.push(cell), rows.push(row);
  return rows;
}

// Every table of the view is vdump's CSV of its file, cell by cell, with the record numbers.
async function sametables(dir) {
  for (const n of outs) {
    await wait((n) => document.querySelector(`section[aria-label="${n}"] tbody tr`), n);
    const want = csvrows(native(opt.vdump, ['--csv', n], dir).out);
    want[0].unshift('#');
    for (let i = 1; i < want.length; i++) want[i].unshift(String(i));
    assert.deepEqual(await tablerows(n), want, `${n}: the table is vdump's CSV`);
  }
}

const shot = (name) => page.screenshot({ path: path.join(opt.shots, name) });
// The view at 1280 px and at phone width, 375 px: NAME.png and NAME-375.png.
async function shots(name) {
  await shot(`${name}.png`);
  await page.setViewport({ width: 375, height: 740 });
  await shot(`${name}-375.png`);
  await page.setViewport({ width: 1280, height: 900 });
}

// The page's messages, and the outcome of the last compile.
const messages = () => text('#messages');
const outcome = () => page.$eval('.outcome', (e) => ({ head: e.querySelector('p').textContent,
  items: [...e.querySelectorAll('li')].map((li) => li.firstChild.textContent.trim()) }));

const tests = [];
const test = (name, f, only) => tests.push({ name, f, only });

test('loads from file:// with nothing to show yet', async () => {
  assert.match(await page.title(), /Varnook/);
  assert.match(await text('#view'), /Open the shop's files/);
});

test('dropped examples: vcheck findings, vcompile report, outcome and tables as the programs give', async () => {
  const t0 = Date.now();
  await give(examples);
  for (const n of ctls) await wait((n) => document.querySelector(`[data-file="${n}"]`), n);
  await idle();
  const checked = (Date.now() - t0) / 1000;
  for (const n of ctls) {
    await showfile(n);
    assert.equal(await page.$eval(`#files button[data-key="${n}"]`, (b) => b.getAttribute('aria-current')), 'page');
    assert.deepEqual(await findings(n), nativefindings(n, examples[n]), n);
    const summary = nativecheck(n, examples[n]).trim().split('\n').pop();
    assert.equal(await text('.summary'), 'vcheck: ' + summary.slice(n.length + 2));
  }
  const dir = folder('examples', examples);
  const ref = native(opt.vcompile, [], dir);
  const check = native(opt.vcheck, [], dir);
  const t1 = Date.now();
  await compileclick();
  console.log(`examples: vcheck native ${check.s.toFixed(3)} s, page (open and check all three)` +
    ` ${checked.toFixed(3)} s; vcompile native ${ref.s.toFixed(3)} s, page (compile and show)` +
    ` ${((Date.now() - t1) / 1000).toFixed(3)} s`);
  assert.equal(await text('.report'), ref.out.toString());
  assert.deepEqual(await outcome(), { head: 'All three files compiled.', items: [
    'VARNOOK.CAT: 12 records from CATALOG.CTL.', 'VARNOOK.PAY: 3 records from PAYMETH.CTL.',
    'VARNOOK.SHP: 3 records from SHIPPERS.CTL.'] });
  await sametables(dir);
  assert.equal(await page.$('#timing'), null, 'no timing line in the page');
  await shot('compiled.png');
});

test('saved compiled files, the three CSV forms, JSON, recovered and unedited control files are the programs\' bytes', async () => {
  const dir = path.join(tmp, 'examples');
  const forms = [['Save CSV for scripts', '--csv', '.csv'],
    ['Save CSV for a spreadsheet (decimal points)', '--csv=excel', '.excel.csv'],
    ['Save CSV for a spreadsheet (decimal commas)', '--csv=semicolon', '.semicolon.csv'],
    ['Save JSON', '--json', '.json']];
  for (const n of outs) {
    const box = `section[aria-label="${n}"]`;
    const cmp = (got, want, what) => assert.equal(md5(got.bytes), md5(want), `${n}: ${what}`);
    cmp(await saved(`Save ${n}`, box), fs.readFileSync(path.join(dir, n)), 'compiled');
    for (const [label, option, ext] of forms) {
      const got = await saved(label, box);
      assert.equal(got.name, n + ext);
      cmp(got, native(opt.vdump, [option, n], dir).out, option);
    }
    const ctl = ctls[outs.indexOf(n)];
    const got = await saved(`Save ${ctl} recovered`, box);
    assert.equal(got.name, ctl);
    cmp(got, native(opt.vdump, ['--ctl', n], dir).out, 'recovered control file');
  }
  await showfile('CATALOG.CTL');
  const same = await saved('Save CATALOG.CTL', '#view');
  assert.equal(md5(same.bytes), md5(examples['CATALOG.CTL']));
});

test('tables sort by any column, from the keyboard too', async () => {
  await click('Report', '#files');
  const box = 'section[aria-label="VARNOOK.SHP"]';
  await wait((b) => document.querySelector('#view').getAttribute('aria-busy') === 'false' &&
    document.querySelector(`${b} tbody tr`), box);
  const want = csvrows(native(opt.vdump, ['--csv', 'VARNOOK.SHP'], path.join(tmp, 'examples')).out);
  const col = want[0].indexOf('pricea');
  const order = want.slice(1).map((r, i) => [Number(r[col]), i + 1]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const th = `${box} th:nth-child(${col + 2})`;
  // A key's effect may come after press returns (Firefox): each step waits for the column's state.
  const sorted = (how) => wait((th, how) => document.querySelector(th)?.getAttribute('aria-sort') === how, th, how);
  await page.focus(`${th} button`);
  await page.keyboard.press('Enter');
  await sorted('ascending');
  let rows = (await tablerows('VARNOOK.SHP')).slice(1);
  assert.deepEqual(rows.map((r) => Number(r[0])), order.map((o) => o[1]), 'ascending');
  await page.keyboard.press('Enter'); // the focus stays on the column's button
  await sorted('descending');
  rows = (await tablerows('VARNOOK.SHP')).slice(1);
  assert.deepEqual(rows.map((r) => Number(r[0])), order.map((o) => o[1]).reverse(), 'descending');
});

test('a double click on Compile compiles once; an opened VARNOOK.CAT stands beside the compiled one', async () => {
  await page.evaluate(() => {
    const b = [...document.querySelectorAll('#files button')].find((x) => x.textContent === 'Compile');
    b.click();
    b.click();
  });
  await wait(() => performance.getEntriesByType('measure').filter((m) => m.name === 'vcompile ').length === 2 &&
    document.querySelector('#view').getAttribute('aria-busy') === 'false');
  await idle();
  const sections = await page.$$eval('#view section.compiled', (s) => s.map((e) => e.getAttribute('aria-label')));
  assert.deepEqual(sections, outs, 'each compiled file once');
  assert.equal(await runs('vcompile '), 2, 'one compile for the double click, after the one before');
  // The shop's file as it is now, a single record of it, opened after the compile.
  const old = fs.readFileSync(path.join(tmp, 'examples', 'VARNOOK.CAT')).subarray(0, 458);
  await give({ 'VARNOOK.CAT': old }, 'pick');
  await wait(() => document.querySelector('#files button[data-key="opened:cat"]'));
  assert.equal(await filestate('opened:cat'), 'opened');
  assert.match(await filestate('compiled:cat'), /^compiled \d\d:\d\d:\d\d$/);
  await showfile('VARNOOK.CAT', 'opened:cat');
  assert.match(await text('#view h2'), /opened at .*: the shop's file as it is now/);
  assert.equal((await tablerows('VARNOOK.CAT')).length, 2);
  await showfile('VARNOOK.CAT', 'compiled:cat');
  assert.equal((await tablerows('VARNOOK.CAT')).length, 13);
  assert.match(await text('#view p'), /^12 products records of 458 bytes$/);
});

test('What changes: vdump --diff from the opened file to a control file and to the compile', async () => {
  const dir = folder('diff', { 'CATALOG.CTL': examples['CATALOG.CTL'] });
  fs.mkdirSync(path.join(dir, 'shop'));
  fs.writeFileSync(path.join(dir, 'shop', 'VARNOOK.CAT'),
    fs.readFileSync(path.join(tmp, 'examples', 'VARNOOK.CAT')).subarray(0, 458));
  native(opt.vcompile, [], folder('diff', { 'PAYMETH.CTL': examples['PAYMETH.CTL'],
    'SHIPPERS.CTL': examples['SHIPPERS.CTL'] }));
  const want = native(opt.vdump, ['--diff', 'shop/VARNOOK.CAT', 'CATALOG.CTL'], dir);
  assert.equal(want.status, 1);
  await showfile('CATALOG.CTL');
  await click('What changes against VARNOOK.CAT (opened)', '#view');
  await wait(() => document.querySelector('#view pre.diff'));
  assert.equal(await text('#view pre.diff'), want.out.toString());
  await shots('diff');
  await showfile('VARNOOK.CAT', 'compiled:cat');
  await click('What changes against VARNOOK.CAT (opened)', '#view');
  await wait(() => document.querySelector('#view pre.diff'));
  assert.equal(await text('#view pre.diff'),
    native(opt.vdump, ['--diff', 'shop/VARNOOK.CAT', 'VARNOOK.CAT'], dir).out.toString());
});

// A catalog with a blank line after "&", a decimal comma and a short item, with CR LF line ends
// and a description in code page 437 (the bytes of "Café crème").
const mistaken = Buffer.concat([Buffer.from('Yarn\r\nMerino skein\r\n6.95\r\n0.25\r\n&\r\n\r\nTools\r\n'
  + 'Caf'), Buffer.from([0x82]), Buffer.from(' cr'), Buffer.from([0x8a]),
Buffer.from('me\r\n1,5\r\n8,5\r\n&\r\nNeedles\r\nBamboo pair\r\n4.5\r\n&\r\n')]);

// The counts of vcheck's summary line, as the file's button gives them.
const summarycounts = (report) => {
  const m = /(\d+) errors?, (\d+) warnings?\b/.exec(report.trim().split('\n').pop());
  return [[+m[1], 'error'], [+m[2], 'warning']].filter(([n]) => n)
    .map(([n, w]) => `${n} ${w}${n === 1 ? '' : 's'}`).join(', ');
};

test('a control file with mistakes: findings at their lines, in the list, beside the lines and counted as vcheck counts', async () => {
  await give({ 'catalog.ctl': mistaken }, 'pick');
  await showfile('catalog.ctl');
  const want = nativefindings('catalog.ctl', mistaken);
  assert.ok(want.length >= 3, want.join('\n'));
  assert.deepEqual(await findings('catalog.ctl'), want);
  assert.equal(await filestate('CATALOG.CTL'), summarycounts(nativecheck('catalog.ctl', mistaken)));
  assert.match(await doc(), /Café crème/, 'code page 437 shown');
  // The gutter marks the lines named, and a mark shows its findings whole on hover.
  const gutter = () => page.$$eval('.cm-gutter-lint .cm-gutterElement', (els) => {
    const view = document.querySelector('.cm-content').cmView.view;
    return els.filter((e) => e.querySelector('.cm-lint-marker')).map((e) => view.state.doc.lineAt(
      view.lineBlockAtHeight(e.getBoundingClientRect().top + 1 - view.documentTop).from).number);
  });
  const lines = [...new Set(want.map((l) => Number(l.split(':')[1])))];
  await wait((n) => document.querySelectorAll('.cm-gutter-lint .cm-lint-marker').length === n, lines.length);
  const down = [...lines].sort((a, b) => a - b);
  assert.deepEqual(await gutter(), down, 'the gutter marks the lines named');
  await page.hover('.cm-gutter-lint .cm-lint-marker');
  await wait(() => document.querySelector('.cm-tooltip-lint'));
  const tip = await text('.cm-tooltip-lint');
  for (const w of want.filter((l) => Number(l.split(':')[1]) === down[0])) {
    assert.ok(tip.includes(w.replace(/^[^:]+:\d+(:\d+)?: (error|warning): /, '')), `${tip} lacks ${w}`);
  }
  await shot('findings.png');
  // The first finding's button puts the cursor at its line, from the keyboard.
  await page.focus('.findings li button');
  await page.keyboard.press('Enter');
  await editorfocused();
  assert.equal(await cursorline(), lines[0]);
});

// Edits the text on show as a paste would: from becomes to (at the start where from is empty).
const edit = (from, to) => page.$eval('.cm-content', (e, from, to) => {
  const view = e.cmView.view;
  const at = from ? view.state.doc.toString().indexOf(from) : 0;
  if (at < 0) throw new Error(`no ${from} to edit`);
  view.dispatch({ changes: { from: at, to: at + from.length, insert: to } });
}, from, to);

// Whether leaving the page now would ask first.
const asksbeforeleaving = () => page.evaluate(() => {
  const e = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(e);
  return e.defaultPrevented;
});

test('an edit moves and mends the findings, marks the file edited, and saves with the file\'s own bytes', async () => {
  // Mend the decimal comma of the weight and put a comment line first: every later finding moves
  // one line down, and the comma's finding goes.
  await edit('8,5', '8.5');
  await edit('', '; edited in the page\n');
  const edited = Buffer.from(('; edited in the page\r\n' + mistaken.toString('latin1'))
    .replace('8,5', '8.5'), 'latin1');
  const want = nativefindings('catalog.ctl', edited);
  await wait((l) => document.querySelector('.findings li button')?.textContent === l,
    `line ${want[0].split(':')[1]}`);
  assert.deepEqual(await findings('catalog.ctl'), want);
  assert.equal(await filestate('CATALOG.CTL'),
    `edited, not saved, ${summarycounts(nativecheck('catalog.ctl', edited))}`);
  assert.match(await text('#view h2'), /edited in the page, not saved/);
  assert.equal(await asksbeforeleaving(), true, 'leaving the page asks first');
  // A character with no byte in code page 437: told apart from vcheck's findings, with its
  // plural right, and gone once it is gone.
  await edit('Bamboo pair', 'Bamboo \u20ac pair');
  await wait(() => /1 character with no byte in code page 437$/.test(
    document.querySelector('#files button[data-key="CATALOG.CTL"] .count').textContent));
  await click('Compile', '#view');
  await wait(() => /1 character with no byte in code page 437 \(the first at line \d+\): change it first/
    .test(document.querySelector('#messages').textContent));
  await edit('Bamboo \u20ac pair', 'Bamboo pair');
  await wait(() => !/code page 437/.test(document.querySelector('#files button[data-key="CATALOG.CTL"] .count').textContent) &&
    document.querySelector('#view p.error[hidden]'));
  const got = await saved('Save catalog.ctl', '#view');
  assert.equal(got.name, 'catalog.ctl');
  assert.equal(md5(got.bytes), md5(edited), 'CR LF kept, code page 437 bytes kept');
  assert.match(await filestate('CATALOG.CTL'), /^saved/);
});

test('edits made in one pause and across lines, around a character with no byte, save as the text says', async () => {
  await givechecked({ 'CATALOG.CTL': mistaken }, 'pick');
  await showfile('CATALOG.CTL');
  // Each edit on the text and, as the file's bytes (CR LF line ends), what it becomes.
  const edits = [['Merino', '\u20acMerino'], ['Bamboo pair', 'Bamboo\npair'], ['4.5\n&\n', '4.75\n&\n'],
    ['Yarn\n', '; first\nYarn\n'], ['Needles\nBamboo', 'Needles, bamboo']];
  for (const [from, to] of edits) await edit(from, to);
  await wait(() => /1 character with no byte/.test(document.querySelector('#files button[data-key="CATALOG.CTL"] .count').textContent));
  await idle();
  await edit('\u20ac', '');
  await wait(() => !/no byte/.test(document.querySelector('#files button[data-key="CATALOG.CTL"] .count').textContent));
  await idle();
  let want = mistaken.toString('latin1');
  for (const [from, to] of edits.slice(1)) want = want.replace(from.replace(/\n/g, '\r\n'), to.replace(/\n/g, '\r\n'));
  const got = await saved('Save CATALOG.CTL', '#view');
  assert.equal(got.bytes.toString('latin1'), want);
  assert.deepEqual(await findings('CATALOG.CTL'), nativefindings('CATALOG.CTL', Buffer.from(want, 'latin1')));
  await givechecked({ 'catalog.ctl': mistaken }, 'pick');
  await showfile('catalog.ctl');
});

test('opening a file over one with edits not saved asks first, and keeps them unless told', async () => {
  await edit('Needles', 'Knitting needles');
  await wait(() => /^edited/.test(document.querySelector('#files button[data-key="CATALOG.CTL"] .count').textContent.trim()));
  await give({ 'CATALOG.CTL': examples['CATALOG.CTL'] }, 'pick');
  await wait(() => document.querySelector('#ask').open);
  assert.match(await text('#ask p'), /^catalog\.ctl has edits that are not saved\. Open CATALOG\.CTL in its place/);
  await click('Keep catalog.ctl as edited', '#ask');
  await wait(() => /CATALOG\.CTL was not opened: catalog\.ctl keeps its edits\./.test(document.querySelector('#messages').textContent));
  assert.equal(await headname(), 'catalog.ctl');
  assert.match(await doc(), /Knitting needles/);
  await give({ 'CATALOG.CTL': examples['CATALOG.CTL'] }, 'pick');
  await wait(() => document.querySelector('#ask').open);
  await click('Open CATALOG.CTL, lose the edits', '#ask');
  await showfile('CATALOG.CTL');
  await idle();
  assert.doesNotMatch(await doc(), /Knitting needles/);
  assert.equal(await filestate('CATALOG.CTL'), '');
});

test('a file is edited while its text differs from the text opened or last saved, not after an edit is taken back', async () => {
  // The file's state once the editor's text starts as given.
  const state = async (start) => {
    await wait((s) => document.querySelector('.cm-content').cmView.view.state.doc.sliceString(0, s.length) === s, start);
    return filestate('CATALOG.CTL');
  };
  const start = examples['CATALOG.CTL'].toString('latin1').slice(0, 20);
  assert.doesNotMatch(await state(start), /edited/, 'as opened');
  // Typed from the keyboard and taken back with Backspace; then a character changed for another,
  // which is an edit of the same length, and changed back, which is none.
  const type = async (k) => {
    await page.focus('.cm-content');
    await page.$eval('.cm-content', (e) => e.cmView.view.dispatch({ selection: { anchor: 0 } }));
    await page.keyboard.type(k);
    return state(k + start);
  };
  assert.match(await type('x'), /^edited, not saved/);
  await page.keyboard.press('Backspace');
  assert.doesNotMatch(await state(start), /edited/);
  assert.equal(await asksbeforeleaving(), false, 'nothing to lose: leaving asks nothing');
  await edit(start, `${start.slice(0, -1)}#`);
  assert.match(await state(`${start.slice(0, -1)}#`), /^edited, not saved/);
  assert.equal(await asksbeforeleaving(), true);
  await edit(`${start.slice(0, -1)}#`, start);
  assert.doesNotMatch(await state(start), /edited/);
  // Once saved, the saved text is the one an edit is taken back to.
  await edit('forest green', 'forest greens');
  assert.match(await state(start), /^edited, not saved/);
  await idle();
  const got = await saved('Save CATALOG.CTL', '#view');
  assert.equal(got.bytes.toString('latin1'),
    examples['CATALOG.CTL'].toString('latin1').replace('forest green', 'forest greens'));
  assert.match(await state(start), /^saved/);
  assert.match(await type('x'), /^edited, not saved/);
  await page.keyboard.press('Backspace');
  assert.match(await state(start), /^saved/);
  await edit('forest greens', 'forest green');
  assert.match(await state(start), /^edited, not saved/);
  await edit('forest green', 'forest greens');
  assert.match(await state(start), /^saved/);
  assert.equal(await asksbeforeleaving(), false);
  // Undone and redone from the keyboard, the editor's history: the mark follows the text.
  const keys = async (...combo) => {
    for (const k of combo) await page.keyboard.down(k);
    for (const k of combo.reverse()) await page.keyboard.up(k);
  };
  assert.match(await type('x'), /^edited, not saved/);
  for (const [combo, text, mark] of [
    [['Control', 'KeyZ'], start, /^saved/],
    [['Control', 'Shift', 'KeyZ'], `x${start}`, /^edited, not saved/],
    [['Control', 'KeyZ'], start, /^saved/],
    [['Control', 'KeyY'], `x${start}`, /^edited, not saved/],
    [['Control', 'KeyZ'], start, /^saved/],
  ]) {
    const name = combo.join('+');
    await keys(...combo);
    assert.match(await state(text), mark, name);
    assert.equal(await asksbeforeleaving(), mark.source.includes('edited'), name);
  }
});

// Each kind of line end, typed at the end of the first line: the file keeps its own, and the
// editor shows a carriage return alone as the end of a line.
const lineends = [['CR', '\r'], ['CR LF', '\r\n'], ['LF', '\n']];
const shippersending = (eol) => Buffer.from(examples['SHIPPERS.CTL'].toString('latin1').replace(/\r?\n/g, eol), 'latin1');

test('a new line typed in a file keeps the file\'s own line ends: CR, CR LF or LF', async () => {
  for (const [label, eol] of lineends) {
    const bytes = shippersending(eol);
    await givechecked({ 'SHIPPERS.CTL': bytes }, 'pick');
    await showfile('SHIPPERS.CTL');
    assert.equal(await page.$eval('.cm-content', (e) => e.cmView.view.state.doc.lines),
      bytes.toString('latin1').split(eol).length, `${label}: a line for each line end`);
    await page.focus('.cm-content');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await page.keyboard.press('Enter');
    await page.keyboard.type('; typed');
    await idle();
    const text = bytes.toString('latin1');
    const first = text.indexOf(eol);
    const want = text.slice(0, first) + 'x' + eol + '; typed' + text.slice(first);
    const got = await saved('Save SHIPPERS.CTL', '#view');
    assert.equal(got.bytes.toString('latin1'), want, `${label}: saved as typed, with the file's line ends`);
  }
});

// A shippers file as a spreadsheet program on Windows might leave it: a UTF-8 byte-order mark, a
// method in UTF-8, blanks before "&".
const repairable = Buffer.from('\ufeffParcel post\r\n3.5\r\n2\r\n7\r\n10\r\n  &\r\nCourier r\u00e9gional\r\n' +
  '9.75\r\n5\r\n18.5\r\n20\r\n\t&\r\n');

test('Fix lists what vcheck --fix --dry-run lists, and applies vcheck --fix\'s repair byte for byte', async () => {
  const dir = folder('fix', { 'SHIPPERS.CTL': repairable });
  const list = native(opt.vcheck, ['--fix', '--dry-run', 'SHIPPERS.CTL'], dir);
  const fixed = native(opt.vcheck, ['--fix', 'SHIPPERS.CTL'], dir);
  assert.equal(fixed.status, 0, fixed.out.toString());
  await givechecked({ 'SHIPPERS.CTL': repairable }, 'pick');
  await showfile('SHIPPERS.CTL');
  await idle();
  await click('Fix', '#view');
  await wait(() => document.querySelector('.fix pre'));
  assert.equal(await text('.fix pre'), list.out.toString());
  await shots('fix');
  await click('Apply the repairs', '.fix');
  await wait(() => /written back/.test(document.querySelector('.fix pre')?.textContent));
  assert.equal(await text('.fix pre'), fixed.out.toString());
  assert.match(await text('#view h2'), /repaired by vcheck --fix .*; edited in the page, not saved/);
  await idle();
  assert.deepEqual(await findings('SHIPPERS.CTL'), []);
  const got = await saved('Save SHIPPERS.CTL', '#view');
  assert.equal(md5(got.bytes), md5(fs.readFileSync(path.join(dir, 'SHIPPERS.CTL'))));
  // A file with nothing to repair says so, and offers nothing to apply.
  await showfile('PAYMETH.CTL');
  await click('Fix', '#view');
  await wait(() => document.querySelector('.fix pre'));
  assert.match(await text('.fix'), /vcheck --fix finds nothing to repair\./);
  assert.equal(await page.$$eval('.fix button', (b) => b.map((x) => x.textContent).join()), 'Close');
});

// A catalog whose last item is too long (vcompile stops there) and shippers with carriage returns
// alone as line ends (no record): the outcome says each, with the line to go to.
const toolong = Buffer.concat([examples['CATALOG.CTL'], Buffer.from('Yarn\nLong one\n1\n2\na\nb\nc\nd\ne\nf\ng\n&\n')]);
const crshippers = Buffer.from(examples['SHIPPERS.CTL'].toString('latin1').replace(/\r?\n/g, '\r'), 'latin1');

test('the outcome of a compile: a stop with its line, files of an earlier compile, 0 records, vcheck errors', async () => {
  // Shippers first: all three compile, the third to 0 records.
  await givechecked({ 'SHIPPERS.CTL': crshippers, 'CATALOG.CTL': examples['CATALOG.CTL'], 'PAYMETH.CTL': examples['PAYMETH.CTL'] }, 'pick');
  const dir = folder('zero', { 'SHIPPERS.CTL': crshippers, 'CATALOG.CTL': examples['CATALOG.CTL'],
    'PAYMETH.CTL': examples['PAYMETH.CTL'] });
  const ref = native(opt.vcompile, [], dir);
  assert.equal(ref.status, 0);
  await compileclick();
  const shpcheck = nativecheck('SHIPPERS.CTL', crshippers);
  const errors = /, (\d+) errors?,/.exec(shpcheck)[1];
  assert.deepEqual(await outcome(), { head: 'vcompile ran to its end, but 1 file gave 0 records.', items: [
    'VARNOOK.CAT: 12 records from CATALOG.CTL.', 'VARNOOK.PAY: 3 records from PAYMETH.CTL.',
    'VARNOOK.SHP: 0 records from SHIPPERS.CTL: the file is empty, and the shop would have no shippers.',
    `vcheck reports ${errors} errors in SHIPPERS.CTL.`] });
  assert.equal(await filestate('compiled:shp').then((s) => s.replace(/\d\d:\d\d:\d\d/, 'T')), 'compiled T, 0 records');
  const empty = await page.$eval('section[aria-label="VARNOOK.SHP"] .actions button', (b) => b.textContent);
  assert.equal(empty, 'Save VARNOOK.SHP (0 records)');
  // Then a catalog that stops the run: PAY and SHP are those of the compile before.
  await givechecked({ 'CATALOG.CTL': toolong, 'SHIPPERS.CTL': examples['SHIPPERS.CTL'] }, 'pick');
  const stop = folder('stop', { 'CATALOG.CTL': toolong, 'PAYMETH.CTL': examples['PAYMETH.CTL'],
    'SHIPPERS.CTL': examples['SHIPPERS.CTL'] });
  const stopped = native(opt.vcompile, [], stop);
  assert.equal(stopped.status, 1);
  const line = /CATALOG\.CTL:(\d+): error: .*vcompile stops the run here/.exec(nativecheck('CATALOG.CTL', toolong))[1];
  await compileclick();
  assert.equal(await text('.report'), stopped.out.toString());
  const said = stopped.out.toString().trim().split('\n').find((l) => /^error!/i.test(l));
  assert.deepEqual(await outcome(), { head: 'vcompile stopped (exit status 1): not every file was compiled.', items: [
    `vcompile stopped in CATALOG.CTL at line ${line}: ${said}. VARNOOK.CAT holds the 12 records compiled before the stop.`,
    'VARNOOK.PAY: not compiled: vcompile stopped before it. The VARNOOK.PAY listed is from an earlier compile, at ' +
      (await page.$eval('#files button[data-key="compiled:pay"] .count', (e) => /\d\d:\d\d:\d\d/.exec(e.textContent)[0])) + '.',
    'VARNOOK.SHP: not compiled: vcompile stopped before it. The VARNOOK.SHP listed is from an earlier compile, at ' +
      (await page.$eval('#files button[data-key="compiled:shp"] .count', (e) => /\d\d:\d\d:\d\d/.exec(e.textContent)[0])) + '.',
    'vcheck reports 1 error in CATALOG.CTL.'] });
  assert.match(await filestate('compiled:pay'), /, from an earlier compile$/);
  assert.deepEqual(await page.$$eval('#view section.compiled', (s) => s.map((e) => e.getAttribute('aria-label'))), ['VARNOOK.CAT']);
  await shots('stopped');
  await showfile('VARNOOK.PAY', 'compiled:pay');
  assert.match(await text('#view h2'), /from an earlier compile: the last compile did not write it/);
  assert.match(await page.$eval('#view .actions button', (b) => b.textContent), /^Save VARNOOK\.PAY \(from an earlier compile\)$/);
  // The stop's button puts the cursor at its line.
  await click('Report', '#files');
  await click(`Go to line ${line} of CATALOG.CTL`, '.outcome');
  await editorfocused();
  assert.equal(await cursorline(), Number(line));
});

test('Save all saves every compiled file and every edited control file', async () => {
  await givechecked({ 'CATALOG.CTL': examples['CATALOG.CTL'] }, 'pick');
  await showfile('CATALOG.CTL');
  await edit('6.95', '7.25');
  await idle();
  await compileclick();
  const dir = folder('all', { ...examples, 'CATALOG.CTL': Buffer.from(examples['CATALOG.CTL'].toString('latin1').replace('6.95', '7.25'), 'latin1') });
  native(opt.vcompile, [], dir);
  const got = await savedfiles('Save all', '#files', 4);
  assert.deepEqual(Object.keys(got), ['CATALOG.CTL', ...outs]);
  await wait(() => /Saved to the browser's downloads: CATALOG\.CTL, VARNOOK\.CAT, VARNOOK\.PAY, VARNOOK\.SHP\./
    .test(document.querySelector('#messages').textContent));
  for (const [n, b] of Object.entries(got)) assert.equal(md5(b), md5(fs.readFileSync(path.join(dir, n))), n);
});

test('hostile files: no element or handler from a file\'s texts or names exists in the page', async () => {
  const evil = ['<img src=x onerror="window.pwned=1">', '<script>window.pwned=2</script>',
    '"><svg onload=window.pwned=3>', '\x1b[31mred\x1b[0m \x1b]0;title\x07', "javascript:window.pwned=4"];
  const cat = evil.map((t) => `${t}\n${t}\n1\n1\n${t}\n&\n`).join('');
  const name = '<img src=x onerror=window.pwned=5>.cat';
  const dir = folder('evil', { 'CATALOG.CTL': Buffer.from(cat, 'latin1'), 'PAYMETH.CTL': examples['PAYMETH.CTL'],
    'SHIPPERS.CTL': examples['SHIPPERS.CTL'] });
  native(opt.vcompile, [], dir);
  const before = await page.evaluate(() => document.querySelectorAll('*').length);
  await givechecked({ 'CATALOG.CTL': Buffer.from(cat, 'latin1'), [name]: fs.readFileSync(path.join(dir, 'VARNOOK.CAT')),
    '<b onmouseover=window.pwned=6>.txt': Buffer.from('x') }, 'pick');
  await compileclick();
  await sametables(dir);
  await showfile(name, 'opened:cat');
  await wait(() => document.querySelector('#view').getAttribute('aria-busy') === 'false');
  await showfile('CATALOG.CTL');
  await idle();
  const found = await page.evaluate(() => ({
    pwned: window.pwned,
    tags: [...new Set([...document.querySelectorAll('body *')].map((e) => e.tagName.toLowerCase()))].sort(),
    handlers: [...document.querySelectorAll('*')].flatMap((e) => [...e.attributes].map((a) => a.name))
      .filter((a) => a.startsWith('on')),
    scripts: document.scripts.length,
  }));
  assert.equal(found.pwned, undefined);
  assert.deepEqual(found.handlers, []);
  assert.equal(found.scripts, 3, 'the page\'s own three scripts alone');
  for (const t of ['img', 'svg', 'b']) assert.ok(!found.tags.includes(t), `a <${t}> in the page`);
  assert.ok(before > 0);
});

test('files that cannot be used get a clear message in the page', async () => {
  const euro = 'method,pricea,weighta,priceb,weightb\r\nCourier \u20ac,9.75,5,18.5,20\r\n';
  const cut = fs.readFileSync(path.join(tmp, 'examples', 'VARNOOK.PAY')).subarray(0, 150);
  const cases = [
    [{ 'notes.txt': Buffer.from('hello') }, /notes\.txt: not a file of the shop/],
    [{ 'edited.csv': Buffer.from(euro) }, /edited\.csv: A2 \(row 2, column 1, method\): it holds €/],
  ];
  for (const [files, want] of cases) {
    await give(files, 'pick');
    await wait((w) => new RegExp(w).test(document.querySelector('#messages').textContent), want.source);
  }
  await give({ 'VARNOOK.PAY': cut }, 'pick');
  const dir = folder('cut', { 'VARNOOK.PAY': cut });
  const err = native(opt.vdump, ['--csv', 'VARNOOK.PAY'], dir).err.toString().trim();
  assert.match(err, /cut short/);
  await wait((e) => document.querySelector('#view p.error')?.textContent === e, err);
});

test('a sheet round trip: CSV saved from the page opens as the control file that gives it', async () => {
  await givechecked(examples, 'drop');
  await compileclick();
  const sheet = await saved('Save CSV for a spreadsheet (decimal commas)', 'section[aria-label="VARNOOK.SHP"]');
  await give({ 'shippers.csv': sheet.bytes }, 'pick');
  await wait(() => /recovered from shippers.csv/.test(document.querySelector('#messages').textContent));
  assert.match(await text('#view h2'), /recovered by vdump from shippers\.csv/);
  const dir = folder('sheet', { 'shippers.csv': sheet.bytes });
  const got = await saved('Save SHIPPERS.CTL', '#view');
  assert.equal(md5(got.bytes), md5(native(opt.vdump, ['--ctl', 'shippers.csv'], dir).out));
  await compileclick('#view');
  const again = await saved('Save VARNOOK.SHP', 'section[aria-label="VARNOOK.SHP"]');
  assert.equal(md5(again.bytes), md5(fs.readFileSync(path.join(tmp, 'examples', 'VARNOOK.SHP'))));
});

test('readable at phone width, with nothing wider than the screen', async () => {
  await page.setViewport({ width: 375, height: 740 }); // isMobile would reload the page
  for (const [n, key] of [['CATALOG.CTL'], ['Report'], ['VARNOOK.CAT', 'compiled:cat']]) {
    await showfile(n === 'Report' ? 'vcompile' : n, key || (n === 'Report' ? 'report' : undefined));
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
    assert.ok(wide <= 0, `${n}: the page is ${wide} px wider than the screen`);
  }
  await showfile('CATALOG.CTL');
  await shot('phone.png');
  await page.setViewport({ width: 1280, height: 900 });
});

// Runs f in the page with a count of the main thread's tasks longer than 50 ms (Chromium's
// longtask entries): the longest, in ms.
async function longest(f) {
  await page.evaluate(() => {
    window.longest = 0;
    window.tasks = new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.longest = Math.max(window.longest, e.duration);
    });
    window.tasks.observe({ type: 'longtask' });
  });
  await f();
  await new Promise((r) => setTimeout(r, 200));
  return page.evaluate(() => {
    window.tasks.disconnect();
    return Math.round(window.longest);
  });
}

const generated = (name, items, pays, ships) => {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir);
  spawnSync(opt.gen, [dir, String(items), String(pays), String(ships)]);
  const files = Object.fromEntries(ctls.map((n) => [n, fs.readFileSync(path.join(dir, n))]));
  return { dir, files, mb: Object.values(files).reduce((n, b) => n + b.length, 0) / 1e6 };
};

test('a generated shop of several megabytes: progress, a switch of file and a cancel mid-run, the same bytes as vcompile', async () => {
  const { dir: big, files, mb } = generated('big', 40000, 4000, 4000);
  assert.ok(mb > 4, `${mb} MB`);
  const ref = native(opt.vcompile, [], big);
  const check = native(opt.vcheck, [], big);
  // Progress: the page tells how far a long run has come, at least once before it ends.
  await page.evaluate(() => {
    window.progressed = 0;
    new MutationObserver(() => {
      if (/\d+%/.test(document.querySelector('#busytext').textContent)) window.progressed++;
    }).observe(document.querySelector('#busy'), { subtree: true, childList: true, characterData: true });
  });
  const t0 = Date.now();
  await givechecked(files, 'pick');
  const checked = (Date.now() - t0) / 1000;
  // The catalog's text reaches the editor in parts: it is whole, each line where it was.
  await showfile('CATALOG.CTL');
  const catalog = files['CATALOG.CTL'].toString('latin1').replace(/\r\n/g, '\n');
  assert.ok(await doc() === catalog, 'the editor does not hold the catalog as it is');
  // A cancel ends the compile; nothing changes, and the next compile runs.
  const compiles = () => runs('vcompile ');
  const before = await compiles();
  await page.evaluate(() => {
    [...document.querySelectorAll('#files button')].find((x) => x.textContent === 'Compile').click();
    document.querySelector('#cancel').click();
  });
  await wait(() => /Compiling: cancelled; nothing was changed\./.test(document.querySelector('#messages').textContent));
  await idle();
  assert.equal(await compiles(), before);
  // Going to another file while the compiled catalog is read: the tables do not follow.
  await page.evaluate(() => {
    const seen = new MutationObserver(() => {
      if (!document.querySelector('.report')) return;
      seen.disconnect();
      window.switched = true;
      document.querySelector('#files button[data-key="PAYMETH.CTL"]').click();
    });
    seen.observe(document.querySelector('#view'), { childList: true, subtree: true });
  });
  const t1 = Date.now();
  await click('Compile', '#files');
  await wait(() => window.switched);
  await idle();
  assert.equal(await headname(), 'PAYMETH.CTL');
  assert.equal(await page.$('#view section.compiled'), null, 'no table under the control file');
  await click('Report', '#files');
  await wait(() => document.querySelector('.report') &&
    document.querySelector('#view').getAttribute('aria-busy') === 'false');
  const compiled = (Date.now() - t1) / 1000;
  assert.equal(await text('.report'), ref.out.toString());
  assert.ok(await page.evaluate(() => window.progressed) > 0, 'no progress was shown');
  for (const n of outs) {
    const got = await saved(`Save ${n}`, `section[aria-label="${n}"]`);
    assert.equal(md5(got.bytes), md5(fs.readFileSync(path.join(big, n))), n);
  }
  // The catalog's table holds only the rows about its view: scrolled to its end (as the End key
  // holds it there), the last records are there as vdump --csv gives them, and the first have
  // left the page.
  const want = csvrows(native(opt.vdump, ['--csv', 'VARNOOK.CAT'], big).out).slice(1)
    .map((r, i) => [String(i + 1), ...r]);
  const box = 'section[aria-label="VARNOOK.CAT"] .table';
  const inpage = () => page.$$eval(`${box} tbody tr:not(.spacer)`, (trs) => trs.length);
  assert.ok(await inpage() < 1000, `${await inpage()} rows in the page`);
  await wait((box, n) => {
    const b = document.querySelector(box);
    b.scrollTop = b.scrollHeight;
    return [...b.querySelectorAll('tbody tr:not(.spacer)')].pop()?.firstChild.textContent === n;
  }, box, String(want.length));
  const end = (await tablerows('VARNOOK.CAT')).slice(1);
  assert.ok(end.length < 1000 && end[0][0] !== '1', `rows ${end[0][0]} to ${end.at(-1)[0]} in the page`);
  assert.deepEqual(end, want.slice(Number(end[0][0]) - 1), 'the last records as vdump --csv gives them');
  console.log(`generated shop, ${mb.toFixed(1)} MB of control files:` +
    ` vcheck native ${check.s.toFixed(3)} s, page (open and check all three) ${checked.toFixed(3)} s;` +
    ` vcompile native ${ref.s.toFixed(3)} s, page (compile, then show the report) ${compiled.toFixed(3)} s`);
});

test('a generated shop of 50 MB: how long the main thread is held, printed', async () => {
  const { dir, files, mb } = generated('huge', 290000, 30000, 30000);
  // The native programs' times: the fastest of three runs each.
  const fastest = (program, args) => Math.min(...[0, 1, 2].map(() => native(program, args, dir).s));
  const check = { s: fastest(opt.vcheck, []) };
  const ref = { s: fastest(opt.vcompile, []) };
  let csv = 0;
  for (const n of outs) csv += fastest(opt.vdump, ['--csv', n]);
  await page.reload();
  // Each time runs from the operator's act to the frame that shows what it gives.
  const upto = (f, ...args) => page.waitForFunction(f, { timeout: 0, polling: 'raf' }, ...args);
  const chosen = folder('huge-chosen', files);
  let checked = 0;
  const opening = await longest(async () => {
    const t = Date.now();
    await give(files, 'pick', chosen);
    await upto(() => document.querySelectorAll('#files button[data-key$=".CTL"]').length === 3 &&
      document.querySelector('#busy').hidden &&
      ![...document.querySelectorAll('#files button')].some((b) => /checking/.test(b.textContent)));
    checked = (Date.now() - t) / 1000;
    await idle();
  });
  await showfile('CATALOG.CTL');
  // A typed character: from its key to the frame that shows it.
  let typedms = 0;
  const typed = await longest(async () => {
    await page.focus('.cm-content');
    await page.evaluate(() => {
      const area = document.querySelector('.cm-content');
      window.typed = new Promise((done) => area.addEventListener('keydown', (e) => {
        const seen = new MutationObserver(() => {
          seen.disconnect();
          requestAnimationFrame(() => setTimeout(() => done(performance.now() - e.timeStamp)));
        });
        seen.observe(area, { childList: true, subtree: true, characterData: true });
      }, { once: true }));
    });
    await page.keyboard.type('x');
    typedms = await page.evaluate(() => window.typed);
    await page.keyboard.press('Backspace');
    await idle();
  });
  let compiled = 0, shown = 0;
  const compiling = await longest(async () => {
    const before = await runs('vcompile ');
    const t = Date.now();
    await click('Compile', '#files');
    await upto((was) => performance.getEntriesByType('measure').filter((m) => m.name === 'vcompile ')
      .length > was && document.querySelector('#view').getAttribute('aria-busy') === 'false', before);
    compiled = (Date.now() - t) / 1000;
    shown = Date.now();
    await idle();
  });
  const heap = (await page.metrics()).JSHeapUsedSize / 1e6;
  // The tab: the resident memory of the largest renderer process this browser started, the
  // page's, where it and its worker run; and the browser's own process, which keeps the Blobs.
  const resident = () => {
    const procs = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,args=']).stdout.toString().split('\n')
      .map((l) => l.trim().split(/\s+/)).filter((f) => f.length > 3)
      .map(([pid, ppid, rss, ...args]) => ({ pid: +pid, ppid: +ppid, rss: +rss, args: args.join(' ') }));
    const ours = new Set([browser.process().pid]);
    for (let grew = true; grew;) {
      grew = false;
      for (const p of procs) if (ours.has(p.ppid) && !ours.has(p.pid)) ours.add(p.pid), (grew = true);
    }
    const renderers = procs.filter((p) => ours.has(p.pid) && p.args.includes('--type=renderer'));
    const own = procs.find((p) => p.pid === browser.process().pid);
    return { renderers: renderers.length, tab: Math.max(0, ...renderers.map((p) => p.rss)) / 1024,
      browser: (own ? own.rss : 0) / 1024 };
  };
  const { renderers, tab, browser: kept } = resident();
  // The tab as the operator sees it at rest: the page left alone, no collection forced, for the
  // given seconds after the compile's tables were shown (--rest S,S,...: other times).
  const rested = [];
  for (const s of (opt.rest || '5,15').split(',').map(Number)) {
    await new Promise((r) => setTimeout(r, Math.max(0, shown + s * 1000 - Date.now())));
    rested.push({ s, ...resident() });
  }
  // The same once the page and its worker have collected their garbage.
  const collect = async (client) => client.send('HeapProfiler.collectGarbage').catch(() => {});
  await collect(await page.target().createCDPSession());
  for (const w of page.workers()) await collect(w.client);
  const collected = resident().tab;
  console.log(`generated shop, ${mb.toFixed(1)} MB: longest main-thread task opening and checking ${opening} ms,` +
    ` typing ${typed} ms, compiling and showing ${compiling} ms; a typed character on screen in` +
    ` ${typedms.toFixed(0)} ms; the page's JavaScript heap ${heap.toFixed(0)} MB,` +
    ` the page's renderer process ${tab.toFixed(0)} MB resident (of ${renderers}),` +
    ` ${rested.map((r) => `${r.tab.toFixed(0)} MB at rest ${r.s} s after the tables`).join(', ')},` +
    ` ${collected.toFixed(0)} MB once collected; the browser's process ${kept.toFixed(0)} MB,` +
    ` ${rested.map((r) => `${r.browser.toFixed(0)} MB at rest ${r.s} s after`).join(', ')};` +
    ` file chosen to findings shown ${checked.toFixed(2)} s against native vcheck ${check.s.toFixed(2)} s` +
    ` (${(checked / check.s).toFixed(1)}x); Compile to the three tables ${compiled.toFixed(2)} s against` +
    ` native vcompile and three vdump --csv ${(ref.s + csv).toFixed(2)} s (${(compiled / (ref.s + csv)).toFixed(1)}x)`);
  // The shop while it compiles again, at both widths.
  const before = await runs('vcompile ');
  await click('Compile', '#files');
  await wait(() => /^Compiling: \d+%/.test(document.querySelector('#busytext').textContent));
  await shots('huge-compiling');
  await wait((was) => performance.getEntriesByType('measure').filter((m) => m.name === 'vcompile ')
    .length > was && document.querySelector('#view').getAttribute('aria-busy') === 'false', before);
  await idle();
}, 'chromium');

async function main() {
  fs.mkdirSync(opt.shots, { recursive: true });
  await launch();
  let failed = 0, ran = 0;
  for (const t of tests) {
    if (t.only === 'chromium' && firefox) continue;
    if (opt.only && !t.name.includes(opt.only)) continue; // --only TEXT: the tests so named
    ran++;
    const before = problems.length;
    try {
      await t.f();
      assert.deepEqual(problems.slice(before), [], 'the page reported problems');
      console.log(`ok - ${t.name}`);
    } catch (err) {
      failed++;
      console.log(`FAILED - ${t.name}\n${err.stack || err}`);
      await page.screenshot({ path: path.join(opt.shots, `failed-${tests.indexOf(t)}.png`) });
    }
  }
  await browser.close();
  if (!failed) fs.rmSync(tmp, { recursive: true, force: true });
  console.log(`${ran - failed} of ${ran} passed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.log(err.stack || err);
  process.exit(1);
});
