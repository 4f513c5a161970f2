// One result: what the core answered for one file, kept compact (its
// outcome, its lines, the file written, the console as one text, and the
// core's bytes of its reading, from which the check and the picture come
// when it is opened), and drawn when it is shown: the first line with the download, the fixes of its unrecognised
// lines, its lines, then the record sheet, the check and the console. A
// result opens from what was kept: nothing is converted again.
'use strict';
(function () {
  const { el, plural, lines, scroller, section, optional, baseName, problem } = Page;

  // A sheet or MTF unit converted alone (webConvert's answer).
  function fromConvert(item, answer, mec) {
    return {
      name: item.name, kind: item.kind, sniffed: item.sniffed, bytes: item.kind === 'unit' ? item.bytes : null,
      outcome: answer.outcome, said: answer.said, flaws: answer.flaws, file: answer.file, saved: answer.saved, mec,
      full: answer,
    };
  }

  // A sheet or MTF unit of a batch (webBatchAdd's answer).
  function fromBatch(item, answer, mec, kept) {
    return {
      name: item.name, kind: item.kind, sniffed: item.sniffed, bytes: item.kind === 'unit' ? item.bytes : null,
      outcome: answer.outcome, said: answer.said, flaws: answer.flaws, file: answer.file, saved: answer.saved,
      mec: answer.written ? mec : null, kept, console: answer.console,
    };
  }

  // A mech file (webDump's answer); in a batch only its outcome and lines are
  // kept, and its picture is drawn again when it is opened.
  function fromDump(item, answer, alone) {
    return { name: item.name, kind: 'mec', sniffed: item.sniffed, bytes: item.bytes, outcome: answer.outcome,
      said: answer.said || [], full: alone && answer.svg !== undefined ? answer : null };
  }

  // A file the browser could not read, or one the core stopped on.
  const unread = (item, error) => ({ name: item.name, kind: item.kind, outcome: { kind: 'unread' }, error, said: [] });
  const stopped = (item, why) => ({ name: item.name, kind: item.kind, sniffed: item.sniffed, said: [why],
    outcome: { kind: item.kind === 'mec' ? 'refused' : 'failed', why: 'read' } });

  // The core's answer on a result of a batch opened: the check and the
  // record, from what it kept.
  function opened(r) {
    const bytes = new Uint8Array(r.kept.length + (r.mec ? r.mec.length : 0));
    bytes.set(r.kept);
    if (r.mec) bytes.set(r.mec, r.kept.length);
    return Page.call('webOpened', r.name, bytes);
  }

  // The console, the check and the record, from the answer or what was kept.
  function detailOf(r) {
    if (r.full) return r.full;
    if (!r.kept) return { console: r.console ? JSON.parse(r.console) : null };
    const o = opened(r);
    return { console: JSON.parse(r.console), check: o.check, record: o.record };
  }

  // Whether the result has a record sheet: a mech file shown, or a sheet
  // whose file was written, unless it is no sheet at all (empty or no text).
  function hasPicture(r) {
    const k = r.outcome.kind;
    if (k === 'mec') return true;
    if (!r.mec || k === 'notext' || k === 'failed' || (r.flaws && r.flaws.empty)) return false;
    return true;
  }

  // The record of the result: the picture and mecdump's text.
  function recordOf(r, detail) {
    if (r.kind === 'mec') return r.full || Page.call('webDump', r.name, r.bytes);
    if (r.full) return r.full.record;
    return (detail || opened(r)).record;
  }
  function picture(r) {
    const record = recordOf(r);
    return record.status === 0 ? record.svg : null;
  }

  // The console as the terminal shows it, each run in its text attribute's
  // colours as the core gives them (a legible one where the attribute's own
  // would not be); the attribute ends before the line end, as on the terminal.
  function consoleView(runs, name) {
    const pre = el('pre', { class: 'console', tabindex: '0', role: 'region', 'aria-label': 'Console output of ' + name });
    for (const run of runs) {
      if (run.attr < 0) {
        pre.append(document.createTextNode(run.text));
        continue;
      }
      const body = run.text.replace(/[\r\n]+$/, '');
      let cls = 'fg' + (run.attr & 15) + ' bg' + ((run.attr >> 4) & 7);
      if (run.blink) cls += ' blink';
      if (run.lifted) cls += ' lifted';
      const span = el('span', { class: cls, text: body });
      span.style.color = run.fg;
      span.style.backgroundColor = run.bg;
      pre.append(span);
      if (body.length < run.text.length) pre.append(document.createTextNode(run.text.slice(body.length)));
    }
    return pre;
  }

  // mepcheck's report: one row a critical line, the unrecognised ones marked
  // and given the nearest catalogue text; then its closing lines.
  function checkView(check, name) {
    const body = el('tbody');
    for (const l of check.lines) {
      body.append(el('tr', l.unrecognised ? { class: 'unrecognised' } : null, [
        el('td', { text: String(l.sheetLine) }), el('td', { text: l.loc }), el('td', { text: l.item }),
        el('td', { text: l.became })]));
    }
    const head = el('thead', {}, [el('tr', {}, ['Sheet line', 'Location', 'Item text', 'What it became']
      .map((t) => el('th', { scope: 'col', text: t })))]);
    return [
      el('p', { class: check.unrecognised ? 'error' : '', text: check.unrecognised
        ? plural(check.unrecognised, 'critical line', 'critical lines') + ' not recognised'
        : 'Every critical line recognised' }),
      scroller('Check of the critical lines of ' + name, el('table', { class: 'check' }, [head, body])),
      lines(check.summary),
    ];
  }

  // The unrecognised lines, each with its sheet line and the fix the check
  // suggests, to stand right under the first line.
  function fixesView(check) {
    const un = check ? check.lines.filter((l) => l.unrecognised) : [];
    if (!un.length) return null;
    return el('ul', { class: 'fixes' }, un.map((l) => el('li', {}, [
      el('span', { class: 'where', text: 'Sheet line ' + l.sheetLine + ', ' + l.loc + ' ' + l.item + ': ' }),
      el('span', { text: l.suggestion || l.became })])));
  }

  const warningsView = (list) =>
    (list.length ? el('ul', { class: 'warnings' }, list.map((w) => el('li', { text: w }))) : null);

  // The first line: the outcome's title and what became of the file, with
  // its download (`button`) and why its saved name differs from its code.
  function outcomeLine(r, button) {
    const k = r.outcome.kind;
    const said = Page.firstLine(r);
    return el('p', { class: 'outcome ' + k }, [
      el('span', { class: 'verdict', text: Page.title(k) + (said ? ':' : '') }), said ? ' ' : null,
      said ? el('span', { class: Page.plain(k) ? 'said' : 'said error', text: said }) : null,
      button, button ? Page.renamedNote(r.file, r.saved) : null]);
  }

  // The record sheet: the picture, its download and printing, mecdump's text.
  function recordView(r, detail) {
    const box = el('div', { class: 'record' });
    const record = recordOf(r, detail);
    if (record.status !== 0) {
      box.append(el('p', { class: 'error', text: record.stderr.join('\n') }));
      return box;
    }
    box.append(scroller('Record sheet picture of ' + r.name, Page.pictureOf(record.svg), 'picture'));
    const svgName = baseName(r.kind === 'mec' ? r.name : r.file).replace(/\.mec$/i, '') + '.svg';
    const print = el('button', { type: 'button', class: 'print', text: 'Print the record sheet' });
    box.append(el('p', {}, [
      Page.downloadButton('Download the picture', svgName, new TextEncoder().encode(record.svg), 'image/svg+xml'),
      print]));
    // Printing from here prints this record sheet alone.
    print.addEventListener('click', () => Page.printRecords([r]));
    box.append(section('As mecdump shows it', 'dump', false, () => [lines(record.text)]));
    return box;
  }

  // The design sheet of an MTF unit, as mtf2mep makes it, made when asked.
  function unitSheet(r) {
    const o = r.outcome;
    const sheetName = baseName(r.name).replace(/\.mtf$/i, '') + '.mep';
    const part = el('div', { class: 'unit-sheet' });
    if (o.why === 'unit') return null;
    part.append(el('p', {}, [
      Page.downloadButton('Download the design sheet', sheetName, () => {
        Page.call('webUnit', r.name, r.bytes);
        return Page.fileBytes();
      }, 'text/plain'),
      el('span', { class: 'note', text: 'made from the MTF unit, as mtf2mep makes it.' })]));
    if (o.losses) {
      part.append(el('p', { class: 'unit-report-title', text: 'What does not reach the game as the unit has it, as mtf2mep reports it:' }));
      part.append(el('ul', { class: 'unit-report' }, r.said.slice(0, o.losses).map((w) => el('li', { text: w }))));
    }
    return part;
  }

  // The MTF unit of a mech file, as mec2mtf writes it, to download.
  function unitBack(r) {
    const back = Page.call('webMtf', r.name, r.bytes);
    const unitName = baseName(r.name).replace(/\.mec$/i, '') + '.mtf';
    const part = el('div', { class: 'unit-back' }, [el('p', {}, [
      Page.downloadButton('Download the MTF unit', unitName, new TextEncoder().encode(back.unit), 'text/plain'),
      el('span', { class: 'note', text: back.status === 0 ? 'mtf2mep and mep2mec convert it back into this file.'
        : 'Converted back, it gives a file that differs in the fields below.' })])]);
    if (back.status !== 0) part.append(el('ul', { class: 'refusals' }, back.stderr.map((w) => el('li', { text: w }))));
    return part;
  }

  // The name of the design sheet of the mech file `name`: NAME.mep.
  const sheetNameOf = (name) => baseName(name).replace(/\.mec$/i, '') + '.mep';

  // The design sheet of a mech file, made by the core's reverse run as
  // mec2mep makes it; for a file that no sheet gives exactly, mec2mep's
  // refusals, and the nearest sheet as mec2mep --nearest gives it.
  function sheetBack(r) {
    const back = Page.call('webSheet', r.name, r.bytes);
    const sheet = Page.fileBytes();
    const sheetName = sheetNameOf(r.name);
    const part = el('div', { class: 'sheet-back' });
    if (back.status === 0) {
      part.append(el('p', {}, [
        Page.downloadButton('Download the design sheet', sheetName, sheet, 'text/plain'),
        el('span', { class: 'note', text: 'mep2mec converts it back into this file, byte for byte.' })]));
      return part;
    }
    part.append(el('p', { class: 'error', text: 'No design sheet gives this file exactly: ' +
      plural(back.stderr.length, 'field', 'fields') + ' cannot be written on a sheet.' }));
    part.append(el('ul', { class: 'refusals' }, back.stderr.map((w) => el('li', { text: w }))));
    if (back.sheet) {
      part.append(el('p', {}, [
        Page.downloadButton('Download the nearest sheet', sheetName, sheet, 'text/plain'),
        el('span', { class: 'note', text: 'Converted, it gives a file that differs in the fields above.' })]));
    }
    return part;
  }

  // The lines a result lists under its first line: the core's lines in a
  // player's words, less those said already (the reason it was not written,
  // the unit's losses, which stand with the unit's sheet).
  function listedLines(r) {
    const o = r.outcome;
    let list = (r.said || []).slice(r.kind === 'unit' ? o.losses || 0 : 0);
    if (o.kind === 'failed' && o.why !== 'code' && o.why !== 'nocode') list = list.slice(0, -1);
    if (o.kind === 'refused') list = [];
    // The sheet's flaws, which the first line says already.
    if (r.flaws && r.flaws.warning && o.kind !== 'converted') list = list.filter((l) => l !== r.flaws.warning);
    return list;
  }

  // Draws the result `r` into `box`; `own` when it stands alone (its first
  // line then carries the download, which a batch's row carries otherwise).
  function fill(box, r, own) {
    if (own && r.sniffed) box.append(el('p', { class: 'sniffed', text: r.sniffed }));
    const k = r.outcome.kind;
    if (!(own && k === 'mec')) {
      box.append(outcomeLine(r, own && r.outcome.file && r.mec ? Page.downloadButton('Download', r.file, r.mec) : null));
    }
    if (r.kind === 'mec') {
      if (k === 'mec') box.append(sheetBack(r), unitBack(r), recordView(r));
      return;
    }
    if (k === 'unread') return;
    const detail = detailOf(r);
    box.append(...optional(fixesView(detail.check)));
    box.append(...optional(warningsView(listedLines(r))));
    if (r.kind === 'unit') box.append(...optional(unitSheet(r)));
    const parts = el('div', { class: 'parts' });
    box.append(parts);
    if (hasPicture(r)) parts.append(section('Record sheet', 'record', true, () => [recordView(r, detail)]));
    if (detail.check) {
      // The check unfolds by itself only when it has something to show.
      const n = detail.check.unrecognised;
      parts.append(section('Check of the critical lines: ' + (n ? n + ' not recognised' : 'every line recognised'),
        'check', n > 0, () => checkView(detail.check, r.name), true));
    }
    if (detail.console) parts.append(section('Console', 'console', false, () => [consoleView(detail.console, r.name)], true));
  }

  // Draws `r` safely: a result that cannot be drawn says why.
  function draw(box, r, own) {
    try {
      fill(box, r, own);
    } catch (e) {
      box.append(el('p', { class: 'error', text: problem(e) }));
    }
    return box;
  }

  Object.assign(Page, { fromConvert, fromBatch, fromDump, unread, stopped, draw, hasPicture, sheetNameOf,
    picture: (r) => picture(r) });
})();
