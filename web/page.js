// The page varnook.html: opens the operator's files, has vcheck, vcompile and vdump (the programs
// themselves, built to WebAssembly) work on them in a worker, and shows and saves what they give.
// The same script runs in that worker, where it starts the programs and runs them on files in
// memory; nothing leaves the machine.
'use strict';

// The three kinds of shop file: control file, compiled file, its extension and record size.
const kinds = [
  { ctl: 'CATALOG.CTL', out: 'VARNOOK.CAT', ext: 'cat', record: 'products', size: 458 },
  { ctl: 'PAYMETH.CTL', out: 'VARNOOK.PAY', ext: 'pay', record: 'paymethods', size: 102 },
  { ctl: 'SHIPPERS.CTL', out: 'VARNOOK.SHP', ext: 'shp', record: 'shippers', size: 67 },
];

if (typeof document === 'undefined') worker();
else page();

// ---------------------------------------------------------------------------------------------
// The worker: one instance of each program, started once and run as often as asked (callMain),
// each run in a fresh folder of its memory file system.

function worker() {
  const factories = { vcompile: self.vcompile, vcheck: self.vcheck, vdump: self.vdump };
  const started = {};
  let run = null; // the run in progress

  // Bytes written by a program, kept in a buffer that doubles.
  class bytes {
    constructor() { this.buf = new Uint8Array(1 << 16); this.n = 0; }
    add(part) {
      if (this.n + part.length > this.buf.length) {
        const more = new Uint8Array(Math.max(this.buf.length * 2, this.n + part.length));
        more.set(this.buf.subarray(0, this.n));
        this.buf = more;
      }
      this.buf.set(part, this.n);
      this.n += part.length;
    }
    take() { return this.buf.slice(0, this.n); }
  }

  // Tells the page how far the program has read its input files, ten times a second at most;
  // and takes what it writes to standard output and error whole, not byte by byte.
  function watch(m) {
    const read = m.FS.read;
    m.FS.read = function (stream, ...rest) {
      const got = read.call(this, stream, ...rest);
      if (run && m.FS.isFile(stream.node.mode)) {
        run.read += got;
        const now = performance.now();
        if (now - run.told > 100 && run.total > 0) {
          run.told = now;
          self.postMessage({ id: run.id, progress: Math.min(1, run.read / run.total) });
        }
      }
      return got;
    };
    // A file in memory grows by an eighth at a time once past a megabyte: the compiled catalog
    // would be copied over and over. It doubles here.
    m.FS.writeFile('/grow', '');
    const ops = m.FS.open('/grow', 'r').stream_ops;
    const write = ops.write;
    ops.write = function (stream, buf, offset, length, position, ...rest) {
      const node = stream.node, need = position + length;
      if (node.contents && node.usedBytes > 0 && node.contents.length < need) {
        const more = new Uint8Array(Math.max(need, node.contents.length * 2));
        more.set(node.contents.subarray(0, node.usedBytes));
        node.contents = more;
      }
      return write.call(this, stream, buf, offset, length, position, ...rest);
    };
    for (const [fd, to] of [[1, 'out'], [2, 'err']]) {
      const stream = m.FS.getStream(fd);
      stream.stream_ops = { ...stream.stream_ops, write: (s, buf, offset, length) => {
        run[to].add(buf.subarray(offset, offset + length));
        return length;
      } };
    }
    return m;
  }

  function start(name) {
    if (!started[name]) {
      started[name] = factories[name]({ stdin: () => null, stdout: () => {}, stderr: () => {} })
        .then(watch);
    }
    return started[name];
  }

  let folders = 0;
  self.onmessage = async (e) => {
    const { id, program, args, files, back } = e.data;
    let m;
    try {
      m = await start(program);
    } catch (err) {
      delete started[program];
      self.postMessage({ id, failed: `${program} could not be started: ${err}` });
      return;
    }
    const dir = `/run${++folders}`;
    const FS = m.FS;
    run = { id, out: new bytes(), err: new bytes(), read: 0, total: 0, told: performance.now() };
    try {
      FS.mkdir(dir);
      FS.chdir(dir);
      // A name may stand in one folder below the run's: "shop/VARNOOK.CAT" beside "VARNOOK.CAT".
      for (const [name, buf] of Object.entries(files)) {
        const sub = name.includes('/') ? name.slice(0, name.indexOf('/')) : '';
        if (sub && !FS.analyzePath(sub).exists) FS.mkdir(sub);
        FS.writeFile(name, new Uint8Array(buf), { canOwn: true });
        run.total += buf.byteLength;
      }
      const t0 = performance.now();
      const status = m.callMain(args);
      const ms = performance.now() - t0;
      // The files it made, and with back the given files as the run left them.
      const made = {}, after = {};
      const clear = (folder) => {
        for (const name of FS.readdir(folder)) {
          if (name === '.' || name === '..') continue;
          const at = folder === '.' ? name : `${folder}/${name}`;
          if (FS.isDir(FS.stat(at).mode)) {
            clear(at);
            FS.rmdir(at);
            continue;
          }
          if (!(at in files)) made[at] = FS.readFile(at);
          else if (back) after[at] = FS.readFile(at);
          FS.unlink(at);
        }
      };
      clear('.');
      FS.chdir('/');
      FS.rmdir(dir);
      const out = run.out.take(), err = run.err.take();
      const moved = [...Object.values(made), ...Object.values(after)].map((b) => b.buffer);
      self.postMessage({ id, status, out, err, made, after, ms }, [out.buffer, err.buffer, ...moved]);
    } catch (err) {
      delete started[program]; // a program that stopped midway is not run again
      self.postMessage({ id, failed: `${program} stopped unexpectedly: ${err}` });
    }
    run = null;
  };
}

// ---------------------------------------------------------------------------------------------
// The page. Every file it holds says where it comes from: opened from disk, recovered from a
// sheet, edited or repaired in the page, or compiled (when, and from which control files). One
// run that changes what is held goes at a time, and a run's result lands only in the file and
// the view it was started for.

function page() {
  const $ = (id) => document.getElementById(id);
  const el = (tag, attrs = {}, ...kids) => {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) {
      if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
      else if (v !== false && v !== undefined) e.setAttribute(k, v === true ? '' : v);
    }
    e.append(...kids);
    return e;
  };
  // "1 warning", "2 warnings".
  const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
  const clock = (t) => t.toTimeString().slice(0, 8);

  // Code page 437, as the shop shows its texts: the character of each byte.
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
  // and a line feed (with the carriage return before it, in a file of CR LF line ends) as a line.
  const shown = Array.from(glyphs, (c) => c.charCodeAt(0));
  shown[0] = 0x2400;
  shown[9] = 9;
  shown[10] = 10;
  const byteof = new Map(shown.map((c, b) => [c, b]));
  byteof.set(0x25cb, 9); // the glyph of a tab, typed, is a tab

  // The text of a control file's bytes, and whether its lines end with CR LF.
  function decode(bytes) {
    let lf = 0, crlf = 0;
    for (let i = 0; i < bytes.length; i++) {
      if (bytes[i] === 10) {
        lf++;
        if (i > 0 && bytes[i - 1] === 13) crlf++;
      }
    }
    const dos = lf > 0 && crlf === lf;
    const units = new Uint16Array(bytes.length);
    let n = 0;
    for (let i = 0; i < bytes.length; i++) {
      if (dos && bytes[i] === 13 && bytes[i + 1] === 10) continue;
      units[n++] = shown[bytes[i]];
    }
    return { text: new TextDecoder('utf-16le').decode(units.subarray(0, n)), dos };
  }

  // The bytes of an edited text, with the file's own line ends; bad lists the characters that
  // code page 437 has no byte for, by line and column.
  function encode(text, dos) {
    const out = new Uint8Array(text.length * 2);
    const bad = [];
    let n = 0, line = 1, col = 1;
    for (const ch of text) {
      const c = ch.codePointAt(0);
      if (c === 10) {
        if (dos) out[n++] = 13;
        out[n++] = 10;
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

  // A report of a program, shown as the console shows it: code page 437.
  const consoletext = (bytes) => decode(bytes).text;
  const utf8 = (bytes) => new TextDecoder().decode(bytes);

  // ---- the worker and the runs

  let worker = null;
  const waiting = new Map();
  let ids = 0;

  function startworker() {
    try {
      const source = $('programs').textContent + '\n' + $('script').textContent;
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      worker.onmessage = (e) => {
        const w = waiting.get(e.data.id);
        if (!w) return;
        if ('progress' in e.data) return w.progress && w.progress(e.data.progress);
        waiting.delete(e.data.id);
        if (e.data.failed) w.fail(new Error(e.data.failed));
        else w.done(e.data);
      };
      worker.onerror = (e) => tell(`The page's programs could not run: ${e.message}`);
    } catch (err) {
      worker = null;
      tell(`This browser could not start the page's programs: ${err.message}`);
    }
  }
  startworker();

  class cancelled extends Error {}

  // Runs a program on files (name to bytes): its status, standard output and error, the files
  // it made and (with back) the given files as it left them. Its time goes to the browser's
  // performance timeline, for the tests; the page shows none.
  function runprogram(program, args, files, label, back = false) {
    if (!worker) return Promise.reject(new Error("the page's programs are not running"));
    const copies = {};
    for (const [name, b] of Object.entries(files)) copies[name] = b.slice().buffer;
    const id = ++ids;
    const t0 = performance.now();
    if (label) progress(label, 0);
    return new Promise((done, fail) => {
      waiting.set(id, { done, fail, progress: label && ((f) => progress(label, f)) });
      worker.postMessage({ id, program, args, files: copies, back }, Object.values(copies));
    }).finally(() => {
      if (label) progress(null);
    }).then((r) => {
      performance.measure(`${program} ${args.join(' ')}`, { start: t0, detail: { worker: r.ms } });
      return r;
    });
  }

  // Ends every run at once: the worker is stopped and a new one started for what comes next.
  function cancel() {
    if (worker) worker.terminate();
    const all = [...waiting.values()];
    waiting.clear();
    startworker();
    for (const w of all) w.fail(new cancelled('cancelled'));
  }

  function progress(label, fraction) {
    $('busy').hidden = !label && !holding;
    if (!label) return;
    $('progress').value = fraction;
    $('busytext').textContent = `${label}: ${Math.round(fraction * 100)}%`;
  }

  // The run that changes what the page holds (a compile, a repair, a diff, a save through a
  // program): while it goes, every button that would start another is disabled.
  let holding = null;
  function hold(label) {
    holding = label;
    document.querySelectorAll('button[data-run]').forEach((b) => (b.disabled = true));
    $('busy').hidden = false;
    $('busytext').textContent = label;
    $('progress').removeAttribute('value');
  }
  function release() {
    holding = null;
    document.querySelectorAll('button[data-run]').forEach((b) => (b.disabled = false));
    $('busy').hidden = true;
  }
  // A button that starts such a run; made disabled while one goes.
  const runbutton = (label, onclick, attrs = {}) =>
    el('button', { ...attrs, 'data-run': true, disabled: Boolean(holding), onclick }, label);
  // Runs f holding the page; false when another run holds it.
  async function held(label, f) {
    if (holding) return false;
    hold(label);
    try {
      await f();
    } catch (err) {
      tell(err instanceof cancelled ? `${label}: cancelled; nothing was changed.` : err.message);
    } finally {
      release();
    }
    return true;
  }

  // Messages above the files; those about one file go when that file changes.
  function tell(text, how = 'error', about = '') {
    $('messages').append(el('p', { class: how, 'data-about': about }, text));
  }
  function untell(about) {
    $('messages').querySelectorAll('p').forEach((p) => p.dataset.about === about && p.remove());
  }

  // Asks the operator, in the page: true for yes.
  function ask(question, yes, no) {
    const d = $('ask');
    d.querySelector('p').textContent = question;
    const [y, n] = d.querySelectorAll('button');
    y.textContent = yes;
    n.textContent = no;
    return new Promise((answer) => {
      const end = (v) => () => {
        y.onclick = n.onclick = d.oncancel = null;
        d.close();
        answer(v);
      };
      y.onclick = end(true);
      n.onclick = d.oncancel = end(false);
      d.showModal();
      n.focus();
    });
  }

  // ---- what is open

  // Control files by kind: { name, kind, bytes, dos, lines, version, edited, origin, ... }.
  const controls = new Map();
  // Compiled files by where they come from and kind ("opened:cat", "compiled:cat"):
  // { key, name, kind, bytes, how, at, run, sources, table }. A file opened never takes the
  // place of one compiled, nor the other way round.
  const compiled = new Map();
  let report = null; // of the last compile
  let compiles = 0;
  let showing = null;
  let viewtoken = 0; // a view's number: what an earlier view started does not land in a later one

  const kindbyctl = (name) => kinds.find((k) => k.ctl === name.toUpperCase());
  const extension = (name) => (name.includes('.') ? name.slice(name.lastIndexOf('.') + 1) : '');
  const kindbyext = (name) => kinds.find((k) => k.ext === extension(name).toLowerCase());
  // A name a program may be given: a file's own name, unless it would reach another folder.
  const runname = (name, fallback) => (/[/\\]|^\.\.?$/.test(name) ? fallback : name);
  const records = (f) => Math.floor(f.bytes.length / f.kind.size);

  async function open(files) {
    $('messages').replaceChildren();
    let first = null;
    for (const f of files) {
      let bytes;
      try {
        bytes = new Uint8Array(await f.arrayBuffer());
      } catch (err) {
        tell(`${f.name}: can't read: ${err.message}`);
        continue;
      }
      try {
        const shown = await openone(f.name, bytes);
        first = first || shown;
      } catch (err) {
        tell(`${f.name}: ${err.message}`);
      }
    }
    nav();
    if (first) show(first);
  }

  // Opens one file by its kind: returns what to show, or nothing.
  async function openone(name, bytes) {
    const kc = kindbyctl(name);
    if (kc) return addcontrol(name, kc, bytes, { how: 'opened' });
    const ke = kindbyext(name);
    if (ke) {
      const key = `opened:${ke.ext}`;
      const old = compiled.get(key);
      if (old) tell(`${name} takes the place of the ${old.name} opened before.`, 'note');
      compiled.set(key, { key, name, kind: ke, bytes, how: 'opened', at: new Date() });
      return { compiled: key };
    }
    if (extension(name).toLowerCase() === 'csv') {
      const sheet = runname(name, 'sheet.csv');
      const r = await runprogram('vdump', ['--ctl', sheet], { [sheet]: bytes });
      if (r.status !== 0) {
        tell(utf8(r.err).trim() || `${name}: vdump gave no control file (status ${r.status})`);
        return null;
      }
      const ctl = /^; (\S+\.CTL), recovered/.exec(utf8(r.out.slice(0, 120)));
      const k = ctl && kindbyctl(ctl[1]);
      if (!k) throw new Error('vdump gave a control file of no known kind');
      const got = await addcontrol(k.ctl, k, r.out, { how: 'recovered', from: name });
      if (got) tell(`${k.ctl} recovered from ${name}: save it, or compile it with the other files.`, 'note');
      return got;
    }
    tell(`${name}: not a file of the shop: open CATALOG.CTL, PAYMETH.CTL or SHIPPERS.CTL, ` +
      'a compiled VARNOOK.CAT, .PAY or .SHP, or a CSV sheet');
    return null;
  }

  // Holds a control file; one with edits not saved is replaced only when the operator says so.
  async function addcontrol(name, kind, bytes, origin) {
    const old = controls.get(kind.ctl);
    if (old && old.edited) {
      const yes = await ask(`${old.name} has edits that are not saved. Open ${name} in its place ` +
        'and lose them?', `Open ${name}, lose the edits`, `Keep ${old.name} as edited`);
      if (!yes || controls.get(kind.ctl) !== old) {
        tell(`${name} was not opened: ${old.name} keeps its edits.`, 'note');
        return null;
      }
    } else if (old && old.name !== name) {
      tell(`${name} takes the place of ${old.name}`, 'note');
    }
    if (old) untell(old.name);
    const c = { name, kind, origin: { ...origin, at: new Date() }, top: 0, version: 0,
      edited: false, findings: [], summary: '', checked: -1 };
    settext(c, bytes);
    controls.set(kind.ctl, c);
    check(c);
    return { control: kind.ctl };
  }

  // Gives c the bytes b, as they are: its text, line ends and lines.
  function settext(c, b) {
    const { text, dos } = decode(b);
    c.bytes = b;
    c.dos = dos;
    c.lines = text.split('\n');
    c.bad = [];
    c.encoded = ++c.version;
  }

  // The bytes of c as it stands, encoded at most once for each version of its text.
  function encoded(c) {
    if (c.encoded !== c.version) {
      const e = encode(c.lines.join('\n'), c.dos);
      c.bytes = e.bytes;
      c.bad = e.bad;
      c.encoded = c.version;
    }
    return c;
  }

  // vcheck's counts from its summary line ("12 items, 1 error, 2 warnings"), or from the findings
  // until the summary is there.
  function counts(c) {
    const m = /(\d+) errors?, (\d+) warnings?$/.exec(c.summary);
    if (m) return { errors: +m[1], warnings: +m[2] };
    const n = (level) => c.findings.filter((f) => f.level === level).length;
    return { errors: n('error'), warnings: n('warning') };
  }

  function badtext(c) {
    return `${plural(c.bad.length, 'character')} with no byte in code page 437`;
  }

  function controlstate(c) {
    const parts = [];
    if (c.edited) parts.push('edited, not saved');
    else if (c.origin.how === 'saved') parts.push('saved');
    if (c.checked !== c.version) parts.push('checking');
    else if (c.summary.startsWith('not checked')) parts.push('not checked');
    else {
      const { errors, warnings } = counts(c);
      if (errors) parts.push(plural(errors, 'error'));
      if (warnings) parts.push(plural(warnings, 'warning'));
    }
    if (c.bad.length) parts.push(badtext(c));
    return parts.join(', ');
  }

  function compiledstate(f) {
    const parts = [f.how === 'opened' ? 'opened' : `compiled ${clock(f.at)}`];
    if (f.how === 'compiled' && report && f.run !== report.run) parts.push('from an earlier compile');
    if (records(f) === 0) parts.push('0 records');
    return parts.join(', ');
  }

  // Where a file comes from, in words, for its heading.
  function origintext(c) {
    const o = c.origin;
    const from = o.how === 'recovered' ? `recovered by vdump from ${o.from} at ${clock(o.at)}`
      : o.how === 'fixed' ? `repaired by vcheck --fix at ${clock(o.at)}`
        : o.how === 'saved' ? `saved at ${clock(o.at)} (to the browser's downloads)`
          : `opened at ${clock(o.at)}`;
    return from + (c.edited ? '; edited in the page, not saved' : '');
  }

  function compiledorigin(f) {
    if (f.how === 'opened') return `opened at ${clock(f.at)}: the shop's file as it is now`;
    const from = f.sources.map((s) => {
      const c = controls.get(s.kind);
      const later = !c || c.version !== s.version ? ', changed since' : '';
      return `${s.name}${s.edited ? ' (edited, not saved)' : ''}${later}`;
    });
    return `compiled at ${clock(f.at)} from ${from.join(', ')}` +
      (report && f.run !== report.run ? '; from an earlier compile: the last compile did not write it' : '');
  }

  // ---- the list of open files

  function nav() {
    const items = [];
    const entry = (key, what, name, state, cls) => el('button', {
      onclick: () => show(what), 'data-file': name, 'data-key': key, class: cls,
      'aria-current': showing && keyof(showing) === key ? 'page' : false,
    }, name, el('span', { class: 'count' }, state ? ` ${state}` : ''));
    for (const c of controls.values()) {
      items.push(entry(c.kind.ctl, { control: c.kind.ctl }, c.name, controlstate(c),
        c.edited ? 'edited' : undefined));
    }
    for (const f of compiled.values()) {
      items.push(entry(f.key, { compiled: f.key }, f.name, compiledstate(f)));
    }
    if (report) items.push(entry('report', { report: true }, 'Report', ''));
    if (controls.size) items.push(runbutton('Compile', compile, { class: 'go' }));
    const saveable = [...controls.values()].some((c) => c.edited) ||
      [...compiled.values()].some((f) => f.how === 'compiled');
    if (saveable) items.push(runbutton('Save all', saveall));
    // The same files as before keep their buttons, and only their words change: a button that
    // the operator is about to press, or has the focus on, stays where it is.
    const old = [...$('files').children];
    const key = (b) => b.dataset.key || b.textContent;
    if (old.length === items.length && old.every((b, i) => key(b) === key(items[i]))) {
      old.forEach((b, i) => {
        const count = b.querySelector('.count');
        if (count) count.replaceWith(items[i].querySelector('.count'));
        for (const a of ['aria-current', 'class']) {
          if (items[i].hasAttribute(a)) b.setAttribute(a, items[i].getAttribute(a));
          else b.removeAttribute(a);
        }
        if (b.dataset.file !== undefined) b.dataset.file = items[i].dataset.file;
        if (b.firstChild.nodeType === Node.TEXT_NODE) b.firstChild.textContent = items[i].firstChild.textContent;
      });
    } else {
      $('files').replaceChildren(...items);
    }
  }

  const keyof = (what) => what.control || what.compiled || (what.report ? 'report' : what.diff ? 'diff' : '');

  function show(what) {
    showing = what;
    viewtoken++;
    editor = null;
    if (what.control) viewcontrol(controls.get(what.control));
    else if (what.compiled) viewcompiled([compiled.get(what.compiled)]);
    else if (what.report) viewreport();
    nav();
    const h = $('view').querySelector('h2');
    if (h) h.focus();
  }

  // A heading: the file's name, and where it comes from.
  const heading = (tag, name, origin) =>
    el(tag, { tabindex: '-1' }, name, el('span', { class: 'origin' }, ` ${origin}`));

  // ---- checking and editing a control file

  async function check(c) {
    if (c.checking) {
      c.again = true;
      return;
    }
    c.checking = true;
    do {
      c.again = false;
      encoded(c);
      const version = c.version;
      try {
        const r = await runprogram('vcheck', [c.name], { [c.name]: c.bytes },
          c.bytes.length > 1 << 20 ? `Checking ${c.name}` : null);
        if (c.version === version) {
          readfindings(c, utf8(r.out));
          c.checked = version;
        }
      } catch (err) {
        if (c.version === version) {
          c.findings = [];
          c.summary = err instanceof cancelled ? 'not checked: cancelled' : `not checked: ${err.message}`;
          c.checked = version;
        }
      }
    } while (c.again || c.checked !== c.version && controls.get(c.kind.ctl) === c);
    c.checking = false;
    if (controls.get(c.kind.ctl) !== c) return; // replaced meanwhile
    nav();
    if (editor && editor.c === c) marks(c);
  }

  // vcheck's report: "NAME:LINE[:COLUMN]: error|warning: TEXT" for each finding, then its summary.
  function readfindings(c, out) {
    c.findings = [];
    c.summary = '';
    for (const line of out.split('\n')) {
      if (!line.startsWith(c.name + ':')) continue;
      const rest = line.slice(c.name.length + 1);
      const m = /^(\d+)(?::(\d+))?: (error|warning): (.*)$/.exec(rest);
      if (m) c.findings.push({ line: +m[1], col: m[2] ? +m[2] : 0, level: m[3], text: m[4] });
      else if (/^ error: /.test(rest)) c.findings.push({ line: 0, col: 0, level: 'error', text: rest.slice(8) });
      else c.summary = rest.trim();
    }
  }

  // The editor holds a window of a file's lines at a time, so that a catalog of several
  // megabytes edits as quickly as a small one; the rest is a click (or a jump) away.
  const windowlines = 2000;
  let editor = null; // the parts of the control file view on show

  function viewcontrol(c) {
    const area = el('textarea', { spellcheck: 'false', wrap: 'off', 'aria-label': `${c.name}, editable` });
    const gutter = el('pre', { class: 'gutter', 'aria-hidden': 'true' });
    const notes = el('pre', { class: 'notes', 'aria-hidden': 'true' });
    const list = el('ol', { class: 'findings', 'aria-label': `Findings in ${c.name}` });
    const summary = el('p', { class: 'summary', role: 'status' });
    const bad = el('p', { class: 'error', hidden: true });
    const where = el('span', { class: 'hint' });
    const earlier = el('button', { onclick: () => move(c, c.top - windowlines) }, 'Earlier lines');
    const later = el('button', { onclick: () => move(c, c.top + windowlines) }, 'Later lines');
    const fix = el('section', { class: 'fix', 'aria-label': 'Repairs', hidden: true });
    area.addEventListener('scroll', () => {
      gutter.scrollTop = notes.scrollTop = area.scrollTop;
    });
    area.addEventListener('input', () => {
      const was = editor.shown;
      const now = area.value.split('\n');
      c.lines.splice(c.top, was, ...now);
      editor.shown = now.length;
      c.version++;
      const first = !c.edited;
      c.edited = true;
      if (now.length !== was) marks(c);
      if (first) {
        editor.head.lastChild.textContent = ` ${origintext(c)}`;
        nav();
      }
      // The text is encoded and checked once the typing pauses.
      clearTimeout(c.timer);
      c.timer = setTimeout(() => check(c), 300);
    });
    const opened = compiled.get(`opened:${c.kind.ext}`);
    const head = heading('h2', c.name, origintext(c));
    $('view').replaceChildren(
      head,
      el('div', { class: 'actions' },
        el('button', { onclick: () => savecontrol(c) }, `Save ${c.name}`),
        runbutton('Fix', () => dryrun(c)),
        opened ? runbutton(`What changes against ${opened.name} (opened)`,
          () => whatchanges(opened, { control: c.kind.ctl })) : '',
        runbutton('Compile', compile)),
      fix, summary, bad, list,
      el('div', { class: 'actions paging' }, earlier, later, where),
      el('div', { class: 'editor' }, gutter, area, notes));
    editor = { c, area, gutter, notes, list, summary, bad, where, earlier, later, fix, head, shown: 0 };
    move(c, c.top);
  }

  // Shows the window of lines from line top + 1.
  function move(c, top) {
    c.top = Math.max(0, Math.min(top, c.lines.length - 1));
    const part = c.lines.slice(c.top, c.top + windowlines);
    editor.area.value = part.join('\n');
    editor.shown = part.length;
    editor.area.scrollTop = 0;
    marks(c);
  }

  // Puts the findings beside their lines and in the list. The characters with no byte in code
  // page 437 are the page's own findings, shown apart from vcheck's.
  function marks(c) {
    if (!editor || editor.c !== c) return;
    const { area, gutter, notes, list, summary, bad, where, earlier, later, shown } = editor;
    const own = c.bad.map((b) => ({ line: b.line, col: b.col, level: 'error', own: true,
      text: `${b.ch} (U+${b.ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) ` +
        'has no byte in code page 437: the file cannot be saved or compiled with it' }));
    const all = [...own, ...c.findings];
    const byline = new Map();
    for (const f of all) if (!byline.has(f.line)) byline.set(f.line, f);
    const width = String(c.lines.length).length;
    const nums = [], texts = [];
    for (let i = c.top + 1; i <= c.top + shown; i++) {
      const f = byline.get(i);
      const num = String(i).padStart(width);
      if (f) {
        const words = html(f.level + ': ' + f.text);
        nums.push(`<span class="${f.level}">${num}</span>`);
        texts.push(`<span class="${f.level}" title="${words}">${words}</span>`);
      } else {
        nums.push(num);
        texts.push('');
      }
    }
    gutter.innerHTML = nums.join('\n') + '\n\n';
    notes.innerHTML = texts.join('\n') + '\n\n';
    gutter.scrollTop = notes.scrollTop = area.scrollTop;
    const whole = shown >= c.lines.length;
    earlier.hidden = later.hidden = whole;
    earlier.disabled = c.top === 0;
    later.disabled = c.top + shown >= c.lines.length;
    where.textContent = whole ? '' : `Lines ${c.top + 1} to ${c.top + shown} of ${c.lines.length}`;
    const said = c.checked === c.version ? (c.summary ? `vcheck: ${c.summary}` : '') : 'vcheck: checking';
    if (summary.firstChild?.textContent !== said) {
      summary.replaceChildren(said, c.summary.startsWith('not checked') && c.checked === c.version
        ? el('button', { class: 'again', onclick: () => {
          c.checked = -1;
          nav();
          marks(c);
          check(c);
        } }, 'Check again') : '');
    }
    bad.hidden = !c.bad.length;
    bad.textContent = c.bad.length ? `${badtext(c)} (the first at line ${c.bad[0].line}): change ` +
      `${c.bad.length === 1 ? 'it' : 'them'} before saving or compiling` : '';
    const listed = all.slice(0, 1000);
    list.replaceChildren(...listed.map((f) => el('li', { class: f.level },
      el('button', { onclick: () => jump(c, f.line, f.col) },
        f.line ? `line ${f.line}${f.col ? `, column ${f.col}` : ''}` : c.name),
      ` ${f.level}: ${f.text}`)),
    all.length > listed.length ? el('li', {}, `and ${all.length - listed.length} more`) : '');
  }

  function html(s) {
    return s.replace(/[&<>"]/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[ch]);
  }

  // Puts the cursor at a line (and column) and scrolls it into view.
  function jump(c, line, col) {
    if (!line) return;
    if (!editor || editor.c !== c) show({ control: c.kind.ctl });
    if (line <= c.top || line > c.top + editor.shown) move(c, line - 1 - windowlines / 4);
    const area = editor.area;
    let at = 0;
    for (let i = c.top + 1; i < line && at >= 0; i++) at = area.value.indexOf('\n', at) + 1;
    if (at < 0) return;
    at += Math.max(0, col - 1);
    area.focus();
    area.setSelectionRange(at, at);
    const lh = parseFloat(getComputedStyle(area).lineHeight);
    area.scrollTop = Math.max(0, (line - c.top - 3) * lh);
  }

  // The bytes of c to save or compile, or an error naming what stops them.
  function bytesof(c) {
    encoded(c);
    if (editor && editor.c === c) marks(c);
    if (c.bad.length) {
      throw new Error(`${c.name}: ${badtext(c)} (the first at line ${c.bad[0].line}): change ` +
        `${c.bad.length === 1 ? 'it' : 'them'} first`);
    }
    return c.bytes;
  }

  function savecontrol(c) {
    untell(c.name);
    let b;
    try {
      b = bytesof(c);
    } catch (err) {
      tell(err.message, 'error', c.name);
      return false;
    }
    save(c.name, b);
    if (c.edited) {
      c.edited = false;
      c.origin = { how: 'saved', at: new Date() };
      if (editor && editor.c === c) editor.head.lastChild.textContent = ` ${origintext(c)}`;
      nav();
    }
    return true;
  }

  // ---- repairs: vcheck --fix, its --dry-run list first

  async function dryrun(c) {
    const token = viewtoken;
    await held(`Repairs of ${c.name}`, async () => {
      const b = bytesof(c);
      const version = c.version;
      const r = await runprogram('vcheck', ['--fix', '--dry-run', c.name], { [c.name]: b });
      if (token !== viewtoken || !editor || editor.c !== c) return;
      const text = utf8(r.out);
      const box = editor.fix;
      box.hidden = false;
      const canfix = text.includes(`${c.name}: not written (--dry-run)`);
      const leave = el('button', { onclick: () => { box.hidden = true; box.replaceChildren(); } },
        canfix ? 'Leave the file as it is' : 'Close');
      box.replaceChildren(
        el('h3', {}, `vcheck --fix --dry-run ${c.name}`),
        el('pre', { class: 'report' }, text + utf8(r.err)),
        el('p', { class: canfix ? 'note' : 'hint' }, canfix
          ? 'The repairs above lose nothing; the file in the page changes only when you apply them.'
          : text.includes(': not fixed:') ? 'vcheck --fix cannot repair this file: change it by hand.'
            : 'vcheck --fix finds nothing to repair.'),
        el('div', { class: 'actions' },
          canfix ? runbutton('Apply the repairs', () => applyfix(c, version)) : '', leave));
      box.querySelector('h3').scrollIntoView({ block: 'nearest' });
    });
  }

  async function applyfix(c, version) {
    const token = viewtoken;
    await held(`Repairing ${c.name}`, async () => {
      if (controls.get(c.kind.ctl) !== c || c.version !== version) {
        throw new Error(`${c.name} changed after the list of repairs was made: press Fix again`);
      }
      const r = await runprogram('vcheck', ['--fix', c.name], { [c.name]: bytesof(c) }, null, true);
      const text = utf8(r.out) + utf8(r.err);
      const fixed = r.after[c.name];
      const done = text.includes(`${c.name}: fixed: written back`) && fixed;
      if (done && controls.get(c.kind.ctl) === c && c.version === version) {
        settext(c, fixed);
        c.edited = true;
        c.origin = { how: 'fixed', at: new Date() };
        c.top = 0;
        check(c);
        nav();
      }
      if (token !== viewtoken || !editor || editor.c !== c) return;
      if (done) show({ control: c.kind.ctl });
      const box = editor.fix;
      box.hidden = false;
      box.replaceChildren(
        el('h3', {}, `vcheck --fix ${c.name}`),
        el('pre', { class: 'report' }, text),
        el('p', { class: done ? 'note' : 'error' }, done
          ? `${c.name} is repaired in the page, not yet saved: save it to keep the repairs.`
          : `vcheck --fix did not repair ${c.name}: the file in the page is as it was.`),
        el('div', { class: 'actions' },
          el('button', { onclick: () => { box.hidden = true; box.replaceChildren(); } }, 'Close')));
    });
  }

  // ---- what changes: vdump --diff from the shop's file, opened, to a control file or a compile

  function whatchanges(old, to) {
    const nw = to.control ? controls.get(to.control) : compiled.get(to.compiled);
    if (!nw) return;
    showing = { diff: true };
    viewtoken++;
    editor = null;
    const token = viewtoken;
    const newname = to.control ? nw.name : nw.kind.out;
    const what = to.control ? `${nw.name}${nw.edited ? ' as edited in the page' : ''}`
      : `${nw.name} as compiled at ${clock(nw.at)}`;
    const out = el('div', {}, el('p', { class: 'hint' }, 'vdump --diff is running.'));
    $('view').replaceChildren(
      el('h2', { tabindex: '-1' }, 'What changes'),
      el('p', {}, `From ${old.name} as opened (the shop's file as it is now) to ${what}:`),
      el('p', { class: 'hint' }, `vdump --diff shop/${old.kind.out} ${newname}`),
      out,
      el('div', { class: 'actions' }, el('button', { onclick: () => show(to) }, `Back to ${nw.name}`)));
    nav();
    $('view').querySelector('h2').focus();
    held('What changes', async () => {
      const files = { [`shop/${old.kind.out}`]: old.bytes,
        [newname]: to.control ? bytesof(nw) : nw.bytes };
      const r = await runprogram('vdump', ['--diff', `shop/${old.kind.out}`, newname], files,
        old.bytes.length + nw.bytes.length > 1 << 20 ? 'What changes' : null);
      if (token !== viewtoken) return;
      const err = utf8(r.err).trim();
      out.replaceChildren(
        el('pre', { class: 'report diff' }, consoletext(r.out)),
        r.status === 0 ? el('p', { class: 'note' }, 'No record changes.')
          : r.status === 1 ? '' : el('p', { class: 'error' }, err || `vdump --diff stopped (status ${r.status})`));
    }).then((ran) => {
      if (!ran) out.replaceChildren(el('p', { class: 'error' }, 'Another run is going: try again when it ends.'));
    });
  }

  // ---- compiling

  function compile() {
    const token = viewtoken;
    return held('Compiling', async () => {
      $('messages').replaceChildren();
      const files = {}, sources = [];
      for (const c of controls.values()) {
        files[c.name] = bytesof(c);
        sources.push({ kind: c.kind.ctl, name: c.name, version: c.version, edited: c.edited,
          checked: c.checked === c.version, counts: counts(c), findings: c.findings });
      }
      const total = Object.values(files).reduce((n, b) => n + b.length, 0);
      const r = await runprogram('vcompile', [], files, total > 1 << 20 ? 'Compiling' : null);
      const run = ++compiles, at = new Date();
      const text = consoletext(r.out);
      report = { run, at, text, status: r.status, names: [], sources };
      for (const [name, bytes] of Object.entries(r.made)) {
        const kind = kindbyext(name);
        if (!kind) continue;
        const key = `compiled:${kind.ext}`;
        compiled.set(key, { key, name, kind, bytes, how: 'compiled', at, run, sources });
        report.names.push(key);
      }
      report.names.sort((a, b) => kinds.indexOf(compiled.get(a).kind) - kinds.indexOf(compiled.get(b).kind));
      // The report is shown where the compile was started; an operator gone on to another file
      // stays there.
      if (token === viewtoken) show({ report: true });
      else {
        nav();
        tell('The compile has ended: its report is under Report.', 'note');
      }
    });
  }

  // What the compile did, in words: each file with its count, a file of 0 records, where the
  // run stopped (with a button to the line), and the errors vcheck still reports.
  function summary() {
    const items = [];
    const lines = report.text.split('\n');
    const done = new Map();
    for (const l of lines) {
      const m = /^\| (\d+) records successfully compiled in (\S+)$/.exec(l.trim());
      if (m) done.set(m[2].toUpperCase(), +m[1]);
    }
    const stopline = report.status !== 0 || !lines.some((l) => l.trim() === '| Done')
      ? lines.find((l) => /^error!/i.test(l.trim())) || '' : '';
    let stopkind = null;
    if (report.status !== 0 || stopline) {
      const named = /\b(CATALOG|PAYMETH|SHIPPERS)\.CTL\b/i.exec(stopline);
      const compiling = lines.filter((l) => /^\| Compiling /.test(l)).pop();
      stopkind = kindbyctl(named ? named[0] : compiling ? compiling.slice(12).trim() : '') || null;
    }
    for (const k of kinds) {
      const key = `compiled:${k.ext}`;
      const f = compiled.get(key);
      const src = report.sources.find((s) => s.kind === k.ctl);
      const name = src ? src.name : k.ctl;
      if (done.has(k.ctl)) {
        const n = done.get(k.ctl);
        items.push(el('li', { class: n ? 'note' : 'warning' }, n
          ? `${k.out}: ${plural(n, 'record')} from ${name}.`
          : `${k.out}: 0 records from ${name}: the file is empty, and the shop would have no ` +
            `${k.record}.`));
        continue;
      }
      if (stopkind === k) {
        const s = src && src.checked ? src.findings.find((x) => /vcompile stops the run here/.test(x.text)) : null;
        const got = f && f.run === report.run ? ` ${k.out} holds the ${plural(records(f), 'record')} ` +
          'compiled before the stop.' : '';
        const at = s ? ` at line ${s.line}` : '';
        items.push(el('li', { class: 'error' },
          `vcompile stopped in ${name}${at}: ${stopline.trim() || `exit status ${report.status}`}.` +
          (src ? '' : ` ${k.ctl} is not open in the page.`) + got,
          src ? el('button', { onclick: () => (s ? jump(controls.get(k.ctl), s.line, s.col)
            : show({ control: k.ctl })) }, s ? `Go to line ${s.line} of ${name}` : `Show ${name}`) : ''));
        continue;
      }
      items.push(el('li', { class: 'error' }, `${k.out}: not compiled: vcompile stopped before it.` +
        (f && f.run !== report.run ? ` The ${k.out} listed is from an earlier compile, at ${clock(f.at)}.` : '')));
    }
    const checks = [];
    for (const s of report.sources) {
      if (!s.checked || !s.counts.errors) continue;
      checks.push(el('li', { class: 'warning' },
        `vcheck reports ${plural(s.counts.errors, 'error')} in ${s.name}. `,
        el('button', { onclick: () => show({ control: s.kind }) }, `Show ${s.name}`)));
    }
    const zero = [...done.values()].filter((n) => n === 0).length;
    const stopped = report.status !== 0 || stopline;
    const head = stopped ? `vcompile stopped (exit status ${report.status}): not every file was compiled.`
      : zero ? `vcompile ran to its end, but ${plural(zero, 'file')} gave 0 records.`
        : checks.length ? 'All three files compiled, but vcheck still reports errors.'
          : 'All three files compiled.';
    return el('div', { class: 'outcome', role: 'status' },
      el('p', { class: stopped ? 'error' : zero || checks.length ? 'warning' : 'note' }, head),
      el('ul', {}, ...items, ...checks));
  }

  function viewreport() {
    $('view').replaceChildren(
      heading('h2', 'vcompile', `run at ${clock(report.at)}`),
      summary(),
      el('pre', { class: 'report' }, report.text));
    viewcompiled(report.names.map((n) => compiled.get(n)), true);
  }

  // Saves every compiled file and every edited control file, one after another at the pace a
  // browser accepts downloads.
  function saveall() {
    return held('Saving', async () => {
      const list = [];
      for (const c of controls.values()) if (c.edited) list.push(() => savecontrol(c));
      for (const f of compiled.values()) if (f.how === 'compiled') list.push(() => save(f.name, f.bytes));
      for (let i = 0; i < list.length; i++) {
        if (i) await new Promise((r) => setTimeout(r, 700));
        list[i]();
      }
    });
  }

  // ---- compiled files as tables, and their saves

  async function viewcompiled(files, append) {
    const token = viewtoken;
    if (!append) $('view').replaceChildren();
    for (const f of files) {
      const box = el('section', { class: 'compiled', 'aria-label': f.name, 'data-key': f.key });
      const n = records(f);
      const opened = f.how === 'compiled' && compiled.get(`opened:${f.kind.ext}`);
      const note = compiledstate(f).replace(/^(opened|compiled [\d:]+)(, )?/, '');
      box.append(
        heading(append ? 'h3' : 'h2', f.name, compiledorigin(f)),
        el('p', { class: n ? '' : 'warning' }, n ? `${plural(n, `${f.kind.record} record`)} of ${f.kind.size} bytes`
          : `0 ${f.kind.record} records: the file is empty`),
        el('div', { class: 'actions' },
          el('button', { onclick: () => save(f.name, f.bytes) },
            `Save ${f.name}${note ? ` (${note})` : ''}`),
          runbutton('Save CSV for scripts', () => saveas(f, '--csv', `${f.name}.csv`)),
          runbutton('Save CSV for a spreadsheet (decimal points)',
            () => saveas(f, '--csv=excel', `${f.name}.excel.csv`)),
          runbutton('Save CSV for a spreadsheet (decimal commas)',
            () => saveas(f, '--csv=semicolon', `${f.name}.semicolon.csv`)),
          runbutton('Save JSON', () => saveas(f, '--json', `${f.name}.json`)),
          runbutton(`Save ${f.kind.ctl} recovered`, () => saveas(f, '--ctl', f.kind.ctl)),
          opened ? runbutton(`What changes against ${opened.name} (opened)`,
            () => whatchanges(opened, { compiled: f.key })) : ''));
      $('view').append(box);
      if (!f.table) {
        const name = runname(f.name, f.kind.out);
        let r;
        try {
          r = await runprogram('vdump', ['--csv', name], { [name]: f.bytes },
            f.bytes.length > 1 << 20 ? `Reading ${f.name}` : null);
        } catch (err) {
          if (token === viewtoken) box.append(el('p', { class: 'error' }, `${f.name}: ${err.message}`));
          return;
        }
        f.table = { rows: csvrows(utf8(r.out)), err: utf8(r.err).trim(), by: -1, down: false };
      }
      if (token !== viewtoken) return; // the operator has gone on to another view
      if (f.table.err) box.append(el('p', { class: 'error' }, f.table.err));
      box.append(table(f));
    }
    if (!append) $('view').querySelector('h2').focus();
  }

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

  const pagerows = 200;

  function table(f) {
    const t = f.table;
    const [head, ...records] = t.rows.length ? t.rows : [[]];
    const rows = records.map((r, i) => [String(i + 1), ...r]);
    if (t.by >= 0) {
      rows.sort((a, b) => compare(a[t.by], b[t.by]) || compare(a[0], b[0]));
      if (t.down) rows.reverse();
    }
    const box = el('div', { class: 'table' });
    const columns = ['#', ...head];
    let shown = 0;
    const body = el('tbody');
    const more = el('button', { onclick: () => grow() }, '');
    function grow() {
      const next = rows.slice(shown, shown + pagerows);
      body.append(...next.map((r) => el('tr', {}, ...r.map((v, i) =>
        el('td', { class: i === 0 || typeof sortkey(v) === 'number' ? 'num' : '' }, v)))));
      shown += next.length;
      more.hidden = shown >= rows.length;
      more.textContent = `Show ${Math.min(pagerows, rows.length - shown)} more of ` +
        `${rows.length - shown} records`;
    }
    const heads = columns.map((name, i) => el('th', {
      'aria-sort': t.by === i ? (t.down ? 'descending' : 'ascending') : 'none', scope: 'col' },
    el('button', { onclick: () => {
      t.down = t.by === i ? !t.down : false;
      t.by = i;
      const again = table(f);
      box.replaceWith(again);
      again.querySelectorAll('th button')[i].focus();
    } }, name)));
    box.append(el('table', {}, el('thead', {}, el('tr', {}, ...heads)), body), more);
    grow();
    return box;
  }

  function saveas(f, option, name) {
    return held(`Writing ${name}`, async () => {
      const given = runname(f.name, f.kind.out);
      const r = await runprogram('vdump', [option, given], { [given]: f.bytes },
        f.bytes.length > 1 << 20 ? `Writing ${name}` : null);
      if (r.status !== 0) {
        throw new Error(utf8(r.err).trim() || `vdump ${option} stopped with status ${r.status}`);
      }
      save(name, r.out);
    });
  }

  // Hands the bytes to the browser as a download.
  function save(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- opening by drop or pick, cancelling, leaving

  $('pick').addEventListener('change', (e) => {
    open([...e.target.files]);
    e.target.value = '';
  });
  const drop = $('drop');
  for (const ev of ['dragenter', 'dragover']) {
    document.addEventListener(ev, (e) => {
      e.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', () => drop.classList.remove('over'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    open([...e.dataTransfer.files]);
  });
  $('cancel').addEventListener('click', cancel);
  window.addEventListener('beforeunload', (e) => {
    if (![...controls.values()].some((c) => c.edited)) return;
    e.preventDefault();
    e.returnValue = '';
  });
  window.addEventListener('error', (e) => tell(`Something went wrong in the page: ${e.message}`));
  window.addEventListener('unhandledrejection', (e) =>
    tell(`Something went wrong in the page: ${e.reason && e.reason.message || e.reason}`));
}
