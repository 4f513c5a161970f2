// The page's own script: takes the files the user opens, hands their bytes
// to the core and renders what the core answers. It converts, checks and
// decodes nothing itself. Every text from a file is set as text, never as
// markup.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const progress = $('progress');
  const results = $('results');
  const fileInput = $('files');
  const drop = $('drop');
  const printSheets = $('print-sheets');

  let core = null;      // the compiled core, once it has loaded
  let loading = null;   // its loading, while it lasts
  let serial = 0;       // numbers the results, for their element ids
  let generation = 0;   // counts the clearings: a batch still running stops at the next

  // Every result on the page, in the page's order, for printing: each gives
  // its record sheet picture when asked.
  let shown = [];

  function loadCore() {
    if (!loading) {
      // The module is compiled as the core is made; `ready` follows at once.
      loading = new Promise((resolve) => resolve(createCore()))
        .then((m) => m.ready || m)
        .then((m) => { core = m; performance.mark('core-ready'); return m; });
    }
    return loading;
  }

  // Calls the glue function `fn` with a file name and its bytes and gives
  // back its result. A core that stopped (out of memory, say) is thrown away
  // and loaded afresh for the next call.
  function callRaw(fn, name, bytes) {
    const m = core;
    const nameLen = m.lengthBytesUTF8(name) + 1;
    const namePtr = m._malloc(nameLen);
    const dataPtr = m._malloc(Math.max(bytes.length, 1));
    try {
      if (!namePtr || !dataPtr) throw new Error('no memory for ' + bytes.length + ' bytes');
      m.stringToUTF8(name, namePtr, nameLen);
      m.HEAPU8.set(bytes, dataPtr);
      return m['_' + fn](namePtr, dataPtr, bytes.length);
    } catch (e) {
      core = null;
      loading = null;
      throw e;
    } finally {
      if (core) {
        m._free(namePtr);
        m._free(dataPtr);
      }
    }
  }

  // The same, for the functions that answer with a JSON text.
  function call(fn, name, bytes) {
    const m = core;
    return JSON.parse(m.UTF8ToString(callRaw(fn, name, bytes)));
  }

  // The file that came with the core's last answer (a mech file, a design
  // sheet), copied out of its memory before its next call.
  function fileBytes() {
    const at = core._webFileBytes();
    return core.HEAPU8.slice(at, at + core._webFileLength());
  }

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

  // Saves `bytes` (or what the function `bytes` makes) as the file `name`,
  // under its saved name (see savedName). That rule is the core's: a core
  // that stopped is loaded afresh first, so earlier results still download.
  function download(name, bytes, type) {
    loadCore().then(() => save(savedName(name), typeof bytes === 'function' ? bytes() : bytes, type),
      (e) => { statusLine.textContent = 'The converter could not be loaded: ' + e; });
  }

  function save(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A file name as it is saved, by the core's rule for names every system
  // can hold: a code may hold characters that a file system elsewhere reads
  // as a folder, a drive or a wildcard ("..\\x", "C:x"), or control bytes;
  // each becomes "_". A device name of Windows ("CON.mec", "com1.mec") gets
  // "_" before it. A zip would otherwise carry them to the computer that
  // unpacks it.
  function savedName(name) {
    const m = core;
    const len = m.lengthBytesUTF8(name) + 1;
    const ptr = m._malloc(len);
    try {
      m.stringToUTF8(name, ptr, len);
      return m.UTF8ToString(m._webSavedName(ptr));
    } finally {
      m._free(ptr);
    }
  }

  function downloadButton(label, name, bytes, type) {
    const b = el('button', { type: 'button', class: /\.mec$/.test(name) ? 'download mec' : 'download', text: label });
    b.addEventListener('click', () => download(name, bytes, type));
    return b;
  }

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

  const plural = (n, one, many) => n + ' ' + (n === 1 ? one : many);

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

  // The 16 colours of the DOS text screen: a text attribute's low four bits
  // give the foreground, bits 4-6 the background, bit 7 makes it blink.
  const Palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];

  const channels = (hex) => [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16));
  function luminance(rgb) {
    const lin = rgb.map((c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); });
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
  }
  function contrast(a, b) {
    const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  }
  const hexOf = (rgb) => '#' + rgb.map((c) => Math.round(c).toString(16).padStart(2, '0')).join('');

  // The colour a console text is shown in: the attribute's own, unless it is
  // too close to the background to read (blue on black, black on black);
  // then its bright variant, or failing that the foreground moved towards
  // white or black, as far as it takes to reach 4.5:1.
  function readableColour(fg, bg) {
    const back = channels(Palette[bg]);
    let colour = channels(Palette[fg]);
    if (contrast(colour, back) >= 4.5) return null;
    if (fg < 8 && contrast(channels(Palette[fg + 8]), back) >= 4.5) return Palette[fg + 8];
    const towards = luminance(back) < 0.18 ? 255 : 0;
    for (let t = 0.05; t <= 1.0001 && contrast(colour, back) < 4.5; t += 0.05) {
      colour = channels(Palette[fg]).map((c) => c + (towards - c) * t);
    }
    return hexOf(colour);
  }

  // The console as the terminal shows it: each run in its text attribute,
  // which ends before the line end, as on the terminal.
  function consoleView(runs) {
    const pre = el('pre', { class: 'console', tabindex: '0', role: 'region', 'aria-label': 'Console output' });
    for (const run of runs) {
      if (run.attr < 0) {
        pre.append(document.createTextNode(run.text));
        continue;
      }
      const body = run.text.replace(/[\r\n]+$/, '');
      const fg = run.attr & 15, bg = (run.attr >> 4) & 7;
      let cls = 'fg' + fg + ' bg' + bg;
      if (run.attr & 128) cls += ' blink';
      const span = el('span', { class: cls, text: body });
      span.style.color = Palette[fg];
      span.style.backgroundColor = Palette[bg];
      const lifted = readableColour(fg, bg);
      if (lifted) {
        span.style.color = lifted;
        span.classList.add('lifted');
      }
      pre.append(span);
      if (body.length < run.text.length) pre.append(document.createTextNode(run.text.slice(body.length)));
    }
    return pre;
  }

  // mepcheck's report: one row a critical line, the unrecognised ones marked
  // and given the nearest catalogue text; then its closing lines.
  function checkView(check) {
    const body = el('tbody');
    for (const l of check.lines) {
      const row = el('tr', l.unrecognised ? { class: 'unrecognised' } : null, [
        el('td', { text: String(l.sheetLine) }), el('td', { text: l.loc }), el('td', { text: l.item }),
        el('td', { text: l.became })]);
      body.append(row);
    }
    const head = el('thead', {}, [el('tr', {}, ['Sheet line', 'Location', 'Item text', 'What it became']
      .map((t) => el('th', { scope: 'col', text: t })))]);
    return [
      el('p', { class: check.unrecognised ? 'error' : '', text: check.unrecognised
        ? plural(check.unrecognised, 'critical line', 'critical lines') + ' not recognised'
        : 'Every critical line recognised' }),
      scroller('Check of the critical lines', el('table', { class: 'check' }, [head, body])),
      lines(check.summary),
    ];
  }

  // The record sheet picture that the core draws, parsed as SVG (never as
  // HTML) and put into the page; the core escapes every text of the file.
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

  // The record of a mech file, as the core decodes and pictures it.
  function recordView(record, fileName, entry) {
    const box = el('div', { class: 'record' });
    if (record.status !== 0) {
      box.append(el('p', { class: 'error', text: record.stderr.join('\n') }));
      return box;
    }
    box.append(scroller('Record sheet picture', pictureOf(record.svg), 'picture'));
    const svgName = fileName.replace(/\.mec$/i, '') + '.svg';
    const print = el('button', { type: 'button', class: 'print', text: 'Print the record sheet' });
    box.append(el('p', {}, [
      downloadButton('Download the picture ' + svgName, svgName, new TextEncoder().encode(record.svg), 'image/svg+xml'),
      print]));
    // Printing from here prints this record sheet alone.
    print.addEventListener('click', () => printRecords(entry ? [entry] : [{ picture: () => record.svg }]));
    box.append(section('As mecdump shows it', 'dump', false, () => [lines(record.text)]));
    return box;
  }

  function failure(a, e) {
    a.classList.add('failed');
    a.append(el('p', { class: 'error', text: problem(e) }));
  }

  // An element that may be absent, for append(...).
  const optional = (e) => (e ? [e] : []);

  function warningsView(list) {
    return list.length ? el('ul', { class: 'warnings' }, list.map((w) => el('li', { text: w }))) : null;
  }

  // The item texts of the lines the core lists, without their padding.
  const itemsOf = (list) => (list || []).map((l) => l.item.trim() || '(blank)');

  // What became of a sheet, in words for the player: its kind (which the
  // summary counts), the first line of its result, its problems, and
  // whether "download all" leaves its file out (an incomplete sheet, a file
  // that is no text). `flaws` is the core's report on the sheet.
  function sheetVerdict(written, file, flaws, reason) {
    const f = flaws || {};
    if (!written) return { kind: 'failed', text: 'Not written: ' + reason, short: 'not written', reason, problems: [] };
    const v = whatLooksWrong(file, f);
    // A code that gives no file name: no file is saved ("mec" is no name).
    if (f.emptyCode) {
      const why = 'the sheet gives no design code (line 2), so the file would have no name';
      if (!v.excluded) return { kind: 'failed', text: 'Not written: ' + why, short: 'not written', reason: why, problems: [] };
      v.nameless = true;
      v.text += ' No file is saved: ' + why + '.';
    }
    return v;
  }

  function whatLooksWrong(written, f) {
    const file = f.emptyCode ? 'the mech file' : written;
    const useless = f.emptyCode ? '' : ' ' + file + ' holds nothing of use.';
    if (f.notText) {
      const why = f.mechFile ? 'it is a mech file, not a design sheet'
        : 'it is not text (it holds NUL bytes' + (f.nulLine ? ' on line ' + f.nulLine : '') + '), not a design sheet';
      return { kind: 'notext', text: 'This file is no design sheet: ' + why + '.' + useless,
        short: 'not a sheet', problems: [], excluded: true };
    }
    if (f.empty) {
      return { kind: 'incomplete', text: 'This file is empty: it is not a design sheet.' + useless,
        short: 'empty', problems: [], excluded: true };
    }
    if (f.cut) {
      return { kind: 'incomplete', text: 'This file ends at line ' + f.lines + ': it is not a whole sheet (its critical ' +
        'lines run to line ' + f.lastCrit + '), so ' + file + ' lacks what the rest would give.',
        short: 'ends at line ' + f.lines, problems: [], excluded: true };
    }
    const un = itemsOf(f.unrecognised), np = itemsOf(f.notPlaced);
    if (un.length || np.length) {
      const parts = [];
      if (un.length) parts.push(plural(un.length, 'critical line', 'critical lines') + ' not recognised: ' + un.join(', '));
      if (np.length) parts.push(plural(np.length, 'critical line', 'critical lines') + ' recognised but not placed: ' + np.join(', '));
      return {
        kind: un.length ? 'unrecognised' : 'notplaced',
        text: parts.join('; ') + '. ' + (un.length + np.length === 1 ? 'It is' : 'They are') + ' missing from ' + file + '.',
        short: [un.length ? plural(un.length, 'line', 'lines') + ' not recognised' : '',
          np.length ? plural(np.length, 'line', 'lines') + ' not placed' : ''].filter((x) => x).join(', '),
        problems: un.concat(np),
      };
    }
    return { kind: 'converted', text: 'Converted: ' + file, short: 'converted', problems: [] };
  }

  // The words of the summary, one for each kind of outcome.
  const Counted = [
    ['converted', 'converted', 'converted'],
    ['unrecognised', 'with unrecognised lines', 'with unrecognised lines'],
    ['notplaced', 'with lines not placed', 'with lines not placed'],
    ['incomplete', 'incomplete', 'incomplete'],
    ['notext', 'not text', 'not text'],
    ['failed', 'not written', 'not written'],
    ['mec', 'mech file shown', 'mech files shown'],
    ['refused', 'mech file refused', 'mech files refused'],
    ['unread', 'could not be read', 'could not be read'],
  ];
  function summaryText(kinds) {
    const parts = [];
    for (const [kind, one, many] of Counted) {
      const n = kinds.filter((k) => k === kind).length;
      if (n) parts.push(n + ' ' + (n === 1 ? one : many));
    }
    return plural(kinds.length, 'file', 'files') + ': ' + parts.join(', ');
  }

  // The first line of a result: what became of the file, and its download.
  function outcomeLine(verdict, button) {
    const words = verdict.reason !== undefined
      ? [el('span', { class: 'verdict', text: 'Not written: ' }), el('span', { class: 'error', text: verdict.reason })]
      : [el('span', { class: 'verdict', text: verdict.text })];
    return el('p', { class: 'outcome ' + verdict.kind }, [...words, button]);
  }

  // What mep2mec makes of a sheet, put into `box`: the first line with the
  // file to download (unless a batch gives it), the warnings, then the record
  // sheet, the check and, folded, the console.
  function fillSheet(box, name, bytes, own, entry) {
    const conv = call('webConvert', name, bytes);
    const mec = fileBytes();
    const failed = conv.status !== 0;
    const verdict = sheetVerdict(!failed, conv.file, conv.flaws,
      conv.stderr[conv.stderr.length - 1] || 'mep2mec failed');
    if (own) {
      if (entry && entry.sniffed) box.append(el('p', { class: 'sniffed', text: entry.sniffed }));
      box.append(outcomeLine(verdict, verdict.kind === 'failed' || verdict.nameless ? null
        : downloadButton('Download ' + conv.file, conv.file, mec)));
      box.append(...optional(warningsView(failed ? conv.stderr.slice(0, -1) : conv.stderr)));
    }
    const parts = el('div', { class: 'parts' });
    box.append(parts);
    if (!failed && verdict.kind !== 'failed') {
      parts.append(section('Record sheet', 'record', true, () => [recordView(conv.record, conv.file, entry)]));
    }
    // The check unfolds by itself only when it has something to show.
    const n = conv.check.unrecognised;
    parts.append(section('Check of the critical lines: ' + (n ? n + ' not recognised' : 'every line recognised'),
      'check', n > 0, () => checkView(conv.check), true));
    parts.append(section('Console', 'console', false, () => [consoleView(conv.console)], true));
    return { conv, verdict };
  }

  function article(title, cls) {
    return el('article', { id: 'result-' + ++serial, class: cls || 'result' }, [el('h3', { text: title })]);
  }

  // The record sheet picture of a sheet, made again when printing asks.
  const sheetPicture = (name, bytes) => () => {
    const conv = call('webConvert', name, bytes);
    return conv.status === 0 && conv.record.status === 0 ? conv.record.svg : null;
  };
  const unitPicture = (name, bytes) => () => {
    const unit = call('webUnit', name, bytes);
    return unit.status === 1 ? null : sheetPicture(name, fileBytes())();
  };
  const mechPicture = (name, bytes) => () => {
    const record = call('webDump', name, bytes);
    return record.status === 0 ? record.svg : null;
  };

  function showSheet(item) {
    const a = article(item.name);
    const entry = { picture: sheetPicture(item.name, item.bytes) };
    try {
      entry.sniffed = item.sniffed;
      const { verdict } = fillSheet(a, item.name, item.bytes, true, entry);
      a.classList.add(verdict.kind);
      if (verdict.kind !== 'failed' && !verdict.nameless) shown.push(entry);
      return { a, kinds: [verdict.kind] };
    } catch (e) {
      failure(a, e);
      return { a, kinds: ['failed'] };
    }
  }

  // What an MTF unit becomes, put into `box`: mtf2mep's lines of what cannot
  // reach the game, the design sheet to download, then what mep2mec makes of
  // that sheet. A file that is no unit: the reason, with its line.
  function fillUnit(box, name, bytes, own, entry) {
    const unit = call('webUnit', name, bytes);
    if (unit.status === 1) {
      const verdict = { kind: 'failed', reason: unit.stderr.join(' ') };
      if (own) box.append(outcomeLine(verdict, null));
      return { verdict };
    }
    const sheet = fileBytes();
    const sheetName = name.split('/').pop().replace(/\.mtf$/i, '') + '.mep';
    const part = el('div', { class: 'unit-sheet' }, [el('p', {}, [
      downloadButton('Download the design sheet ' + sheetName, sheetName, sheet, 'text/plain'),
      el('span', { class: 'note', text: 'made from the MTF unit, as mtf2mep makes it.' })])]);
    if (unit.stderr.length) {
      part.append(el('p', { class: 'error', text: plural(unit.stderr.length, 'thing', 'things') +
        ' of the unit cannot reach the game:' }));
      part.append(el('ul', { class: 'unit-report' }, unit.stderr.map((w) => el('li', { text: w }))));
    }
    const result = fillSheet(box, name, sheet, own, entry);
    box.insertBefore(part, box.querySelector('.parts'));
    return result;
  }

  function showUnit(item) {
    const a = article(item.name);
    const entry = { picture: unitPicture(item.name, item.bytes) };
    try {
      const { verdict } = fillUnit(a, item.name, item.bytes, true, entry);
      a.classList.add(verdict.kind);
      if (verdict.kind !== 'failed') shown.push(entry);
      return { a, kinds: [verdict.kind] };
    } catch (e) {
      failure(a, e);
      return { a, kinds: ['failed'] };
    }
  }

  // The MTF unit of a mech file, as mec2mtf writes it, to download.
  function unitBack(name, bytes) {
    const back = call('webMtf', name, bytes);
    const unitName = name.split('/').pop().replace(/\.mec$/i, '') + '.mtf';
    const part = el('div', { class: 'unit-back' }, [el('p', {}, [
      downloadButton('Download the MTF unit ' + unitName, unitName, new TextEncoder().encode(back.unit), 'text/plain'),
      el('span', { class: 'note', text: back.status === 0 ? 'mtf2mep and mep2mec convert it back into this file.'
        : 'Converted back, it gives a file that differs in the fields below.' })])]);
    if (back.status !== 0) part.append(el('ul', { class: 'refusals' }, back.stderr.map((w) => el('li', { text: w }))));
    return part;
  }

  function fillMechFile(box, name, bytes, entry) {
    const record = call('webDump', name, bytes);
    if (record.status === 0) box.append(sheetBack(name, bytes), unitBack(name, bytes));
    box.append(recordView(record, name, entry));
    return record;
  }

  // The name of the design sheet of the mech file `name`: NAME.mep.
  const sheetNameOf = (name) => name.split('/').pop().replace(/\.mec$/i, '') + '.mep';

  // The design sheet of a mech file, made by the core's reverse run as
  // mec2mep makes it; for a file that no sheet gives exactly, mec2mep's
  // refusals, and the nearest sheet as mec2mep --nearest gives it.
  function sheetBack(name, bytes) {
    const back = call('webSheet', name, bytes);
    const sheet = fileBytes();
    const sheetName = sheetNameOf(name);
    const part = el('div', { class: 'sheet-back' });
    if (back.status === 0) {
      part.append(el('p', {}, [
        downloadButton('Download the design sheet ' + sheetName, sheetName, sheet, 'text/plain'),
        el('span', { class: 'note', text: 'mep2mec converts it back into this file, byte for byte.' })]));
      return part;
    }
    part.append(el('p', { class: 'error', text: 'No design sheet gives this file exactly: ' +
      plural(back.stderr.length, 'field', 'fields') + ' cannot be written on a sheet.' }));
    part.append(el('ul', { class: 'refusals' }, back.stderr.map((w) => el('li', { text: w }))));
    if (back.sheet) {
      part.append(el('p', {}, [
        downloadButton('Download the nearest sheet ' + sheetName, sheetName, sheet, 'text/plain'),
        el('span', { class: 'note', text: 'Converted, it gives a file that differs in the fields above.' })]));
    }
    return part;
  }

  function showMechFile(item) {
    const a = article(item.name);
    const entry = { picture: mechPicture(item.name, item.bytes) };
    try {
      if (item.sniffed) a.append(el('p', { class: 'sniffed', text: item.sniffed }));
      const record = fillMechFile(a, item.name, item.bytes, entry);
      if (record.status !== 0) {
        a.classList.add('failed');
        return { a, kinds: ['refused'] };
      }
      shown.push(entry);
      return { a, kinds: ['mec'] };
    } catch (e) {
      failure(a, e);
      return { a, kinds: ['refused'] };
    }
  }

  // Gives the browser a moment to show what changed and to take input.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  // Several files are one batch, in the order given: sheets converted as
  // mepbatch converts them, one row each (file, code, outcome, problems,
  // download), a row unfolding to the whole result; then the counts, the
  // good files in one zip and mepbatch's lines. `groups` are the files read
  // (see readGroups), `count` files in all: each group is converted as soon
  // as it has come, while the browser reads the next.
  async function showBatch(groups, count, a, gen) {
    const body = el('tbody');
    const table = el('table', { class: 'rows' }, [
      el('thead', {}, [el('tr', {}, ['File', 'Code', 'Outcome', 'Problems', 'Download']
        .map((t) => el('th', { scope: 'col', text: t })))]), body]);
    const onlyProblems = el('input', { type: 'checkbox', class: 'only-problems' });
    onlyProblems.addEventListener('change', () => table.classList.toggle('only-problems', onlyProblems.checked));
    const summary = el('p', { class: 'summary', text: 'Converting…' });
    const actions = el('p', { class: 'actions' });
    a.append(summary, actions, el('p', {}, [el('label', {}, [onlyProblems, ' Show only files with problems'])]),
      scroller('Results of the batch', table));
    results.append(a);

    const files = [];
    const batchLines = [];
    const kinds = [];
    const rows = [];
    let sheets = 0;
    // The core that converts the batch; one that stops in it (out of memory,
    // say) is thrown away, and the files after that are not converted.
    const batchCore = core;
    const stoppedBefore = 'The converter stopped on an earlier file of the batch: this one was not converted.';
    core._webBatchBegin();
    performance.mark('batch-start');
    let since = performance.now();
    // Each slice of the page's own work is measured, and each wait for the
    // browser's reading, for `make bench`.
    const sliceEnds = () => performance.measure('batch-slice', { start: since });
    const converting = (i) => {
      statusLine.textContent = 'Converting ' + (i + 1) + ' of ' + count + ' files…';
      progress.value = i;
    };
    // The rows go into the table together when the batch is done: a table
    // that grows between the slices is laid out and painted again each time,
    // which costs the browser more than the conversion itself. While it runs,
    // the status line and the progress bar tell how far it is.
    const fragment = document.createDocumentFragment();
    let i = 0;
    for (const group of groups) {
      sliceEnds();
      if (i > 0) converting(i);
      const asked = performance.now();
      const part = await group;
      performance.measure('batch-wait', { start: asked });
      if (gen !== generation) return null;
      since = performance.now();
      for (const read of part) {
        if (performance.now() - since > 25) {
          sliceEnds();
          converting(i);
          await nextTask();
          if (gen !== generation) return null;
          since = performance.now();
        }
        ++i;
        const item = read.error ? read : sniffed(read.name, read.bytes);
        const row = { item, entry: null };
        let verdict;
        if (item.error) {
          verdict = { kind: 'unread', text: 'Could not be read: ' + item.error, short: 'could not be read', problems: [] };
        } else if (item.kind === 'mec') {
          row.entry = { picture: mechPicture(item.name, item.bytes) };
          let record;
          try {
            record = core === batchCore ? call('webDump', item.name, item.bytes) : null;
          } catch (e) {
            record = { status: 1, stderr: [problem(e)] };
          }
          verdict = record === null ? { kind: 'refused', text: stoppedBefore, short: 'not shown', problems: [] }
            : record.status === 0 ? { kind: 'mec', text: 'Mech file shown', problems: [] }
            : { kind: 'refused', text: record.stderr.join(' '), short: 'refused', problems: [] };
          if (verdict.kind === 'mec') shown.push(row.entry);
        } else {
          ++sheets;
          let one;
          if (core !== batchCore) {
            one = { line: item.name + ': failed', written: false, stderr: [stoppedBefore], unrecognised: [] };
          } else {
            try {
              one = call('webBatchAdd', item.name, item.bytes);
            } catch (e) {
              one = { line: item.name + ': failed', written: false, stderr: [problem(e)], unrecognised: [] };
            }
          }
          batchLines.push(one.line);
          row.stderr = one.stderr;
          verdict = sheetVerdict(one.written, one.file, one.flaws,
            one.stderr[one.stderr.length - 1] || 'the sheet could not be converted');
          if (verdict.kind !== 'failed' && !verdict.nameless) {
            row.file = one.file;
            row.mec = fileBytes();
            files.push(row);
            row.entry = { picture: item.kind === 'unit' ? unitPicture(item.name, item.bytes)
              : sheetPicture(item.name, item.bytes) };
            shown.push(row.entry);
          }
        }
        row.verdict = verdict;
        kinds.push(verdict.kind);
        rows.push(row);
        fragment.append(rowOf(row, rows.length - 1));
      }
    }
    sliceEnds();
    body.append(fragment);
    progress.value = count;

    // Opens a row to the whole result, below it; again, folds it away.
    body.addEventListener('click', (e) => {
      const button = e.target.closest('button');
      if (!button) return;
      const tr = button.closest('tr');
      const row = rows[Number(tr.dataset.row)];
      if (button.classList.contains('open')) toggleRow(tr, row, button);
      else if (button.classList.contains('mec')) download(row.file, row.mec);
      else if (button.classList.contains('sheet')) {
        // A mech file's design sheet, made when asked; one that no sheet
        // gives exactly unfolds the row, where mec2mep's refusals stand
        // beside the nearest sheet.
        const back = call('webSheet', row.item.name, row.item.bytes);
        if (back.status === 0) download(sheetNameOf(row.item.name), fileBytes(), 'text/plain');
        else if (tr.nextElementSibling === null || !tr.nextElementSibling.classList.contains('detail')) {
          toggleRow(tr, row, tr.querySelector('button.open'));
        }
      }
    });

    // A core that stopped has no closing lines to give.
    const end = sheets && core === batchCore ? JSON.parse(core.UTF8ToString(core._webBatchEnd())) : { summary: [] };
    summary.textContent = summaryText(kinds);
    if (files.length) {
      // "Download all" leaves out the files of incomplete sheets and of
      // files that are no text, unless asked to take them too.
      const left = files.filter((f) => f.verdict.excluded).length;
      const include = el('input', { type: 'checkbox', class: 'include-all' });
      const chosen = () => files.filter((f) => include.checked || !f.verdict.excluded);
      const label = () => 'Download ' + plural(chosen().length, 'file', 'files') + ' as mec.zip';
      const zip = downloadButton(label(), 'mec.zip', () => {
        // Two codes may give one saved name ("A:B", "A*B"), or names that a
        // disk which ignores letter case takes for one ("abc", "ABC"): the
        // later is numbered.
        const entries = Object.create(null);
        const taken = new Set();
        for (const f of chosen()) {
          const saved = savedName(f.file);
          let entry = saved;
          for (let n = 2; taken.has(entry.toLowerCase()); ++n) entry = saved.replace(/(\.mec)?$/, ' (' + n + ')$1');
          taken.add(entry.toLowerCase());
          entries[entry] = f.mec;
        }
        return fflate.zipSync(entries, { level: 6 });
      }, 'application/zip');
      if (!chosen().length) zip.disabled = true;
      actions.append(zip);
      if (left) {
        include.addEventListener('change', () => {
          zip.textContent = label();
          zip.disabled = !chosen().length;
        });
        actions.append(el('label', {}, [include, ' Include the ' + plural(left, 'file', 'files') +
          ' of incomplete or non-text sheets']));
      }
    }
    if (sheets) a.append(section('Batch lines, as mepbatch prints them', 'batch', false, () => [lines(batchLines.concat(end.summary))]));
    return kinds;
  }

  // One row of a batch: the file (a button that unfolds the whole result),
  // the code, the outcome, the problems (the lines not recognised, the
  // warnings and the reason it was not written) and the download.
  function rowOf(row, index) {
    const v = row.verdict;
    const short = v.short || v.text;
    // In the player's words where the page has them (what looks wrong, how
    // the file was taken); else what the converter said (why it was not
    // written, a warning).
    const words = v.excluded ? [v.text] : v.kind === 'failed' ? [v.reason]
      : v.kind === 'refused' || v.kind === 'unread' ? [v.text] : (row.stderr || []);
    const said = words.concat(row.item.sniffed ? [row.item.sniffed] : []);
    const problems = el('td', { class: 'problems' });
    if (v.problems.length) problems.append(el('span', { class: 'missing', text: v.problems.join(', ') }));
    problems.append(...optional(warningsView(said)));
    const whole = [v.problems.join(', ')].concat(said).filter((x) => x).join('; ');
    if (whole) problems.title = whole;
    return el('tr', { class: 'row ' + v.kind + (v.kind === 'converted' || v.kind === 'mec' ? ' good' : ' problem'),
      'data-row': String(index) }, [
      el('td', {}, [el('button', { type: 'button', class: 'open', 'aria-expanded': 'false', text: row.item.name })]),
      el('td', { class: 'code', text: row.file ? row.file.replace(/\.mec$/, '') : '' }),
      el('td', { class: 'outcome-cell', text: short }),
      problems,
      el('td', {}, [row.file ? el('button', { type: 'button', class: 'download mec', text: 'Download ' + row.file })
        : v.kind === 'mec' ? el('button', { type: 'button', class: 'download sheet', text: 'Design sheet ' + sheetNameOf(row.item.name) })
          : null]),
    ]);
  }

  function toggleRow(tr, row, button) {
    const next = tr.nextElementSibling;
    if (next && next.classList.contains('detail')) {
      next.remove();
      button.setAttribute('aria-expanded', 'false');
      return;
    }
    const box = el('div', { class: 'detail-box' }, [outcomeLine(row.verdict, null)]);
    box.append(...optional(warningsView(row.stderr || [])));
    try {
      if (row.item.error) {
        // Nothing more to show than the first line.
      } else if (row.item.kind === 'mec') {
        fillMechFile(box, row.item.name, row.item.bytes, row.entry);
      } else if (row.item.kind === 'unit') {
        fillUnit(box, row.item.name, row.item.bytes, false, row.entry);
      } else {
        fillSheet(box, row.item.name, row.item.bytes, false, row.entry);
      }
    } catch (e) {
      box.append(el('p', { class: 'error', text: problem(e) }));
    }
    const detail = el('tr', { class: 'detail ' + tr.className.replace(/\brow\b/, '') }, [
      el('td', { colspan: '5' }, [box])]);
    tr.after(detail);
    button.setAttribute('aria-expanded', 'true');
  }

  // Printing: one record sheet a page, for every result on the page (folded
  // or not) or for the one whose button asked, made just before printing and
  // taken away after.
  let printOnly = null;
  function buildPrint() {
    printSheets.replaceChildren();
    for (const entry of printOnly || shown) {
      let svg = null;
      try {
        svg = entry.picture();
      } catch (e) {
        svg = null;
      }
      if (svg) printSheets.append(el('div', { class: 'print-page' }, [pictureOf(svg)]));
    }
    document.body.classList.add('print-ready');
  }
  function printRecords(only) {
    printOnly = only;
    window.print();
  }
  window.addEventListener('beforeprint', buildPrint);
  window.addEventListener('afterprint', () => {
    printOnly = null;
    printSheets.replaceChildren();
    document.body.classList.remove('print-ready');
  });

  // Openings take their turn: one is shown whole before the next begins.
  let queue = Promise.resolve();
  function openFiles(list) {
    const files = Array.from(list, (f) => (f instanceof File ? { file: f, name: f.name } : f));
    queue = queue.then(() => openNow(files), () => openNow(files));
    return queue;
  }

  // What a file is, by its content first: one that begins as a mech file
  // does is one, whatever its name; a `.mec` that does not and holds text is
  // taken as a sheet. Anything else goes by its name.
  function isMechFile(bytes) {
    const m = core;
    // A core that stopped in the batch tells nothing: the file goes by its
    // name, and its conversion says that the converter stopped.
    if (!m) return false;
    const head = bytes.subarray(0, 64);
    const ptr = m._malloc(Math.max(head.length, 1));
    try {
      m.HEAPU8.set(head, ptr);
      return m._webIsMechFile(ptr, head.length) === 1;
    } finally {
      m._free(ptr);
    }
  }
  function sniffed(name, bytes) {
    const named = /\.mec$/i.test(name) ? 'mec' : /\.mtf$/i.test(name) ? 'unit' : 'sheet';
    let kind = named;
    if (isMechFile(bytes)) kind = 'mec';
    else if (named === 'mec' && bytes.length && !bytes.subarray(0, 4096).includes(0)) kind = 'sheet';
    const item = { name, bytes, kind };
    if (kind !== named) {
      item.sniffed = kind === 'mec' ? 'A mech file under ' + (named === 'unit' ? 'an MTF unit' : 'a design sheet') +
        '\'s name: shown as the mech file it is.'
        : 'A design sheet under a mech file\'s name: converted as the sheet it is.';
    }
    return item;
  }

  // The files' bytes, as groups of a hundred files each: read together, since
  // one after another the reads would wait on each other; a hundred at a
  // time, so that asking for them all does not hold the page up. A group is
  // asked for when the one before has come, and the page converts the files
  // it has while the browser reads the next. Each file gives its name and
  // its bytes, or why it could not be read.
  function readGroups(files) {
    const readOne = (f) => f.file.arrayBuffer().then((buf) => ({ name: f.name, bytes: new Uint8Array(buf) }),
      (e) => ({ name: f.name, error: (e && e.name === 'NotFoundError') || f.file.size === 0 && f.file.type === ''
        ? 'it is not a file (a folder?)' : String(e && e.message || e) }));
    const groups = [];
    let before = Promise.resolve();
    for (let i = 0; i < files.length; i += 100) {
      const part = files.slice(i, i + 100);
      const last = i + 100 >= files.length;
      before = before.then(() => Promise.all(part.map(readOne))).then((read) => {
        if (last) performance.mark('open-read');
        return read;
      });
      groups.push(before);
    }
    return groups;
  }

  async function openNow(files) {
    if (!files.length) return;
    performance.mark('open-start');
    const gen = generation;
    statusLine.textContent = 'Reading ' + plural(files.length, 'file', 'files') + '…';
    try {
      await loadCore();
    } catch (e) {
      statusLine.textContent = 'The converter could not be loaded: ' + e;
      return;
    }
    // Results cleared meanwhile: this opening shows nothing.
    if (gen !== generation) return;
    const groups = readGroups(files);
    let kinds, first;
    const alone = files.length === 1 ? (await groups[0])[0] : null;
    if (gen !== generation) return;
    if (alone && !alone.error) {
      const item = sniffed(alone.name, alone.bytes);
      const one = item.kind === 'mec' ? showMechFile(item) : item.kind === 'unit' ? showUnit(item) : showSheet(item);
      results.append(one.a);
      first = one.a;
      kinds = one.kinds;
    } else {
      first = article('Batch of ' + plural(files.length, 'file', 'files'), 'batch-result');
      progress.hidden = false;
      progress.max = files.length;
      progress.value = 0;
      try {
        kinds = await showBatch(groups, files.length, first, gen);
      } catch (e) {
        failure(first, e);
        kinds = [];
      }
      progress.hidden = true;
      if (kinds === null) return;  // cleared while it ran
    }
    // The help has done its part once there are results: folded away.
    $('help').open = false;
    performance.mark('open-converted');
    statusLine.textContent = summaryText(kinds) + '.';
    performance.mark('open-end');
    if (first.scrollIntoView && results.children.length > 1) first.scrollIntoView({ block: 'start' });
    // The frame after the results went in is the one that shows them.
    requestAnimationFrame(() => setTimeout(() => performance.mark('open-shown'), 0));
  }

  // A drop: its files, and the .mep, .mec and .mtf files of its folders (and of
  // their folders), each folder's in name order. The entries are taken while
  // the drop lasts; they are read after.
  function dropped(dt) {
    const items = Array.from(dt.items || []).filter((it) => it.kind === 'file');
    const entries = items.map((it) => (it.webkitGetAsEntry ? it.webkitGetAsEntry() : null));
    if (!entries.some((e) => e && e.isDirectory)) return Promise.resolve(Array.from(dt.files || []));
    const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));
    const listOf = (dir) => new Promise((resolve, reject) => {
      const reader = dir.createReader();
      const all = [];
      const more = () => reader.readEntries((batch) => {
        if (!batch.length) resolve(all);
        else { all.push(...batch); more(); }
      }, reject);
      more();
    });
    const out = [];
    async function walk(entry) {
      if (entry.isDirectory) {
        const list = (await listOf(entry)).sort((x, y) => (x.name < y.name ? -1 : x.name > y.name ? 1 : 0));
        for (const e of list) {
          if (e.isDirectory || /\.(mep|mec|mtf)$/i.test(e.name)) await walk(e);
        }
      } else {
        out.push({ file: await fileOf(entry), name: entry.fullPath.replace(/^\//, '') });
      }
    }
    return (async () => {
      for (let i = 0; i < entries.length; ++i) {
        if (entries[i]) await walk(entries[i]);
        else { const f = items[i].getAsFile(); if (f) out.push({ file: f, name: f.name }); }
      }
      return out;
    })();
  }

  function openDropped(dt) {
    dropped(dt).then((files) => {
      if (!files.length) statusLine.textContent = 'Nothing to open: no .mep or .mec files were dropped.';
      else openFiles(files);
    }, (e) => { statusLine.textContent = 'The dropped folder could not be read: ' + (e && e.message || e); });
  }

  fileInput.addEventListener('change', () => {
    openFiles(fileInput.files);
    fileInput.value = '';
  });
  $('clear').addEventListener('click', () => {
    ++generation;
    results.replaceChildren();
    shown = [];
    progress.hidden = true;
    statusLine.textContent = 'Results cleared.';
  });
  $('print-all').addEventListener('click', () => printRecords(null));
  $('example').addEventListener('click', () => {
    const bytes = Uint8Array.from(atob(mep2mecExample.base64), (c) => c.charCodeAt(0));
    openFiles([new File([bytes], mep2mecExample.name)]);
  });

  // Files and folders dropped anywhere on the window are taken.
  let dragDepth = 0;
  window.addEventListener('dragenter', (e) => { e.preventDefault(); ++dragDepth; drop.classList.add('over'); });
  window.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  window.addEventListener('dragleave', () => { if (--dragDepth <= 0) { dragDepth = 0; drop.classList.remove('over'); } });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    dragDepth = 0;
    drop.classList.remove('over');
    if (e.dataTransfer) openDropped(e.dataTransfer);
  });

  loadCore().then(
    () => { statusLine.textContent = 'Ready: open or drop design sheets or mech files.'; },
    (e) => { statusLine.textContent = 'The converter could not be loaded: ' + e; });
  window.mep2mecPage = { openFiles };
})();
