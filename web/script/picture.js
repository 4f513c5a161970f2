// The record sheet picture and printing. The picture is the SVG the core
// draws, parsed as SVG (never as HTML); printing gives one record sheet a
// page, each headed by its file's outcome, for the results the page shows
// (a batch's filter applies) or for the one whose button asked. Pages are
// made just before printing and taken away after; many are made in slices,
// with the progress shown, before the browser's print begins.
'use strict';
(function () {
  const { el, $, plural, statusLine, progress } = Page;
  const printSheets = $('print-sheets');
  const printAll = $('print-all');

  // Every result on the page with a record sheet, in the page's order.
  Page.shown = [];

  function pictureOf(svg) {
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const root = doc.documentElement;
    if (root.namespaceURI !== 'http://www.w3.org/2000/svg' || doc.getElementsByTagName('parsererror').length) {
      return el('p', { class: 'error', text: 'The record sheet picture could not be read.' });
    }
    root.setAttribute('role', 'img');
    const title = root.querySelector('title');
    if (title) root.setAttribute('aria-label', title.textContent);
    return document.importNode(root, true);
  }

  // The results printing takes: each result's own filter (a batch showing
  // only its problems) leaves out what it hides.
  const printable = () => Page.shown.filter((r) => !(r.hidden && r.hidden()));

  // "Print all" is offered while there is something to print.
  function offerPrint() {
    const n = printable().length;
    printAll.hidden = n === 0;
    printAll.textContent = n > 1 ? 'Print ' + plural(n, 'record sheet', 'record sheets') : 'Print the record sheet';
  }

  // One printed page: the file and its outcome, then its record sheet.
  function printPage(r) {
    let svg = null;
    try {
      svg = Page.picture(r);
    } catch (e) {
      svg = null;
    }
    if (!svg) return null;
    const words = r.outcome.kind === 'mec' ? 'Mech file' : Page.title(r.outcome.kind) +
      (Page.plain(r.outcome.kind) ? '' : ': ' + Page.firstLine(r));
    return el('div', { class: 'print-page' + (Page.plain(r.outcome.kind) ? '' : ' print-problem') }, [
      el('p', { class: 'print-outcome', text: r.name + ' \u2014 ' + words }), pictureOf(svg)]);
  }

  let printOnly = null;  // the results of the printing under way, once made
  let made = false;

  // Made at once, when the browser's own print asks without warning.
  function buildPrint() {
    if (made) return;
    printSheets.replaceChildren(...(printOnly || printable()).map(printPage).filter((p) => p));
    document.body.classList.add('print-ready');
    made = true;
  }

  // Made in slices, with the progress shown, then printed.
  let building = null;
  function printRecords(only) {
    if (building) return building;
    const list = only || printable();
    if (!list.length) return Promise.resolve();
    printOnly = list;
    const pages = [];
    const many = list.length > 20;
    if (many) {
      statusLine.textContent = 'Preparing ' + plural(list.length, 'page', 'pages') + ' to print…';
      progress.hidden = false;
      progress.max = list.length;
      progress.value = 0;
    }
    building = (async () => {
      // The words are shown before the work begins.
      if (many) await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      let since = performance.now();
      for (let i = 0; i < list.length; ++i) {
        if (many && performance.now() - since > 30) {
          progress.value = i;
          statusLine.textContent = 'Preparing ' + plural(list.length, 'page', 'pages') + ' to print: ' + i + ' made…';
          await new Promise((resolve) => setTimeout(resolve, 0));
          since = performance.now();
        }
        const p = printPage(list[i]);
        if (p) pages.push(p);
      }
      printSheets.replaceChildren(...pages);
      document.body.classList.add('print-ready');
      made = true;
      if (many) {
        progress.hidden = true;
        statusLine.textContent = 'Printing ' + plural(pages.length, 'page', 'pages') + '.';
      }
      building = null;
      window.print();
    })();
    return building;
  }

  window.addEventListener('beforeprint', buildPrint);
  window.addEventListener('afterprint', () => {
    printOnly = null;
    made = false;
    printSheets.replaceChildren();
    document.body.classList.remove('print-ready');
  });
  // Ctrl+P (Cmd+P) prints what "Print all" prints, with its progress.
  window.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'p' || e.key === 'P')) {
      if (!printable().length) return;
      e.preventDefault();
      printRecords(null);
    }
  });
  printAll.addEventListener('click', () => printRecords(null));

  Object.assign(Page, { pictureOf, printRecords, offerPrint });
})();
