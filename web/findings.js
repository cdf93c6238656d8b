// vcheck's findings on a control file ({ name, findings, summary, ends }), and where they stand
// in the editor's text.

// vcheck's report: "NAME:LINE[:COLUMN]: error|warning: TEXT" for each finding, then its summary.
export function readfindings(c, out) {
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

// vcheck's counts from its summary line ("12 items, 1 error, 2 warnings", and what may follow),
// or from the findings until the summary is there.
export function counts(c) {
  const m = /(\d+) errors?, (\d+) warnings?\b/.exec(c.summary);
  if (m) return { errors: +m[1], warnings: +m[2] };
  const n = (level) => c.findings.filter((f) => f.level === level).length;
  return { errors: n('error'), warnings: n('warning') };
}

// A finding's place in the text: from its column (or the line's start) to the line's end. A
// file whose lines end with a carriage return alone is one line to vcheck, as to vcompile: its
// columns count from the file's start.
export function place(c, doc, f) {
  if (c.ends === 'cr' && f.line === 1 && f.col) {
    const from = Math.min(f.col - 1, doc.length);
    return { from, to: Math.min(from + 1, doc.lineAt(from).to) };
  }
  const line = doc.line(Math.min(Math.max(f.line, 1), doc.lines));
  const from = line.from + Math.min(Math.max(f.col - 1, 0), line.length);
  return { from, to: f.col ? Math.min(from + 1, line.to) : line.to };
}

// The byte of the text doc at pos, in a file of line ends ends (CR LF: two bytes for each "\n"),
// whose characters with no byte (none in the bytes) are bad.
export function byteat(doc, bad, pos, ends) {
  let n = pos + (ends === 'crlf' ? doc.lineAt(pos).number - 1 : 0);
  for (const b of bad) {
    if (b.at >= pos) break;
    n -= b.n;
  }
  return n;
}
