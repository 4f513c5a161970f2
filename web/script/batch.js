// A batch: several files, in the order given, converted as mepbatch converts
// them, one row each (file, code, outcome, the problem first, download) in
// groups that the browser lays out only when they come into view; a row
// opens to the whole result below it, from what was kept of it. Then the
// counts, the problems filter, the zip of the files plainly converted (the
// others when asked) and mepbatch's lines.
'use strict';
(function () {
  const { el, plural, lines, section, statusLine, progress, results } = Page;

  // Rows a group holds: a group out of view costs the browser nothing.
  const GroupRows = 50;

  // Gives the browser a moment to show what changed and to take input.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  // One row: the file (a button that opens the whole result), the code, the
  // outcome, what is wrong first, and the download.
  function rowOf(r, index) {
    const k = r.outcome.kind;
    const problem = Page.problemOf(r);
    const said = problem && problem.charAt(0).toUpperCase() + problem.slice(1);
    const problems = el('td', { class: 'problems' });
    if (said) problems.append(el('span', { class: 'problem-first', text: said }));
    if (r.sniffed) problems.append(el('span', { class: 'sniffed-note', text: r.sniffed }));
    const whole = [said, r.sniffed].filter((x) => x).join('; ');
    if (whole) problems.title = whole;
    const download = r.mec && r.outcome.file ? el('button', { type: 'button', class: 'download mec', text: 'Download ' + r.saved })
      : k === 'mec' ? el('button', { type: 'button', class: 'download sheet', text: 'Download ' + Page.sheetNameOf(r.name) })
        : null;
    // Its place among the table's rows, the heads' row first: the browser
    // lays out only the rows in view, and tells assistive technology only
    // of those, so each says where it stands, and the table how many it has.
    return el('tr', { class: 'row ' + k + (Page.plain(k) ? ' good' : ' problem'), 'data-row': String(index),
      'aria-rowindex': String(index + 2) }, [
      el('th', { scope: 'row', class: 'file' }, [el('button', { type: 'button', class: 'open', 'aria-expanded': 'false', text: r.name })]),
      el('td', { class: 'code', text: r.file ? r.file.replace(/\.mec$/, '') : '' }),
      el('td', { class: 'outcome-cell', text: Page.title(k) }),
      problems,
      el('td', { class: 'download-cell' }, [download]),
    ]);
  }

  function toggleRow(tr, r, button) {
    const next = tr.nextElementSibling;
    if (next && next.classList.contains('detail')) {
      next.remove();
      button.setAttribute('aria-expanded', 'false');
      return;
    }
    const box = Page.draw(el('div', { class: 'detail-box' }), r, false);
    tr.after(el('tr', { class: 'detail ' + tr.className.replace(/\brow\b/, '') }, [el('td', { colspan: '5' }, [box])]));
    button.setAttribute('aria-expanded', 'true');
  }

  // The batch of the files `groups` gives (see readGroups), `count` in all,
  // into the article `a`: each group converted as soon as it has come, while
  // the browser reads the next. Gives the outcomes' kinds, or null when the
  // results were cleared meanwhile (generation `gen` no longer current).
  async function showBatch(groups, count, a, gen) {
    const table = el('table', { class: 'rows', 'aria-label': 'Files of the batch', 'aria-rowcount': String(count + 1) }, [
      el('thead', {}, [el('tr', { 'aria-rowindex': '1' }, ['File', 'Code', 'Outcome', 'Problem', 'Download']
        .map((t) => el('th', { scope: 'col', text: t })))])]);
    const onlyProblems = el('input', { type: 'checkbox', class: 'only-problems' });
    onlyProblems.addEventListener('change', () => {
      table.classList.toggle('only-problems', onlyProblems.checked);
      Page.offerPrint();
    });
    const summary = el('p', { class: 'summary', text: 'Converting…' });
    const actions = el('p', { class: 'actions' });
    a.append(summary, actions, el('p', {}, [el('label', {}, [onlyProblems, ' Show only files with problems'])]), table);
    results.append(a);

    const rows = [];
    const batchLines = [];
    let sheets = 0;
    // The core that converts the batch; one that stops in it (out of memory,
    // say) is thrown away, and the files after that are not converted.
    const batchCore = Page.core;
    const stoppedBefore = 'The converter stopped on an earlier file of the batch: this one was not converted.';
    batchCore._webBatchBegin();
    performance.mark('batch-start');
    let since = performance.now();
    // Each slice of the page's own work is measured, and each wait for the
    // browser's reading, for `make bench`.
    const sliceEnds = () => performance.measure('batch-slice', { start: since });
    let group = null;
    // The rows made so far go into the table at the end of each slice.
    let pending = [];
    const flush = () => {
      for (const tr of pending) {
        if (!group || group.childElementCount >= GroupRows) {
          group = el('tbody', { class: 'group' });
          table.append(group);
        }
        group.append(tr);
      }
      pending = [];
    };
    const converting = (i) => {
      statusLine.textContent = 'Converting ' + (i + 1) + ' of ' + count + ' files…';
      progress.value = i;
    };
    const hidden = () => onlyProblems.checked;
    let i = 0;
    for (const part of groups) {
      sliceEnds();
      flush();
      if (i > 0) converting(i);
      const asked = performance.now();
      const read = await part;
      performance.measure('batch-wait', { start: asked });
      if (gen !== Page.generation) return null;
      since = performance.now();
      for (const got of read) {
        if (performance.now() - since > 25) {
          sliceEnds();
          flush();
          converting(i);
          await nextTask();
          if (gen !== Page.generation) return null;
          since = performance.now();
        }
        ++i;
        const item = got.error ? got : Page.sniffed(got.name, got.bytes);
        let r;
        if (item.error) {
          r = Page.unread(item, item.error);
        } else if (item.kind === 'mec') {
          try {
            r = Page.core === batchCore ? Page.fromDump(item, Page.call('webDump', item.name, item.bytes))
              : Page.stopped(item, stoppedBefore);
          } catch (e) {
            r = Page.stopped(item, Page.problem(e));
          }
        } else {
          ++sheets;
          let answer = null;
          if (Page.core === batchCore) {
            try {
              answer = Page.call('webBatchAdd', item.name, item.bytes);
            } catch (e) {
              r = Page.stopped(item, Page.problem(e));
            }
          } else {
            r = Page.stopped(item, stoppedBefore);
          }
          if (answer) {
            r = Page.fromBatch(item, answer, Page.fileBytes(), Page.keptBytes());
            batchLines.push(answer.line);
          } else {
            batchLines.push(item.name + ': failed');
          }
        }
        // The filter decides what "Print all" takes.
        r.hidden = () => hidden() && Page.plain(r.outcome.kind);
        if (Page.hasPicture(r)) Page.shown.push(r);
        rows.push(r);
        pending.push(rowOf(r, rows.length - 1));
      }
    }
    sliceEnds();
    flush();
    progress.value = count;

    // Opens a row to the whole result, below it; again, folds it away.
    table.addEventListener('click', (e) => {
      const button = e.target.closest('button');
      if (!button) return;
      const tr = button.closest('tr.row');
      if (!tr) return;
      const r = rows[Number(tr.dataset.row)];
      if (button.classList.contains('open')) toggleRow(tr, r, button);
      else if (button.classList.contains('mec')) Page.download(r.saved, r.mec);
      else if (button.classList.contains('sheet')) {
        // A mech file's design sheet, made when asked; one that no sheet
        // gives exactly opens the row, where mec2mep's refusals stand
        // beside the nearest sheet.
        const back = Page.call('webSheet', r.name, r.bytes);
        if (back.status === 0) Page.download(Page.sheetNameOf(r.name), Page.fileBytes(), 'text/plain');
        else if (!(tr.nextElementSibling && tr.nextElementSibling.classList.contains('detail'))) {
          toggleRow(tr, r, tr.querySelector('button.open'));
        }
      }
    });

    // A core that stopped has no closing lines to give.
    const end = sheets && Page.core === batchCore ? JSON.parse(Page.core.UTF8ToString(Page.core._webBatchEnd())) : { summary: [] };
    const kinds = rows.map((r) => r.outcome.kind);
    summary.textContent = Page.summaryText(kinds);
    zipOffer(actions, rows.filter((r) => r.mec && r.outcome.file));
    if (sheets) a.append(section('Batch lines, as mepbatch prints them', 'batch', false, () => [lines(batchLines.concat(end.summary))]));
    return kinds;
  }

  // The zip: the files plainly converted; the others that have a file only
  // when the checkbox takes them, which says how many it leaves out.
  function zipOffer(actions, files) {
    if (!files.length) return;
    const left = files.filter((r) => !Page.plain(r.outcome.kind)).length;
    const include = el('input', { type: 'checkbox', class: 'include-all' });
    const chosen = () => files.filter((r) => include.checked || Page.plain(r.outcome.kind));
    const label = () => 'Download ' + plural(chosen().length, 'file', 'files') + ' as mec.zip' +
      (left && !include.checked ? ' (leaves out ' + plural(left, 'file', 'files') + ' not plainly converted)' : '');
    const zip = el('button', { type: 'button', class: 'download zip', text: label() });
    zip.addEventListener('click', () => Page.download('mec.zip', () => Page.zipOf(chosen()), 'application/zip'));
    zip.disabled = !chosen().length;
    actions.append(zip);
    if (left) {
      include.addEventListener('change', () => {
        zip.textContent = label();
        zip.disabled = !chosen().length;
      });
      actions.append(el('label', {}, [include, ' Include the ' + plural(left, 'file', 'files') +
        ' not plainly converted (with losses, unrecognised lines or warnings, incomplete or not text)']));
    }
  }

  Object.assign(Page, { showBatch });
})();
