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
    const { id, program, args, files } = e.data;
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
      for (const [name, buf] of Object.entries(files)) {
        FS.writeFile(name, new Uint8Array(buf), { canOwn: true });
        run.total += buf.byteLength;
      }
      const t0 = performance.now();
      const status = m.callMain(args);
      const ms = performance.now() - t0;
      const made = {};
      for (const name of FS.readdir('.')) {
        if (name === '.' || name === '..') continue;
        if (!(name in files)) made[name] = FS.readFile(name);
        FS.unlink(name);
      }
      FS.chdir('/');
      FS.rmdir(dir);
      const out = run.out.take(), err = run.err.take();
      self.postMessage({ id, status, out, err, made, ms },
        [out.buffer, err.buffer, ...Object.values(made).map((b) => b.buffer)]);
    } catch (err) {
      delete started[program]; // a program that stopped midway is not run again
      self.postMessage({ id, failed: `${program} stopped unexpectedly: ${err}` });
    }
    run = null;
  };
}

// ---------------------------------------------------------------------------------------------
// The page.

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

  let worker;
  const waiting = new Map();
  let ids = 0;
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
    tell(`This browser could not start the page's programs: ${err.message}`);
  }

  // Runs a program on files (name to bytes): its status, standard output and error, the files
  // it made, and the time it took.
  function runprogram(program, args, files, label) {
    const copies = {};
    for (const [name, b] of Object.entries(files)) copies[name] = b.slice().buffer;
    const id = ++ids;
    if (label) busy(label, 0);
    return new Promise((done, fail) => {
      waiting.set(id, { done, fail, progress: label && ((f) => busy(label, f)) });
      worker.postMessage({ id, program, args, files: copies }, Object.values(copies));
    }).then((r) => {
      if (label) busy(null);
      $('timing').textContent = `${program} ${args.join(' ')}: ${(r.ms / 1000).toFixed(3)} s`;
      return r;
    }, (err) => {
      if (label) busy(null);
      throw err;
    });
  }

  function busy(label, fraction) {
    $('busy').hidden = !label;
    if (!label) return;
    $('progress').value = fraction;
    $('busytext').textContent = `${label}: ${Math.round(fraction * 100)}%`;
  }

  function tell(text, how = 'error') {
    $('messages').append(el('p', { class: how }, text));
  }

  // ---- what is open

  const controls = new Map(); // kind's control-file name to { name, kind, bytes, dos, ... }
  const compiled = new Map(); // file name to { name, kind, bytes, table }
  let report = null; // of the last compile
  let showing = null;

  const kindbyctl = (name) => kinds.find((k) => k.ctl === name.toUpperCase());
  const extension = (name) => (name.includes('.') ? name.slice(name.lastIndexOf('.') + 1) : '');
  const kindbyext = (name) => kinds.find((k) => k.ext === extension(name).toLowerCase());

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
    if (kc) return addcontrol(name, kc, bytes);
    const ke = kindbyext(name);
    if (ke) {
      compiled.set(name, { name, kind: ke, bytes });
      return { compiled: name };
    }
    if (extension(name).toLowerCase() === 'csv') {
      const r = await runprogram('vdump', ['--ctl', name], { [name]: bytes });
      if (r.status !== 0) {
        tell(utf8(r.err).trim() || `${name}: vdump gave no control file (status ${r.status})`);
        return null;
      }
      const ctl = /^; (\S+\.CTL), recovered/.exec(utf8(r.out.slice(0, 120)));
      const k = ctl && kindbyctl(ctl[1]);
      if (!k) throw new Error('vdump gave a control file of no known kind');
      tell(`${k.ctl} recovered from ${name}: save it, or compile it with the other files.`, 'note');
      return addcontrol(k.ctl, k, r.out, name);
    }
    tell(`${name}: not a file of the shop: open CATALOG.CTL, PAYMETH.CTL or SHIPPERS.CTL, ` +
      'a compiled VARNOOK.CAT, .PAY or .SHP, or a CSV sheet');
    return null;
  }

  function addcontrol(name, kind, bytes, from) {
    const old = controls.get(kind.ctl);
    if (old && old.name !== name) tell(`${name} takes the place of ${old.name}`, 'note');
    const { text, dos } = decode(bytes);
    const c = { name, kind, bytes, dos, lines: text.split('\n'), top: 0, from,
      findings: [], summary: '', bad: [] };
    controls.set(kind.ctl, c);
    check(c);
    return { control: kind.ctl };
  }

  // ---- the list of open files

  function nav() {
    const items = [];
    for (const c of controls.values()) {
      const errors = c.findings.filter((f) => f.level === 'error').length + c.bad.length;
      const warnings = c.findings.filter((f) => f.level === 'warning').length;
      items.push(el('button', { onclick: () => show({ control: c.kind.ctl }), 'data-file': c.name },
        c.name, el('span', { class: 'count' },
          errors ? ` ${errors} errors` : '', warnings ? ` ${warnings} warnings` : '')));
    }
    for (const f of compiled.values()) {
      items.push(el('button', { onclick: () => show({ compiled: f.name }), 'data-file': f.name },
        f.name));
    }
    if (report) items.push(el('button', { onclick: () => show({ report: true }) }, 'Report'));
    if (controls.size) items.push(el('button', { class: 'go', onclick: compile }, 'Compile'));
    // The same files as before keep their buttons, and only their counts change: a button that
    // the operator is about to press, or has the focus on, stays where it is.
    const old = [...$('files').children];
    const key = (b) => b.dataset.file || b.textContent;
    if (old.length === items.length && old.every((b, i) => key(b) === key(items[i]))) {
      old.forEach((b, i) => {
        const count = b.querySelector('.count');
        if (count) count.replaceWith(items[i].querySelector('.count'));
      });
    } else {
      $('files').replaceChildren(...items);
    }
  }

  function show(what) {
    showing = what;
    if (what.control) viewcontrol(controls.get(what.control));
    else if (what.compiled) viewcompiled([compiled.get(what.compiled)]);
    else if (what.report) viewreport();
    const h = $('view').querySelector('h2');
    if (h) h.focus();
  }

  // ---- checking and editing a control file

  const checks = new Map(); // control to { running, again }

  async function check(c) {
    const state = checks.get(c) || {};
    checks.set(c, state);
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    do {
      state.again = false;
      const { bytes, bad } = c.edited ? encode(c.lines.join('\n'), c.dos) : { bytes: c.bytes, bad: [] };
      c.bad = bad;
      if (c.edited) c.bytes = bytes;
      try {
        const r = await runprogram('vcheck', [c.name], { [c.name]: bytes },
          bytes.length > 1 << 20 ? `Checking ${c.name}` : null);
        readfindings(c, utf8(r.out));
      } catch (err) {
        tell(`${c.name}: ${err.message}`);
      }
    } while (state.again);
    state.running = false;
    nav();
    if (showing && showing.control === c.kind.ctl) marks(c);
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
    const where = el('span', { class: 'hint' });
    const earlier = el('button', { onclick: () => move(c, c.top - windowlines) }, 'Earlier lines');
    const later = el('button', { onclick: () => move(c, c.top + windowlines) }, 'Later lines');
    area.addEventListener('scroll', () => {
      gutter.scrollTop = notes.scrollTop = area.scrollTop;
    });
    area.addEventListener('input', () => {
      const was = editor.shown;
      const now = area.value.split('\n');
      c.lines.splice(c.top, was, ...now);
      editor.shown = now.length;
      c.edited = true;
      if (now.length !== was) marks(c);
      clearTimeout(c.timer);
      c.timer = setTimeout(() => check(c), 150);
    });
    $('view').replaceChildren(
      el('h2', { tabindex: '-1' }, c.name),
      c.from ? el('p', {}, `Recovered by vdump from ${c.from}.`) : '',
      el('div', { class: 'actions' },
        el('button', { onclick: () => savecontrol(c) }, `Save ${c.name}`),
        el('button', { onclick: compile }, 'Compile')),
      summary, list,
      el('div', { class: 'actions paging' }, earlier, later, where),
      el('div', { class: 'editor' }, gutter, area, notes));
    editor = { c, area, gutter, notes, list, summary, where, earlier, later, shown: 0 };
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

  // Puts the findings beside their lines and in the list.
  function marks(c) {
    if (!editor || editor.c !== c) return;
    const { area, gutter, notes, list, summary, where, earlier, later, shown } = editor;
    const all = [...c.bad.map((b) => ({ line: b.line, col: b.col, level: 'error',
      text: `${b.ch} (U+${b.ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) ` +
        'has no byte in code page 437: the file cannot be saved or compiled with it' })),
    ...c.findings];
    const byline = new Map();
    for (const f of all) if (!byline.has(f.line)) byline.set(f.line, f);
    const width = String(c.lines.length).length;
    const nums = [], texts = [];
    for (let i = c.top + 1; i <= c.top + shown; i++) {
      const f = byline.get(i);
      const num = String(i).padStart(width);
      if (f) {
        nums.push(`<span class="${f.level}">${num}</span>`);
        texts.push(`<span class="${f.level}">${html(f.level + ': ' + f.text)}</span>`);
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
    summary.textContent = c.summary ? `vcheck: ${c.summary}` : '';
    const listed = all.slice(0, 1000);
    list.replaceChildren(...listed.map((f) => el('li', { class: f.level },
      el('button', { onclick: () => jump(c, f.line, f.col) },
        f.line ? `line ${f.line}${f.col ? `, column ${f.col}` : ''}` : c.name),
      ` ${f.level}: ${f.text}`)),
    all.length > listed.length ? el('li', {}, `and ${all.length - listed.length} more`) : '');
  }

  function html(s) {
    return s.replace(/[&<>]/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[ch]);
  }

  // Puts the cursor at a line (and column) and scrolls it into view.
  function jump(c, line, col) {
    if (!line) return;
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

  function bytesof(c) {
    if (c.edited) {
      const e = encode(c.lines.join('\n'), c.dos);
      c.bad = e.bad;
      c.bytes = e.bytes;
    }
    if (c.bad.length) {
      marks(c);
      throw new Error(`${c.name}: ${c.bad.length} characters have no byte in code page 437 ` +
        `(the first at line ${c.bad[0].line}): change them first`);
    }
    return c.bytes;
  }

  function savecontrol(c) {
    try {
      save(c.name, bytesof(c));
    } catch (err) {
      tell(err.message);
    }
  }

  // ---- compiling

  async function compile() {
    $('messages').replaceChildren();
    const files = {};
    try {
      for (const c of controls.values()) files[c.name] = bytesof(c);
    } catch (err) {
      tell(err.message);
      return;
    }
    const total = Object.values(files).reduce((n, b) => n + b.length, 0);
    try {
      const r = await runprogram('vcompile', [], files, total > 1 << 20 ? 'Compiling' : null);
      report = { text: consoletext(r.out), status: r.status, names: [] };
      for (const [name, bytes] of Object.entries(r.made)) {
        const kind = kindbyext(name);
        if (!kind) continue;
        compiled.set(name, { name, kind, bytes });
        report.names.push(name);
      }
      report.names.sort((a, b) => kinds.indexOf(kindbyext(a)) - kinds.indexOf(kindbyext(b)));
    } catch (err) {
      tell(err.message);
      return;
    }
    nav();
    show({ report: true });
  }

  function viewreport() {
    const ok = report.status === 0;
    $('view').replaceChildren(
      el('h2', { tabindex: '-1' }, 'vcompile'),
      el('pre', { class: 'report' }, report.text),
      el('p', { class: ok ? 'note' : 'error' },
        ok ? 'All three files compiled.' : `vcompile stopped: exit status ${report.status}.`));
    viewcompiled(report.names.map((n) => compiled.get(n)), true);
  }

  // ---- compiled files as tables, and their saves

  async function viewcompiled(files, append) {
    if (!append) $('view').replaceChildren();
    for (const f of files) {
      const box = el('section', { class: 'compiled', 'aria-label': f.name });
      const n = Math.floor(f.bytes.length / f.kind.size);
      box.append(
        el(append ? 'h3' : 'h2', { tabindex: '-1' }, f.name),
        el('p', {}, `${n} ${f.kind.record} records of ${f.kind.size} bytes`),
        el('div', { class: 'actions' },
          el('button', { onclick: () => save(f.name, f.bytes) }, `Save ${f.name}`),
          el('button', { onclick: () => saveas(f, '--csv', `${f.name}.csv`) }, 'Save CSV'),
          el('button', { onclick: () => saveas(f, '--json', `${f.name}.json`) }, 'Save JSON'),
          el('button', { onclick: () => saveas(f, '--ctl', f.kind.ctl) },
            `Save ${f.kind.ctl} recovered`)));
      $('view').append(box);
      if (!f.table) {
        const r = await runprogram('vdump', ['--csv', f.name], { [f.name]: f.bytes },
          f.bytes.length > 1 << 20 ? `Reading ${f.name}` : null);
        f.table = { rows: csvrows(utf8(r.out)), err: utf8(r.err).trim(), by: -1, down: false };
      }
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

  async function saveas(f, option, name) {
    try {
      const r = await runprogram('vdump', [option, f.name], { [f.name]: f.bytes },
        f.bytes.length > 1 << 20 ? `Writing ${name}` : null);
      if (r.status !== 0) {
        tell(utf8(r.err).trim() || `vdump ${option} stopped with status ${r.status}`);
        return;
      }
      save(name, r.out);
    } catch (err) {
      tell(err.message);
    }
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

  // ---- opening by drop or pick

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
  window.addEventListener('error', (e) => tell(`Something went wrong in the page: ${e.message}`));
  window.addEventListener('unhandledrejection', (e) =>
    tell(`Something went wrong in the page: ${e.reason && e.reason.message || e.reason}`));
}
