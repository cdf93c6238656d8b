// The page varnook.html: opens the operator's files, has vcheck, vcompile and vdump (the programs
// themselves, built to WebAssembly) work on them in a worker (worker.js), and shows and saves what
// they give; nothing leaves the machine. Bundled with its editor, CodeMirror, by esbuild.
import { EditorState, MapMode, Text } from '@codemirror/state';
import { EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  highlightSpecialChars, drawSelection } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { search, searchKeymap, openSearchPanel, gotoLine } from '@codemirror/search';
import { lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { decode, hasbyte, linesof } from './cp437.js';
import { clock, el, heading, plural } from './dom.js';
import { byteat, counts, place, readfindings } from './findings.js';
import { extension, kindbyctl, kindbyext, kinds, runname } from './kinds.js';
import { release } from './release.js';
import { first, vtable } from './vtable.js';

page();

// ---------------------------------------------------------------------------------------------
// The page. Every file it holds says where it comes from: opened from disk, recovered from a
// sheet, edited or repaired in the page, or compiled (when, and from which control files). One
// run that changes what is held goes at a time, and a run's result lands only in the file and
// the view it was started for.

function page() {
  const $ = (id) => document.getElementById(id);
  // A report of a program, shown as the console shows it: code page 437.
  const consoletext = (bytes) => decode(bytes).text;
  const utf8 = (bytes) => new TextDecoder().decode(bytes);

  // ---- the worker and the runs

  let worker = null;
  const waiting = new Map();
  let ids = 0;

  function startworker() {
    try {
      const source = $('programs').textContent + '\n' + $('worker').textContent;
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      worker.onmessage = (e) => {
        if (e.data.keptblob) return keptblob(e.data.keptblob, e.data.blob);
        const w = waiting.get(e.data.id);
        if (!w) return;
        if ('progress' in e.data) return w.progress && w.progress(e.data.progress);
        if ('part' in e.data) return w.part(e.data.part, e.data.ends);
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

  // Asks the worker: msg with an id added; the answer, or the error that ended it.
  function request(msg, transfer = [], progressed = null, part = null) {
    if (!worker) return Promise.reject(new Error("the page's programs are not running"));
    const id = ++ids;
    return new Promise((done, fail) => {
      waiting.set(id, { done, fail, progress: progressed, part });
      worker.postMessage({ id, ...msg }, transfer);
    });
  }

  // Runs a program on files (name to bytes, or a Blob: the page keeps no bytes it gives), with
  // the options of the worker's (worker.js): its status, standard output and error, and the
  // files it made. Its time goes to the browser's performance timeline, for the tests; the page
  // shows none. A run that fails leaves the worker not holding the control files it updated.
  function runprogram(program, args, files, label, extra = {}) {
    const moved = Object.values(files).filter((b) => b instanceof Uint8Array).map((b) => b.buffer);
    const t0 = performance.now();
    if (label) progress(label, 0);
    return request({ program, args, files, ...extra }, moved,
      label && ((f) => progress(label, f))).finally(() => {
      if (label) progress(null);
    }).then((r) => {
      performance.measure(`${program} ${args.join(' ')}`, { start: t0, detail: { worker: r.ms } });
      return r;
    }, (err) => {
      unhold(extra.update);
      throw err;
    });
  }

  // The control files of updates sent with a request that failed: the worker may not hold them.
  function unhold(list = []) {
    for (const u of list) for (const c of controls.values()) if (c.key === u.key) c.held = false;
  }

  // Ends every run at once: the worker is stopped and a new one started for what comes next.
  // The tables it held go with it, to be read again when next shown.
  function cancel() {
    if (worker) worker.terminate();
    const all = [...waiting.values()];
    waiting.clear();
    for (const f of compiled.values()) f.table = null;
    for (const c of controls.values()) c.held = false;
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
  function endhold() {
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
      endhold();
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

  // Control files by kind: { name, kind, key, blob, ends, state, version, edited, origin, ... }:
  // the worker holds the bytes (under key), the page the text, once shown (state), and the bytes
  // as opened (blob), should the worker be started again.
  const controls = new Map();
  // Compiled files by where they come from and kind ("opened:cat", "compiled:cat"):
  // { key, name, kind, blob, how, at, run, sources, table }. A file opened never takes the
  // place of one compiled, nor the other way round.
  const compiled = new Map();
  let report = null; // of the last compile
  let compiles = 0;
  let showing = null;
  let viewtoken = 0; // a view's number: what an earlier view started does not land in a later one

  const records = (f) => Math.floor(f.blob.size / f.kind.size);

  // Opens the files given (File objects, which the worker reads).
  async function open(files) {
    $('messages').replaceChildren();
    let first = null;
    for (const f of files) {
      try {
        const shown = await openone(f.name, f);
        first = first || shown;
      } catch (err) {
        tell(`${f.name}: ${err.message}`);
      }
    }
    nav();
    if (first) show(first);
  }

  // Opens one file by its kind: returns what to show, or nothing.
  async function openone(name, file) {
    const kc = kindbyctl(name);
    if (kc) return addcontrol(name, kc, file, { how: 'opened' });
    const ke = kindbyext(name);
    if (ke) {
      const key = `opened:${ke.ext}`;
      // The file as it is now: a copy, which a later change of the file on disk leaves alone.
      const { blob } = await request({ snapshot: file });
      const old = compiled.get(key);
      if (old) tell(`${name} takes the place of the ${old.name} opened before.`, 'note');
      forget(old);
      compiled.set(key, { key, name, kind: ke, blob, how: 'opened', at: new Date() });
      return { compiled: key };
    }
    if (extension(name).toLowerCase() === 'csv') {
      const sheet = runname(name, 'sheet.csv');
      const r = await runprogram('vdump', ['--ctl', sheet], { [sheet]: file });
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
  async function addcontrol(name, kind, source, origin) {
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
    // One run checks the file and has the worker keep its bytes; its text comes when it is shown.
    const key = `ctl${++keys}`;
    const size = source.size ?? source.length;
    const r = await runprogram('vcheck', [name], { [name]: source },
      size > 1 << 20 ? `Checking ${name}` : null, { keep: { [name]: key } });
    if (controls.get(kind.ctl) !== old) { // another took its place meanwhile
      request({ unkeep: key }).catch(() => {});
      return null;
    }
    if (old) {
      untell(old.name);
      request({ unkeep: old.key }).catch(() => {});
    }
    const c = { name, kind, key, origin: { ...origin, at: new Date() }, version: 0,
      edited: false, findings: [], summary: '', checked: -1, ends: 'lf' };
    settext(c, null, size);
    readfindings(c, utf8(r.out));
    c.checked = c.version;
    controls.set(kind.ctl, c);
    return { control: kind.ctl };
  }

  let keys = 0;

  // Gives c the bytes of blob (null: a copy the worker makes of those it holds, to come), which
  // the worker holds: its editor's state is made, from the text the worker decodes, when the
  // file is next shown.
  function settext(c, blob, size = blob.size) {
    c.blob = blob; // the bytes of version blobversion
    c.size = size;
    c.state = null;
    c.base = null;
    c.basebad = [];
    c.badpos = [];
    c.bad = [];
    c.pending = null;
    c.blobversion = ++c.version;
    c.held = true; // the worker holds the bytes of version sent
    c.sent = c.version;
    c.clean = null; // the text as opened or last saved, once the editor has it
    c.cleanblob = null; // and its bytes, once a Blob
  }

  // Whether the text of c differs from its text as opened or last saved: a comparison only where
  // the lengths agree, which skips the parts an edit left shared between the two (cheap however
  // large the file).
  function differs(c) {
    const doc = c.state && c.state.doc;
    return !(c.clean && doc && doc.length === c.clean.length && doc.eq(c.clean));
  }

  // Marks c edited or not as its text stands, on its button and heading.
  function markedited(c) {
    const edited = differs(c);
    // The worker is then given the bytes as a Blob, which it need not copy.
    if (!edited && c.cleanblob) (c.blob = c.cleanblob), (c.blobversion = c.version);
    if (edited === c.edited) return;
    c.edited = edited;
    if (editor && editor.c === c) editor.head.lastChild.textContent = ` ${origintext(c)}`;
    nav();
  }

  // What the worker is to apply so that the bytes it keeps of c are those of its text as it
  // stands, or null when they are: the edits since it last had them, where it holds the bytes
  // they apply to; else the bytes of c as opened, or its text whole. Made only as it is sent.
  function update(c) {
    if (c.held && c.sent === c.version) return null;
    let u;
    if (c.blobversion === c.version && c.blob) u = { key: c.key, blob: c.blob };
    else if (c.held && c.pending && c.base) {
      const { base, basebad } = c;
      const splices = [];
      c.pending.iterChanges((fromA, toA, fromB, toB, inserted) => splices.push({
        from: byteat(base, basebad, fromA, c.ends), to: byteat(base, basebad, toA, c.ends),
        text: inserted.toString() }));
      u = { key: c.key, ends: c.ends, splices };
    } else if (c.state) u = { key: c.key, ends: c.ends, text: c.state.doc.toString() };
    else throw new Error(`${c.name}: the page lost the file before it had a copy: open it again`);
    c.base = c.state ? c.state.doc : null;
    c.basebad = c.badpos;
    c.pending = null;
    c.held = true;
    c.sent = c.version;
    return u;
  }
  const updates = (...cs) => cs.map(update).filter(Boolean);

  // The copy of the bytes kept under key, as they were opened.
  function keptblob(key, blob) {
    for (const c of controls.values()) {
      if (c.key !== key) continue;
      if (!c.blob) c.blob = blob;
      if (!['saved', 'fixed'].includes(c.origin.how)) c.cleanblob = blob; // still the text as opened
    }
  }

  // The text of c from the bytes the worker holds, as a Text of the editor's, each part decoded
  // as it comes, in a task of its own: the page is not held for as long as one large text would
  // take to arrive and be split, and no string of it is made twice; equal lines are held as one
  // string. Null when c changed meanwhile.
  function loadtext(c) {
    if (!c.loading) {
      let doc = null;
      const same = new Map();
      const part = (bytes, ends) => {
        const t = Text.of(linesof(bytes, ends, same));
        release(bytes);
        doc = doc ? doc.append(t) : t;
      };
      const version = c.version;
      c.loading = request({ text: c.key, update: updates(c) }, [], null, part).then((r) => {
        c.loading = null;
        if (c.version !== version || c.state) return null;
        c.ends = r.ends;
        return doc || Text.empty;
      }, (err) => {
        c.loading = null;
        c.held = false;
        throw err;
      });
    }
    return c.loading;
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

  // The view is aria-busy until all of it is there (a compiled file's table comes from the worker).
  function filling() {
    viewtoken++;
    $('view').setAttribute('aria-busy', 'true');
    return viewtoken;
  }
  function ready(token) {
    if (token === viewtoken) $('view').setAttribute('aria-busy', 'false');
  }

  function show(what) {
    showing = what;
    const token = filling();
    leave();
    if (what.control) viewcontrol(controls.get(what.control), token);
    else if (what.compiled) viewcompiled([compiled.get(what.compiled)]);
    else if (what.report) viewreport();
    nav();
    const h = $('view').querySelector('h2');
    if (h) h.focus();
  }

  // ---- checking and editing a control file

  async function check(c) {
    if (c.checking) {
      c.again = true;
      return;
    }
    c.checking = true;
    do {
      c.again = false;
      // The bytes of the text as it stands, which the worker encodes from the edits since it last
      // did.
      const version = c.version;
      const big = c.size > 1 << 20 ? `Checking ${c.name}` : null;
      try {
        const r = await runprogram('vcheck', [c.name], {}, big,
          { update: updates(c), kept: { [c.name]: c.key } });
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

  // The editor, CodeMirror, holds the whole file however large, with vcheck's findings as its
  // diagnostics (marks in the gutter, the whole message on hover and in the list below), search
  // and go-to-line. Each control file keeps its editor state while another file is shown.
  let editor = null; // the parts of the control file view on show

  function editorstate(c, text) {
    return EditorState.create({ doc: text, extensions: [
      lineNumbers(), highlightActiveLineGutter(), highlightSpecialChars(), history(),
      drawSelection(), highlightActiveLine(), search({ top: true }), lintGutter(),
      EditorView.lineWrapping,
      keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap]),
      EditorView.contentAttributes.of({ 'aria-label': `${c.name}, editable`, spellcheck: 'false' }),
      EditorView.updateListener.of((u) => {
        c.state = u.state;
        if (u.docChanged) changed(c, u.changes);
      }),
    ] });
  }

  // An edit: the file is marked edited at once, its characters with no byte in code page 437
  // followed, and it is encoded and checked once the typing pauses, by the worker, which is
  // sent only the edits since it last encoded the file.
  function changed(c, changes) {
    c.version++;
    c.pending = c.pending ? c.pending.compose(changes) : changes;
    const bad = [];
    for (const b of c.badpos) {
      const at = changes.mapPos(b.at, 1, MapMode.TrackAfter);
      if (at !== null) bad.push({ at, n: b.n });
    }
    changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
      let at = fromB;
      for (const ch of inserted.toString()) {
        if (!hasbyte(ch)) bad.push({ at, n: ch.length });
        at += ch.length;
      }
    });
    bad.sort((x, y) => x.at - y.at);
    c.badpos = bad;
    const doc = c.state.doc;
    c.bad = bad.map((b) => {
      const line = doc.lineAt(b.at);
      return { line: line.number, col: b.at - line.from + 1, ch: doc.sliceString(b.at, b.at + b.n) };
    });
    if (editor && editor.c === c) marks(c);
    markedited(c);
    clearTimeout(c.timer);
    c.timer = setTimeout(() => check(c), 300);
  }

  // Ends the editor on show, its state kept with its file.
  function leave() {
    if (editor && editor.view) editor.view.destroy();
    editor = null;
  }

  // The view of a control file; its editor once its text is there (ready then).
  function viewcontrol(c, token) {
    const list = el('ol', { class: 'findings', 'aria-label': `Findings in ${c.name}` });
    const summary = el('p', { class: 'summary', role: 'status' });
    const bad = el('p', { class: 'error', hidden: true });
    const fix = el('section', { class: 'fix', 'aria-label': 'Repairs', hidden: true });
    const box = el('div', { class: 'editor' });
    const opened = compiled.get(`opened:${c.kind.ext}`);
    const head = heading('h2', c.name, origintext(c));
    const inview = (f) => () => editor && editor.view && f(editor.view);
    $('view').replaceChildren(
      head,
      el('div', { class: 'actions' },
        el('button', { onclick: () => savecontrol(c) }, `Save ${c.name}`),
        runbutton('Fix', () => dryrun(c)),
        opened ? runbutton(`What changes against ${opened.name} (opened)`,
          () => whatchanges(opened, { control: c.kind.ctl })) : '',
        runbutton('Compile', compile),
        el('button', { onclick: inview(openSearchPanel) }, 'Search'),
        el('button', { onclick: inview(gotoLine) }, 'Go to line')),
      fix, summary, bad, list, box);
    editor = { c, view: null, list, summary, bad, fix, head, box, marked: null, jumpto: null };
    marks(c);
    if (c.state) return mount(c, token);
    box.append(el('p', { class: 'hint' }, `Reading the text of ${c.name}.`));
    loadtext(c).then((doc) => {
      if (doc && !c.state) {
        c.state = editorstate(c, doc);
        c.base = c.state.doc; // the text of the bytes the worker holds, when it holds them
        c.basebad = [];
        if (!c.edited) c.clean = c.state.doc;
      }
      if (c.state && editor && editor.c === c && !editor.view && token === viewtoken) mount(c, token);
    }, (err) => {
      if (editor && editor.c === c && token === viewtoken) {
        box.replaceChildren(el('p', { class: 'error' }, `${c.name}: ${err.message}`));
        ready(token);
      }
    });
  }

  // The editor of the control file on view, once its state is there.
  function mount(c, token) {
    editor.box.replaceChildren();
    editor.view = new EditorView({ state: c.state, parent: editor.box });
    marks(c);
    ready(token);
    if (editor.jumpto) jump(c, editor.jumpto.line, editor.jumpto.col);
  }

  // Puts the findings on the editor's lines and in the list. The characters with no byte in code
  // page 437 are the page's own findings, shown apart from vcheck's.
  function marks(c) {
    if (!editor || editor.c !== c) return;
    const { view, list, summary, bad } = editor;
    const own = c.bad.map((b) => ({ line: b.line, col: b.col, level: 'error', own: true,
      text: `${b.ch} (U+${b.ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) ` +
        'has no byte in code page 437: the file cannot be saved or compiled with it' }));
    const all = [...own, ...c.findings];
    // The findings of the text as it was checked; those of an older text wait for the next check.
    if (view && c.checked === c.version && editor.marked !== c.version) {
      editor.marked = c.version;
      const doc = view.state.doc;
      view.dispatch(setDiagnostics(view.state, all.map((f) => ({ ...place(c, doc, f),
        severity: f.level, source: f.own ? 'page' : 'vcheck', message: f.text }))));
    }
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

  // Puts the cursor at a line (and column) and scrolls it into view, once the editor is there.
  function jump(c, line, col) {
    if (!line) return;
    if (!editor || editor.c !== c) show({ control: c.kind.ctl });
    const view = editor.view;
    if (!view) {
      editor.jumpto = { line, col };
      return;
    }
    editor.jumpto = null;
    const { from } = place(c, view.state.doc, { line, col });
    view.dispatch({ selection: { anchor: from }, effects: EditorView.scrollIntoView(from, { y: 'center' }) });
    view.focus();
  }

  // Throws an error naming what stops c from being saved or compiled, if anything does.
  function usable(c) {
    if (c.bad.length) {
      throw new Error(`${c.name}: ${badtext(c)} (the first at line ${c.bad[0].line}): change ` +
        `${c.bad.length === 1 ? 'it' : 'them'} first`);
    }
  }

  // The bytes of c as its text stands, as a Blob: those opened, or those the worker holds.
  async function blobof(c) {
    if (c.blobversion === c.version && c.blob) return c.blob;
    const version = c.version;
    const r = await request({ blob: c.key, update: updates(c) }).catch((err) => {
      c.held = false;
      throw err;
    });
    if (c.version === version) {
      c.blob = r.blob;
      c.blobversion = version;
    }
    return r.blob;
  }

  async function savecontrol(c) {
    untell(c.name);
    let b;
    // The text saved: that of the bytes asked for, whatever is typed while they come.
    const text = c.state && c.state.doc;
    try {
      usable(c);
      b = await blobof(c);
    } catch (err) {
      tell(err.message, 'error', c.name);
      return false;
    }
    save(c.name, b);
    if (c.edited) {
      c.origin = { how: 'saved', at: new Date() };
      c.clean = text;
      c.cleanblob = b;
      if (c.state) markedited(c);
      else {
        c.edited = false;
        nav();
      }
      if (editor && editor.c === c) editor.head.lastChild.textContent = ` ${origintext(c)}`;
    }
    return true;
  }

  // ---- repairs: vcheck --fix, its --dry-run list first

  async function dryrun(c) {
    const token = viewtoken;
    await held(`Repairs of ${c.name}`, async () => {
      usable(c);
      const version = c.version;
      const r = await runprogram('vcheck', ['--fix', '--dry-run', c.name], {}, null,
        { update: updates(c), kept: { [c.name]: c.key } });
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
      usable(c);
      // The worker keeps the file as the repair leaves it under a key of its own, which becomes
      // the file's once the repair is done.
      const fixkey = `ctl${++keys}`;
      const r = await runprogram('vcheck', ['--fix', c.name], {}, null,
        { update: updates(c), kept: { [c.name]: c.key }, keepback: { [c.name]: fixkey } });
      const text = utf8(r.out) + utf8(r.err);
      const fixed = r.after[c.name];
      const done = text.includes(`${c.name}: fixed: written back`) && fixed;
      if (done && controls.get(c.kind.ctl) === c && c.version === version) {
        request({ unkeep: c.key }).catch(() => {});
        c.key = fixkey;
        settext(c, fixed);
        c.edited = true;
        c.origin = { how: 'fixed', at: new Date() };
        check(c);
        nav();
      } else request({ unkeep: fixkey }).catch(() => {});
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
    const token = filling();
    leave();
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
      if (to.control) usable(nw);
      const files = { [`shop/${old.kind.out}`]: old.blob };
      if (!to.control) files[newname] = nw.blob;
      const r = await runprogram('vdump', ['--diff', `shop/${old.kind.out}`, newname], files,
        old.blob.size + (to.control ? nw.size : nw.blob.size) > 1 << 20 ? 'What changes' : null,
        to.control ? { update: updates(nw), kept: { [newname]: nw.key } } : {});
      if (token !== viewtoken) return;
      const err = utf8(r.err).trim();
      out.replaceChildren(
        el('pre', { class: 'report diff' }, consoletext(r.out)),
        r.status === 0 ? el('p', { class: 'note' }, 'No record changes.')
          : r.status === 1 ? '' : el('p', { class: 'error' }, err || `vdump --diff stopped (status ${r.status})`));
    }).then((ran) => {
      if (!ran) out.replaceChildren(el('p', { class: 'error' }, 'Another run is going: try again when it ends.'));
      ready(token);
    });
  }

  // ---- compiling

  function compile() {
    const token = viewtoken;
    return held('Compiling', async () => {
      $('messages').replaceChildren();
      const kept = {}, sources = [], cs = [...controls.values()];
      cs.forEach(usable);
      for (const c of cs) {
        kept[c.name] = c.key;
        sources.push({ kind: c.kind.ctl, name: c.name, version: c.version, edited: c.edited,
          checked: c.checked === c.version, counts: counts(c), findings: c.findings });
      }
      const total = cs.reduce((n, c) => n + c.size, 0);
      const r = await runprogram('vcompile', [], {}, total > 1 << 20 ? 'Compiling' : null,
        { update: updates(...cs), kept, blobs: true,
          tables: Object.fromEntries(kinds.map((k) => [k.out, { size: k.size, first }])) });
      const run = ++compiles, at = new Date();
      const text = consoletext(r.out);
      report = { run, at, text, status: r.status, names: [], sources };
      for (const [name, blob] of Object.entries(r.made)) {
        const kind = kindbyext(name);
        if (!kind) continue;
        const key = `compiled:${kind.ext}`;
        forget(compiled.get(key));
        const t = r.tables && r.tables[name];
        const table = t && { id: t.id, head: t.head, count: t.count, err: t.err, by: -1, down: false,
          first: t.first };
        compiled.set(key, { key, name, kind, blob, how: 'compiled', at, run, sources, table });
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
  // browser accepts downloads, and says which, with what marks them.
  function saveall() {
    return held('Saving', async () => {
      const list = [];
      for (const c of controls.values()) if (c.edited) list.push([c.name, () => savecontrol(c)]);
      for (const f of compiled.values()) {
        if (f.how !== 'compiled') continue;
        const note = compiledstate(f).replace(/^compiled [\d:]+(, )?/, '');
        list.push([`${f.name}${note ? ` (${note})` : ''}`, () => (save(f.name, f.blob), true)]);
      }
      const saved = [];
      for (let i = 0; i < list.length; i++) {
        if (i) await new Promise((r) => setTimeout(r, 700));
        if (await list[i][1]()) saved.push(list[i][0]);
      }
      tell(`Saved to the browser's downloads: ${saved.join(', ') || 'nothing'}.`, 'note');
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
          el('button', { onclick: () => save(f.name, f.blob) },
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
          r = await request({ table: { blob: f.blob, name, size: f.kind.size } });
        } catch (err) {
          if (token === viewtoken) box.append(el('p', { class: 'error' }, `${f.name}: ${err.message}`));
          ready(token);
          return;
        }
        if (!compiledfile(f)) { // replaced meanwhile
          forget({ table: { id: r.id } });
          return;
        }
        f.table = { id: r.id, head: r.head, count: r.count, err: r.err, by: -1, down: false };
      }
      if (token !== viewtoken) return; // the operator has gone on to another view
      if (f.table.err) box.append(el('p', { class: 'error' }, f.table.err));
      const t = await vtable(f.table, (rows) => {
        // The first rows, as the compile gave them, once; after the next frame, so that each
        // table is laid out in a frame of its own, not the three and the report in one task.
        const given = f.table.first;
        f.table.first = null;
        if (given && !rows.from && rows.by < 0 && !rows.down && rows.count === given.length) {
          return new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(given))));
        }
        return request({ rows: { table: f.table.id, ...rows } }).then((r) => r.rows);
      });
      if (token !== viewtoken) return;
      box.append(t);
    }
    if (!append) $('view').querySelector('h2').focus();
    ready(token);
  }

  const compiledfile = (f) => [...compiled.values()].includes(f);

  // A compiled file taking the place of f: the table the worker holds for f goes.
  function forget(f) {
    if (f && f.table) request({ drop: f.table.id }).catch(() => {});
  }

  function saveas(f, option, name) {
    return held(`Writing ${name}`, async () => {
      const given = runname(f.name, f.kind.out);
      const r = await runprogram('vdump', [option, given], { [given]: f.blob },
        f.blob.size > 1 << 20 ? `Writing ${name}` : null);
      if (r.status !== 0) {
        throw new Error(utf8(r.err).trim() || `vdump ${option} stopped with status ${r.status}`);
      }
      save(name, r.out);
    });
  }

  // Hands the bytes (or a Blob) to the browser as a download.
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
