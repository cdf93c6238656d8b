// The worker of the page varnook.html: one instance of each program (vcompile, vcheck, vdump,
// built to WebAssembly, whose modules come before this script), started once and run as often as
// the page asks (callMain), each run in a fresh folder of its memory file system. It also does
// the page's heavy lifting, so that the page stays free while it goes: it decodes and encodes
// control files (code page 437), gives their text split into lines, and holds the tables of
// compiled files. Bundled by esbuild.
import { decode, encode } from './cp437.js';
import { hold, slice, drop } from './tables.js';

(() => {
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

  // The bytes of each control file as last encoded, by the page's key for it.
  const kept = new Map();

  // bytes with each splice ({ from, to, text }: bytes from..to become the text's), the splices in
  // ascending order and not overlapping, as the page's editor gives its changes.
  function splice(bytes, splices, dos) {
    if (!bytes) return null;
    const parts = [];
    let at = 0, n = 0;
    for (const sp of splices) {
      const put = encode(sp.text, dos).bytes;
      parts.push(bytes.subarray(at, sp.from), put);
      n += sp.from - at + put.length;
      at = sp.to;
    }
    parts.push(bytes.subarray(at));
    n += bytes.length - at;
    const out = new Uint8Array(n);
    let o = 0;
    for (const p of parts) out.set(p, o), (o += p.length);
    return out;
  }

  // Sends the text of a decoded file to the page as its lines, split as the editor splits a text,
  // some thousands at a time; each part after the first begins with an empty line, which the
  // line before it ends. What is left: its line ends.
  function lines(id, { text, dos }) {
    const all = text.split(/\r\n?|\n/);
    const part = 20000;
    for (let i = 0; i < all.length; i += part) {
      const some = all.slice(i, i + part);
      self.postMessage({ id, lines: i ? ['', ...some] : some });
    }
    return { dos };
  }

  let folders = 0;
  // Besides a program's run: { decode: bytes } gives the text and line ends of a control file;
  // { rows: { table, from, count, by, down } } records of a table held; { drop: table } lets it go;
  // { unkeep: key } lets a control file's bytes go.
  self.onmessage = async (e) => {
    const { id, program, args, back, table, check, decoded } = e.data;
    if (e.data.decode) return self.postMessage({ id, ...decode(new Uint8Array(e.data.decode)) });
    if (e.data.rows) {
      const r = e.data.rows;
      return self.postMessage({ id, rows: slice(r.table, r.from, r.count, r.by, r.down) });
    }
    if (e.data.drop) return drop(e.data.drop), self.postMessage({ id });
    if (e.data.unkeep) return kept.delete(e.data.unkeep), self.postMessage({ id });
    // With decoded, a file's name: its text is given back with the run's result, and its bytes
    // kept under the key keep. With check, { name, key, dos } and the text whole (text) or the
    // edits since the bytes kept under key (splices): the control file is encoded here, kept, and
    // checked as it is. Both before any wait, so that the edits are applied in the order sent.
    let files = e.data.files, encoded = null;
    if (check) {
      const b = check.splices ? splice(kept.get(check.key), check.splices, check.dos)
        : encode(check.text, check.dos).bytes;
      if (!b) return self.postMessage({ id, failed: 'the worker no longer holds the file' });
      kept.set(check.key, b);
      encoded = { bytes: b.slice() };
      files = { [check.name]: b.slice().buffer };
    }
    const text = decoded ? lines(id, decode(new Uint8Array(files[decoded]))) : null;
    if (decoded && e.data.keep) kept.set(e.data.keep, new Uint8Array(files[decoded]).slice());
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
      let out = run.out.take();
      const err = run.err.take();
      const moved = [...Object.values(made), ...Object.values(after)].map((b) => b.buffer);
      // With table, standard output (vdump's CSV) is held here as a table, numbered as the run.
      const held = table ? hold(id, new TextDecoder().decode(out)) : null;
      if (table) out = new Uint8Array(0);
      if (encoded) moved.push(encoded.bytes.buffer);
      self.postMessage({ id, status, out, err, made, after, ms, held, encoded, decoded: text },
        [out.buffer, err.buffer, ...moved]);
    } catch (err) {
      delete started[program]; // a program that stopped midway is not run again
      self.postMessage({ id, failed: `${program} stopped unexpectedly: ${err}` });
    }
    run = null;
  };
})();
