// The three kinds of shop file (control file, compiled file, its extension and record size), and
// how a file's name tells its kind.
export const kinds = [
  { ctl: 'CATALOG.CTL', out: 'VARNOOK.CAT', ext: 'cat', record: 'products', size: 458 },
  { ctl: 'PAYMETH.CTL', out: 'VARNOOK.PAY', ext: 'pay', record: 'paymethods', size: 102 },
  { ctl: 'SHIPPERS.CTL', out: 'VARNOOK.SHP', ext: 'shp', record: 'shippers', size: 67 },
];

export const kindbyctl = (name) => kinds.find((k) => k.ctl === name.toUpperCase());
export const extension = (name) => (name.includes('.') ? name.slice(name.lastIndexOf('.') + 1) : '');
export const kindbyext = (name) => kinds.find((k) => k.ext === extension(name).toLowerCase());
// A name a program may be given: a file's own name, unless it would reach another folder.
export const runname = (name, fallback) => (/[/\\]|^\.\.?$/.test(name) ? fallback : name);
