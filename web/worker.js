// The worker of the page varnook.html: one instance of each program (vcompile, vcheck, vdump,
// built to WebAssembly, whose modules come before this script), started once and run as often as
// the page asks (callMain), each run in a fresh folder of its memory file system. It also does
// the page's heavy lifting, so that the page stays free while it goes: it holds the bytes of the
// control files (the page holds their text), applies the page's edits to them, decodes them for
// the editor, and gives the rows of the compiled files' tables. Bundled by esbuild.
import { eachpart, encode, lineends } from './cp437.js';
import { release } from './release.js';
import { hold, made, give, slice, drop } from './tables.js';

(() => {
  const factories = { vcompile: self.vcompile, vcheck: self.vcheck, vdump: self.vdump };
  const started = {};
  const modules = {}; // the programs started, once each is ready
  let run = null; // the run in progress

  // Bytes written by a program, kept in a buffer that doubles; each buffer left behind is let go
  // at once (release).
  class bytes {
    constructor() { this.buf = new Uint8Array(1 << 16); this.n = 0; }
    add(part) {
      if (this.n + part.length > this.buf.length) {
        const more = new Uint8Array(Math.max(this.buf.length * 2, this.n + part.length));
        more.set(this.buf.subarray(0, this.n));
        release(this.buf);
        this.buf = more;
      }
      this.buf.set(part, this.n);
      this.n += part.length;
    }
    take() {
      const b = this.buf.slice(0, this.n);
      release(this.buf);
      return b;
    }
  }

  // Tells the page how far the program has read its input files, ten times a second at most;
  // and takes what it writes to standard output and error whole, not byte by byte.
  function watch(m) {
    const read = m.FS.read;
    m.FS.read = function (stream, ...rest) {
      const got = read.call(this, stream, ...rest);
      if (run && run.id && m.FS.isFile(stream.node.mode)) {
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
        if (!run.given.has(node.contents.buffer)) release(node.contents);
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

  // Blobs of bytes (each given away), made by a worker of their own that ends once it has made
  // them: a Blob keeps a copy of its bytes in the process that made it for as long as the Blob
  // lives there, and this worker's would live until its next collection. The page holds the
  // Blobs, whose bytes the browser keeps apart from the page's process. The next such worker
  // starts as one ends, so that none is waited for.
  const maker = typeof Worker === 'undefined' ? null : URL.createObjectURL(
    new Blob(['onmessage = (e) => postMessage(e.data.map((b) => new Blob([b])))']));
  let next = null;
  function blobs(list) {
    if (!maker) return Promise.resolve(list.map((b) => new Blob([b])));
    const w = next || new Worker(maker);
    next = new Worker(maker);
    return new Promise((done, fail) => {
      w.onmessage = (e) => (w.terminate(), done(e.data));
      w.onerror = (e) => (w.terminate(), fail(new Error(`no Blob could be made: ${e.message}`)));
      w.postMessage(list, [...new Set(list.map((b) => b.buffer))]);
    });
  }
  const blob = async (b) => (await blobs([b]))[0];

  function start(name) {
    if (!started[name]) {
      started[name] = factories[name]({ stdin: () => null, stdout: () => {}, stderr: () => {} })
        .then(watch).then((m) => (modules[name] = m));
    }
    return started[name];
  }

  let folders = 0;
  // Runs a started program on files (name to bytes) in a fresh folder: its status, standard
  // output and error, the files it made and, with back, the given files as the run left them;
  // with blobs, those files as the file system held them, to be given away. A given file's
  // bytes are the run's own only with back.
  // The run that stops midway throws, and its program is not run again.
  function exec(program, args, files, { id = 0, back = false, blobs = false } = {}) {
    const m = modules[program];
    const dir = `/run${++folders}`;
    const FS = m.FS;
    run = { id, out: new bytes(), err: new bytes(), read: 0, total: 0, told: performance.now(),
      given: new Set() }; // the bytes given, which are not the run's to let go
    try {
      FS.mkdir(dir);
      FS.chdir(dir);
      // A name may stand in one folder below the run's: "shop/VARNOOK.CAT" beside "VARNOOK.CAT".
      for (const [name, b] of Object.entries(files)) {
        const sub = name.includes('/') ? name.slice(0, name.indexOf('/')) : '';
        if (sub && !FS.analyzePath(sub).exists) FS.mkdir(sub);
        const own = back ? b.slice() : b;
        if (!back) run.given.add(own.buffer);
        FS.writeFile(name, own, { canOwn: true });
        run.total += b.length;
      }
      const t0 = performance.now();
      const status = m.callMain(args);
      const ms = performance.now() - t0;
      const made = {}, after = {};
      const take = (at) => {
        const node = FS.lookupPath(at).node;
        const b = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
        if (blobs) return b;
        const got = b.slice();
        if (node.contents && !run.given.has(node.contents.buffer)) release(node.contents);
        return got;
      };
      const clear = (folder) => {
        for (const name of FS.readdir(folder)) {
          if (name === '.' || name === '..') continue;
          const at = folder === '.' ? name : `${folder}/${name}`;
          if (FS.isDir(FS.stat(at).mode)) {
            clear(at);
            FS.rmdir(at);
            continue;
          }
          if (!(at in files)) made[at] = take(at);
          else if (back) after[at] = take(at);
          FS.unlink(at);
        }
      };
      clear('.');
      FS.chdir('/');
      FS.rmdir(dir);
      return { status, out: run.out.take(), err: run.err.take(), made, after, ms };
    } catch (err) {
      delete started[program];
      delete modules[program];
      throw new Error(`${program} stopped unexpectedly: ${err}`);
    } finally {
      run = null;
    }
  }

  // vdump run on files for the tables, once started.
  const vdump = (args, files) => exec('vdump', args, files);

  // The bytes of each control file as last encoded, by the page's key for it: as bytes, or, once
  // the file as opened is a Blob, that Blob, whose bytes the browser keeps and which is read again
  // for each use, so that no copy of them stays here too.
  const kept = new Map();

  // The bytes kept under key, and whether they are a copy of a Blob's, to be let go after use.
  async function keptbytes(key) {
    const k = kept.get(key);
    if (!k) throw new Error('the worker no longer holds the file');
    return k instanceof Blob ? { b: await bytesof(k), read: true } : { b: k, read: false };
  }

  // bytes with each splice ({ from, to, text }: bytes from..to become the text's), the splices in
  // ascending order and not overlapping, as the page's editor gives its changes.
  function splice(b, splices, ends) {
    const parts = [];
    let at = 0, n = 0;
    for (const sp of splices) {
      const put = encode(sp.text, ends).bytes;
      parts.push(b.subarray(at, sp.from), put);
      n += sp.from - at + put.length;
      at = sp.to;
    }
    parts.push(b.subarray(at));
    n += b.length - at;
    const out = new Uint8Array(n);
    let o = 0;
    for (const p of parts) out.set(p, o), (o += p.length);
    return out;
  }

  // The bytes of a file given in a message: read, where it is a Blob.
  async function bytesof(b) {
    if (!(b instanceof Blob)) return b instanceof Uint8Array ? b : new Uint8Array(b);
    try {
      return new Uint8Array(await b.arrayBuffer());
    } catch (err) {
      throw new Error(`can't read: ${err.message}`);
    }
  }

  // An update of a control file's bytes kept under key: the edits since (splices), its text
  // whole (text) or its bytes (blob). The bytes it replaces are let go at once.
  async function update({ key, splices, text, blob, ends }) {
    const k = kept.get(key);
    if (blob) kept.set(key, blob);
    else if (text !== undefined) kept.set(key, encode(text, ends).bytes);
    else {
      const { b, read } = await keptbytes(key);
      kept.set(key, splice(b, splices, ends));
      if (read) release(b);
    }
    if (k && !(k instanceof Blob) && k !== kept.get(key)) release(k);
  }

  // One message, answered with its id. Any may carry update, a list of updates of the control
  // files kept, applied first. Then one of:
  // - text: key: the text of the control file kept under key, sent as its bytes, some thousands
  //   of lines at a time, each part given away ({ part, ends }, as eachpart cuts them), then its
  //   line ends: the page makes the lines, so that no string of them is made here too;
  // - blob: key: that file's bytes as a Blob;
  // - unkeep: key: lets that file go;
  // - snapshot: a Blob (a File the operator chose): a copy of its bytes as they are now;
  // - table: { blob, name, size }: holds a compiled file as a table; rows: { table, from, count,
  //   by, down }: some of its records; drop: table: lets it go (tables.js);
  // - program, args: a run of that program on files (name to bytes, an ArrayBuffer or a Blob) and
  //   on the control files kept (kept: name to key), with the options of exec; keep: name to
  //   key keeps a given file's bytes under key, and sends a copy as a Blob once made, and
  //   keepback: name to key keeps the file as the run left it (with back).
  async function answer(msg) {
    const { id } = msg;
    for (const u of msg.update || []) await update(u);
    if (msg.text) {
      const { b, read } = await keptbytes(msg.text);
      const ends = lineends(b);
      const size = b.length;
      eachpart(b, ends, (part) => self.postMessage({ id, part, ends }, [part.buffer]));
      if (read) release(b);
      return { ends, size };
    }
    if (msg.blob) {
      const k = kept.get(msg.blob);
      if (!k) throw new Error('the worker no longer holds the file');
      return { blob: k instanceof Blob ? k : await blob(k.slice()) };
    }
    if (msg.unkeep) {
      const k = kept.get(msg.unkeep);
      if (k && !(k instanceof Blob)) release(k);
      kept.delete(msg.unkeep);
      return {};
    }
    if (msg.snapshot) return { blob: await blob(await bytesof(msg.snapshot)) };
    if (msg.table) {
      await start('vdump');
      return hold(id, msg.table, vdump);
    }
    if (msg.rows) {
      await start('vdump');
      const r = msg.rows;
      return { rows: await slice(r.table, r.from, r.count, r.by, r.down, vdump) };
    }
    if (msg.drop) return drop(msg.drop), {};
    // vdump, for the tables, starts while the files are read.
    const tabling = msg.tables ? start('vdump') : null;
    const files = {};
    const read = []; // the bytes given and read, let go once the run is done, unless kept
    for (const [name, b] of Object.entries(msg.files || {})) {
      files[name] = await bytesof(b);
      if (!msg.keep || !(name in msg.keep)) read.push(files[name]);
    }
    for (const [name, key] of Object.entries(msg.kept || {})) {
      const k = await keptbytes(key);
      files[name] = k.b;
      if (k.read) read.push(k.b);
    }
    try {
      await start(msg.program);
    } catch (err) {
      delete started[msg.program];
      throw new Error(`${msg.program} could not be started: ${err}`);
    }
    const r = exec(msg.program, msg.args, files,
      { id, back: msg.back || Boolean(msg.keepback), blobs: msg.blobs });
    // tables: name to { size, first }: each such file made is held as a table (r.tables: name to
    // its table, as made gives it), whose first rows come from the run's own bytes. Without
    // vdump, the page asks for each table itself when it shows the file.
    if (tabling && await tabling.then(() => true, () => (delete started.vdump, false))) {
      r.tables = {};
      for (const [name, t] of Object.entries(msg.tables)) {
        if (!(name in r.made)) continue;
        const tid = `${id}:${name}`;
        try {
          r.tables[name] = { id: tid, ...made(tid, name, t.size, r.made[name], t.first, vdump) };
        } catch {
          drop(tid);
        }
      }
    }
    for (const b of read) release(b);
    for (const [name, key] of Object.entries(msg.keepback || {})) {
      const b = r.after[name];
      if (!b) continue;
      r.after[name] = await blob(b.slice());
      kept.set(key, r.after[name]);
      release(b);
    }
    if (msg.blobs) {
      const names = Object.keys(r.made);
      (await blobs(Object.values(r.made))).forEach((b, i) => (r.made[names[i]] = b));
    }
    for (const [name, t] of Object.entries(r.tables || {})) give(t.id, r.made[name]);
    // A file kept is kept as a copy of the worker's own until the Blob made of the bytes read is
    // there, then as that Blob, which also goes to the page after the answer:
    // { keptblob: key, blob }.
    for (const [name, key] of Object.entries(msg.keep || {})) {
      const own = files[name].slice();
      kept.set(key, own);
      blob(files[name]).then((b) => {
        if (kept.get(key) === own) kept.set(key, b), release(own);
        self.postMessage({ keptblob: key, blob: b });
      }, () => {}); // the page then asks the worker for the bytes when it needs them
    }
    return r;
  }

  // The messages are answered one at a time, in the order sent: an update waits for the runs
  // before it, and a run for the updates before it.
  let queue = Promise.resolve();
  self.onmessage = (e) => {
    const { id } = e.data;
    queue = queue.then(() => answer(e.data)).then((r) => {
      const moved = [];
      for (const v of [r.out, r.err, ...Object.values(r.made || {}), ...Object.values(r.after || {})]) {
        if (v instanceof Uint8Array) moved.push(v.buffer);
      }
      self.postMessage({ id, ...r }, moved);
    }, (err) => self.postMessage({ id, failed: err.message || String(err) }));
  };
})();
