// The page varnook.html in headless Chromium, as an operator uses it: opens the examples and
// other files by dropping or picking them, reads what the page shows, edits, compiles and saves,
// and holds every saved file against what the native programs give for the same input.
// Usage: node browser.js --page P (--chromium C | --firefox F) --modules DIR --vcompile V
//        --vdump D --vcheck K --gen G --examples DIR --shots DIR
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

async function launch() {
  const profile = fs.mkdtempSync(path.join(tmp, 'profile-'));
  if (firefox) {
    fs.mkdirSync(firefoxsaves);
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: opt.firefox, headless: true, userDataDir: profile,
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
      executablePath: opt.chromium, headless: false, args, userDataDir: profile,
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
async function give(files, how = 'drop') {
  if (how === 'pick') {
    const dir = folder(`pick${++downloads}`, files);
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

// What the browser saves after clicking label: the bytes of the one file it downloads, once the
// browser tells that the download is complete (Chromium), or once the file stands alone in the
// downloads folder with no part file beside it (Firefox).
let lastsave = 0;
async function saved(label, within) {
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
      if (names.length === 1 && !names[0].endsWith('.part') &&
          fs.statSync(path.join(dir, names[0])).size > 0) break;
      await new Promise((r) => setTimeout(r, 50));
    }
  } else {
    dir = path.join(tmp, `download${++downloads}`);
    fs.mkdirSync(dir);
    await cdp.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    const done = new Promise((resolve) => {
      const seen = (e) => {
        if (e.state === 'inProgress') return;
        cdp.off('Browser.downloadProgress', seen);
        resolve(e.state);
      };
      cdp.on('Browser.downloadProgress', seen);
    });
    await click(label, within);
    assert.equal(await done, 'completed', `the download of "${label}"`);
  }
  lastsave = Date.now();
  const names = fs.readdirSync(dir);
  assert.equal(names.length, 1, names.join(' '));
  return { name: names[0], bytes: fs.readFileSync(path.join(dir, names[0])) };
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const wait = (f, ...args) => page.waitForFunction(f, { timeout: 0, polling: 50 }, ...args);

// The findings the page shows for the control file on view, in vcheck's own form.
async function findings(name) {
  await wait(() => !document.querySelector('#busy') || document.querySelector('#busy').hidden);
  return page.$$eval('.findings li', (items, name) => items.map((li) => {
    const m = /^line (\d+)(?:, column (\d+))? (error|warning): (.*)$/.exec(li.textContent);
    return m ? `${name}:${m[1]}${m[2] ? ':' + m[2] : ''}: ${m[3]}: ${m[4]}` : li.textContent;
  }), name);
}

// vcheck's findings, without its summary line.
function nativefindings(name, bytes) {
  const r = native(opt.vcheck, [name], folder(`check${++downloads}`, { [name]: bytes }));
  return r.out.toString().split('\n').filter((l) => /^[^:]+:\d+/.test(l));
}

async function showfile(name) {
  await wait((n) => [...document.querySelectorAll('#files button')]
    .some((b) => b.textContent.startsWith(n)), name);
  await click(name, '#files');
  await wait((n) => document.querySelector('#view h2, #view h3')?.textContent === n, name);
}

// The rows of the table of a compiled file, as the page shows them.
function tablerows(name) {
  return page.$$eval(`section[aria-label="${name}"] tr`, (trs) =>
    trs.map((tr) => [...tr.children].map((c) => c.textContent)));
}

function csvrows(bytes) {
  return bytes.toString().split('\r\n').filter((l) => l).map((l) => l.split(','));
}

const tests = [];
const test = (name, f) => tests.push({ name, f });

test('loads from file:// with nothing to show yet', async () => {
  assert.match(await page.title(), /Varnook/);
  assert.match(await text('#view'), /Open the shop's files/);
});

test('dropped examples: vcheck findings, vcompile report and tables as the programs give', async () => {
  const t0 = Date.now();
  await give(examples);
  for (const n of ctls) await wait((n) => document.querySelector(`[data-file="${n}"]`), n);
  await wait(() => /^vcheck SHIPPERS\.CTL/.test(document.querySelector('#timing').textContent));
  const checked = (Date.now() - t0) / 1000;
  for (const n of ctls) {
    await showfile(n);
    assert.deepEqual(await findings(n), nativefindings(n, examples[n]), n);
    const summary = native(opt.vcheck, [n], folder(`sum${n}`, { [n]: examples[n] })).out
      .toString().trim().split('\n').pop();
    await wait((s) => document.querySelector('.summary').textContent === 'vcheck: ' + s,
      summary.slice(n.length + 2));
  }
  const ref = native(opt.vcompile, [], folder('examples', examples));
  const check = native(opt.vcheck, [], path.join(tmp, 'examples'));
  const t1 = Date.now();
  await click('Compile', '#files');
  await wait(() => document.querySelector('.report'));
  await wait(() => document.querySelector('section[aria-label="VARNOOK.SHP"] tbody tr'));
  console.log(`examples: vcheck native ${check.s.toFixed(3)} s, page (open and check all three)` +
    ` ${checked.toFixed(3)} s; vcompile native ${ref.s.toFixed(3)} s, page (compile and show)` +
    ` ${((Date.now() - t1) / 1000).toFixed(3)} s`);
  assert.equal(await text('.report'), ref.out.toString());
  const dir = path.join(tmp, 'examples');
  for (const n of outs) {
    await wait((n) => document.querySelector(`section[aria-label="${n}"] tbody tr`), n);
    const csv = native(opt.vdump, ['--csv', n], dir).out;
    const want = csvrows(csv);
    want[0].unshift('#');
    for (let i = 1; i < want.length; i++) want[i].unshift(String(i));
    if (!want.some((r) => r.some((c) => c.includes('"')))) {
      assert.deepEqual(await tablerows(n), want, `${n}: the table is vdump's CSV`);
    }
  }
  await page.screenshot({ path: path.join(opt.shots, 'compiled.png') });
});

test('saved compiled files, CSV, JSON, recovered and unedited control files are the programs\' bytes', async () => {
  const dir = path.join(tmp, 'examples');
  for (const n of outs) {
    const box = `section[aria-label="${n}"]`;
    const cmp = (got, want, what) => assert.equal(md5(got.bytes), md5(want), `${n}: ${what}`);
    cmp(await saved(`Save ${n}`, box), fs.readFileSync(path.join(dir, n)), 'compiled');
    cmp(await saved('Save CSV', box), native(opt.vdump, ['--csv', n], dir).out, 'CSV');
    cmp(await saved('Save JSON', box), native(opt.vdump, ['--json', n], dir).out, 'JSON');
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
  await wait((b) => document.querySelector(`${b} tbody tr`), box);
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

// A catalog with a blank line after "&", a decimal comma and a short item, with CR LF line ends
// and a description in code page 437 (the bytes of "Café crème").
const mistaken = Buffer.concat([Buffer.from('Yarn\r\nMerino skein\r\n6.95\r\n0.25\r\n&\r\n\r\nTools\r\n'
  + 'Caf'), Buffer.from([0x82]), Buffer.from(' cr'), Buffer.from([0x8a]),
Buffer.from('me\r\n1,5\r\n8,5\r\n&\r\nNeedles\r\nBamboo pair\r\n4.5\r\n&\r\n')]);

test('a control file with mistakes: findings at their lines, in the list and beside the lines', async () => {
  await give({ 'catalog.ctl': mistaken }, 'pick');
  await showfile('catalog.ctl');
  const want = nativefindings('catalog.ctl', mistaken);
  assert.ok(want.length >= 3, want.join('\n'));
  assert.deepEqual(await findings('catalog.ctl'), want);
  assert.match(await page.$eval('textarea', (t) => t.value), /Café crème/, 'code page 437 shown');
  const marked = await page.$$eval('.gutter span', (s) => s.map((e) => Number(e.textContent)));
  const lines = [...new Set(want.map((l) => Number(l.split(':')[1])))];
  assert.deepEqual(marked, lines, 'the gutter marks the lines named');
  await page.screenshot({ path: path.join(opt.shots, 'findings.png') });
  // The first finding's button puts the cursor at its line, from the keyboard.
  await page.focus('.findings li button');
  await page.keyboard.press('Enter');
  await wait(() => document.activeElement === document.querySelector('textarea'));
  const at = await page.$eval('textarea', (t) => t.value.slice(0, t.selectionStart).split('\n').length);
  assert.equal(at, lines[0]);
});

test('an edit moves and mends the findings at once, and saves with the file\'s own bytes', async () => {
  // Mend the decimal comma of the weight and put a comment line first: every later finding moves
  // one line down, and the comma's finding goes.
  await page.$eval('textarea', (t) => {
    t.value = '; edited in the page\n' + t.value.replace('8,5', '8.5');
    t.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const edited = Buffer.from(('; edited in the page\r\n' + mistaken.toString('latin1'))
    .replace('8,5', '8.5'), 'latin1');
  const want = nativefindings('catalog.ctl', edited);
  await wait((l) => document.querySelector('.findings li button')?.textContent === l,
    `line ${want[0].split(':')[1]}`);
  assert.deepEqual(await findings('catalog.ctl'), want);
  const got = await saved('Save catalog.ctl', '#view');
  assert.equal(got.name, 'catalog.ctl');
  assert.equal(md5(got.bytes), md5(edited), 'CR LF kept, code page 437 bytes kept');
});

test('a sheet round trip: CSV saved from the page opens as the control file that gives it', async () => {
  await give(examples, 'drop');
  await wait(() => document.querySelector('[data-file="CATALOG.CTL"]'));
  await click('Compile', '#files');
  await wait(() => document.querySelector('section[aria-label="VARNOOK.SHP"] tbody tr'));
  const sheet = await saved('Save CSV', 'section[aria-label="VARNOOK.SHP"]');
  await give({ 'shippers.csv': sheet.bytes }, 'pick');
  await wait(() => /recovered from shippers.csv/.test(document.querySelector('#messages').textContent));
  const dir = folder('sheet', { 'shippers.csv': sheet.bytes });
  const got = await saved('Save SHIPPERS.CTL', '#view');
  assert.equal(md5(got.bytes), md5(native(opt.vdump, ['--ctl', 'shippers.csv'], dir).out));
  await click('Compile', '#view');
  await wait(() => document.querySelector('section[aria-label="VARNOOK.SHP"] tbody tr'));
  const again = await saved('Save VARNOOK.SHP', 'section[aria-label="VARNOOK.SHP"]');
  assert.equal(md5(again.bytes), md5(fs.readFileSync(path.join(tmp, 'examples', 'VARNOOK.SHP'))));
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

test('readable at phone width, with nothing wider than the screen', async () => {
  await page.setViewport({ width: 375, height: 740 }); // isMobile would reload the page
  await showfile('CATALOG.CTL');
  await page.screenshot({ path: path.join(opt.shots, 'phone.png') });
  const wide = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
  assert.ok(wide <= 0, `the page is ${wide} px wider than the screen`);
  await page.setViewport({ width: 1280, height: 900 });
});

test('a generated catalog of several megabytes: progress shown, the same bytes as vcompile', async () => {
  const big = path.join(tmp, 'big');
  fs.mkdirSync(big);
  spawnSync(opt.gen, [big, '40000', '4000', '4000']);
  const files = Object.fromEntries(ctls.map((n) => [n, fs.readFileSync(path.join(big, n))]));
  const mb = Object.values(files).reduce((n, b) => n + b.length, 0) / 1e6;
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
  await give(files, 'pick');
  await wait(() => /^vcheck SHIPPERS\.CTL/.test(document.querySelector('#timing').textContent)
    && [...document.querySelectorAll('#files button')].every((b) => b.textContent !== 'CATALOG.CTL'));
  const checked = (Date.now() - t0) / 1000;
  const t1 = Date.now();
  await click('Compile', '#files');
  await wait(() => document.querySelector('.report'));
  await wait(() => document.querySelector('section[aria-label="VARNOOK.CAT"] tbody tr'));
  const compiled = (Date.now() - t1) / 1000;
  const inpage = await text('#timing');
  assert.equal(await text('.report'), ref.out.toString());
  assert.ok(await page.evaluate(() => window.progressed) > 0, 'no progress was shown');
  for (const n of outs) {
    const got = await saved(`Save ${n}`, `section[aria-label="${n}"]`);
    assert.equal(md5(got.bytes), md5(fs.readFileSync(path.join(big, n))), n);
  }
  console.log(`generated shop, ${mb.toFixed(1)} MB of control files:` +
    ` vcheck native ${check.s.toFixed(3)} s, page (open and check all three) ${checked.toFixed(3)} s;` +
    ` vcompile native ${ref.s.toFixed(3)} s, page (compile and show) ${compiled.toFixed(3)} s;` +
    ` last run in the worker: ${inpage}`);
});

async function main() {
  fs.mkdirSync(opt.shots, { recursive: true });
  await launch();
  let failed = 0;
  for (const t of tests) {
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
  console.log(`${tests.length - failed} of ${tests.length} passed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.log(err.stack || err);
  process.exit(1);
});
