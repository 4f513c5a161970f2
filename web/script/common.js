// What every part of the page's script shares: the namespace its parts hang
// on (Page), making elements (every text from a file set as text, never as
// markup), counts in words, and the folded sections and scrolling blocks a
// result is made of. The page converts, checks and decodes nothing itself:
// it hands the files' bytes to the core and renders what the core answers.
'use strict';
var Page = {};
(function () {
  const $ = (id) => document.getElementById(id);

  function el(tag, props, children) {
    const e = document.createElement(tag);
    if (props) {
      for (const [k, v] of Object.entries(props)) {
        if (k === 'text') e.textContent = v;
        else if (k === 'class') e.className = v;
        else e.setAttribute(k, v);
      }
    }
    for (const c of children || []) if (c) e.append(c);
    return e;
  }

  const plural = (n, one, many) => n + ' ' + (n === 1 ? one : many);

  function lines(list, cls) {
    return el('pre', { class: cls || 'plain', text: list.join('\n') });
  }

  // A block that scrolls sideways on a narrow screen, reachable from the
  // keyboard so that it can be scrolled without a mouse.
  function scroller(label, child, cls) {
    return el('div', { class: 'scroll' + (cls ? ' ' + cls : ''), tabindex: '0', role: 'region', 'aria-label': label },
      [child]);
  }

  function problem(e) {
    return 'The converter stopped on this file: ' + (e && e.message ? e.message : e);
  }

  // A folded section; `make` gives its content, made at once when `made`
  // (or `open`), else when it is first unfolded, so a page of many results
  // costs only what is looked at.
  function section(title, cls, open, make, made) {
    const d = el('details', { class: cls }, [el('summary', { text: title })]);
    const fill = () => {
      if (d.dataset.made) return;
      d.dataset.made = '1';
      try {
        d.append(...make());
      } catch (e) {
        d.append(el('p', { class: 'error', text: problem(e) }));
      }
    };
    if (open || made) fill();
    if (open) d.open = true;
    d.addEventListener('toggle', () => { if (d.open) fill(); });
    return d;
  }

  // An element that may be absent, for append(...).
  const optional = (e) => (e ? [e] : []);

  // The last part of a path: a folder's files are named "folder/file".
  const baseName = (name) => name.split('/').pop();

  Object.assign(Page, {
    $, el, plural, lines, scroller, problem, section, optional, baseName,
    statusLine: $('status'), progress: $('progress'), results: $('results'),
  });
})();
