// The page's elements, made of its own words and the files' texts, never of HTML.

export const el = (tag, attrs = {}, ...kids) => {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (v !== false && v !== undefined) e.setAttribute(k, v === true ? '' : v);
  }
  e.append(...kids);
  return e;
};
// "1 warning", "2 warnings".
export const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;
export const clock = (t) => t.toTimeString().slice(0, 8);

// A heading: the file's name, and where it comes from.
export const heading = (tag, name, origin) =>
  el(tag, { tabindex: '-1' }, name, el('span', { class: 'origin' }, ` ${origin}`));
