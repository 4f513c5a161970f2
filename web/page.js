// The page's own script: takes the files the user opens, hands their bytes
// to the core and renders what the core answers. It converts, checks and
// decodes nothing itself. Every text from a file is set as text, never as
// markup.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const results = $('results');
  const fileInput = $('files');
  const drop = $('drop');

  let core = null;      // the compiled core, once it has loaded
  let loading = null;   // its loading, while it lasts
  let serial = 0;       // numbers the results, for their element ids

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

  // The bytes the glue sends as hex digits, two a byte.
  function fromHex(hex) {
    const bytes = new Uint8Array(hex.length >> 1);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
    return bytes;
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

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
    const a = el('a', { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A file name as it is saved: a code may hold characters that a file
  // system elsewhere reads as a folder, a drive or a device ("..\\x",
  // "C:x"), or control bytes; each becomes "_". A zip would otherwise carry
  // them to the computer that unpacks it.
  function savedName(name) {
    return name.replace(/[\\/:*?"<>|\x00-\x1f\x7f]/g, '_');
  }

  function downloadButton(label, name, bytes, type) {
    const b = el('button', { type: 'button', class: /\.mec$/.test(name) ? 'download mec' : 'download', text: label });
    b.addEventListener('click', () => download(savedName(name), typeof bytes === 'function' ? bytes() : bytes, type));
    return b;
  }

  function lines(list, cls) {
    return el('pre', { class: cls || 'plain', text: list.join('\n') });
  }

  function problem(e) {
    return 'The converter stopped on this file: ' + (e && e.message ? e.message : e);
  }

  // A folded section; `make` gives its content, made when it is first
  // unfolded, so a page of many results costs only what is looked at.
  function section(title, cls, open, make) {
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
    if (open) {
      fill();
      d.open = true;
    }
    d.addEventListener('toggle', () => { if (d.open) fill(); });
    return d;
  }

  // The console as the terminal shows it: each run in its text attribute,
  // which ends before the line end, as on the terminal.
  function consoleView(runs) {
    const pre = el('pre', { class: 'console' });
    for (const run of runs) {
      if (run.attr < 0) {
        pre.append(document.createTextNode(run.text));
        continue;
      }
      const body = run.text.replace(/[\r\n]+$/, '');
      let cls = 'fg' + (run.attr & 15) + ' bg' + ((run.attr >> 4) & 7);
      if (run.attr & 128) cls += ' blink';
      pre.append(el('span', { class: cls, text: body }));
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
        ? check.unrecognised + (check.unrecognised === 1 ? ' critical line' : ' critical lines') + ' not recognised'
        : 'Every critical line recognised' }),
      el('table', { class: 'check' }, [head, body]),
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
    return document.importNode(root, true);
  }

  // The record of a mech file, as the core decodes and pictures it.
  function recordView(record, fileName) {
    const box = el('div', { class: 'record' });
    if (record.status !== 0) {
      box.append(el('p', { class: 'error', text: record.stderr.join('\n') }));
      return box;
    }
    box.append(pictureOf(record.svg));
    const svgName = fileName.replace(/\.mec$/i, '') + '.svg';
    box.append(el('p', {}, [
      downloadButton('Download the picture ' + svgName, svgName, new TextEncoder().encode(record.svg), 'image/svg+xml'),
      el('button', { type: 'button', class: 'print', text: 'Print the record sheet' })]));
    // Printing from here prints this record sheet alone.
    box.querySelector('button.print').addEventListener('click', () => {
      const a = box.closest('article');
      document.body.classList.add('printing');
      a.classList.add('printing');
      window.print();
      document.body.classList.remove('printing');
      a.classList.remove('printing');
    });
    box.append(section('As mecdump shows it', 'dump', false, () => [lines(record.text)]));
    return box;
  }

  // Results of one opening are put together aside and shown at once, newest first.
  let pending = null;
  function article(title) {
    const a = el('article', { id: 'result-' + ++serial }, [el('h3', { text: title })]);
    (pending || results).prepend(a);
    return a;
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

  // What mep2mec makes of a sheet, put into `box` (of the result `a`): the
  // file to download (unless a batch decides it), the warnings, the console,
  // the check and the record.
  function fillSheet(box, a, name, bytes, open, inBatch) {
    const conv = call('webConvert', name, bytes);
    const failed = conv.status !== 0;
    if (!inBatch) {
      if (failed) {
        a.classList.add('failed');
        box.append(el('p', { class: 'error', text: conv.stderr[conv.stderr.length - 1] || 'mep2mec: failed' }));
      } else {
        box.append(el('p', {}, [downloadButton('Download ' + conv.file, conv.file, fromHex(conv.mec))]));
      }
      box.append(...optional(warningsView(failed ? conv.stderr.slice(0, -1) : conv.stderr)));
    }
    const parts = el('div', { class: 'parts' });
    box.append(parts);
    parts.append(section('Console', 'console', open, () => [consoleView(conv.console)]));
    // The check unfolds by itself only when it has something to show.
    const n = conv.check.unrecognised;
    parts.append(section('Check of the critical lines: ' + (n ? n + ' not recognised' : 'every line recognised'),
      'check', open && n > 0, () => checkView(conv.check)));
    if (!failed) parts.append(section('Record sheet', 'record', open, () => [recordView(conv.record, conv.file)]));
    return conv;
  }

  function showSheet(name, bytes) {
    const a = article(name);
    try {
      return fillSheet(a, a, name, bytes, true, false);
    } catch (e) {
      failure(a, e);
      return null;
    }
  }

  function showMechFile(name, bytes) {
    const a = article(name);
    try {
      const record = call('webDump', name, bytes);
      if (record.status !== 0) a.classList.add('failed');
      a.append(recordView(record, name));
    } catch (e) {
      failure(a, e);
    }
  }

  // Several sheets are one batch, as mepbatch converts them in the order
  // given: a result for each with its report line and its file, and the
  // batch's summary with all its files in one zip. A sheet's console, check
  // and record are made as mep2mec makes them when it is unfolded (at once
  // for a few sheets).
  function showBatch(sheets) {
    const open = sheets.length <= 3;
    const files = [];
    const batchLines = [];
    core._webBatchBegin();
    for (const s of sheets) {
      const a = article(s.name);
      let one;
      try {
        one = call('webBatchAdd', s.name, s.bytes);
      } catch (e) {
        failure(a, e);
        return null;
      }
      batchLines.push(one.line);
      a.append(el('p', { class: 'batch-line', text: one.line }));
      if (one.written) {
        const bytes = fromHex(one.mec);
        files.push({ name: one.file, bytes });
        a.append(el('p', {}, [downloadButton('Download ' + one.file, one.file, bytes)]));
      } else {
        a.classList.add('failed');
      }
      a.append(...optional(warningsView(one.stderr)));
      const box = section(open ? 'mep2mec ' + s.name : 'Console, check and record', 'sheet', open, () => {
        const inner = document.createDocumentFragment();
        fillSheet(inner, a, s.name, s.bytes, open, true);
        return [inner];
      });
      a.append(box);
    }
    const end = JSON.parse(core.UTF8ToString(core._webBatchEnd()));
    const a = article('Batch of ' + sheets.length + ' sheets');
    a.append(el('p', { class: 'summary', text: end.summary[0] }));
    if (files.length) {
      a.append(el('p', {}, [downloadButton('Download ' + files.length + ' files as mec.zip', 'mec.zip', () => {
        // Two codes may give one saved name ("A:B", "A*B"): the later is numbered.
        const entries = Object.create(null);
        for (const f of files) {
          const saved = savedName(f.name);
          let entry = saved;
          for (let n = 2; entry in entries; ++n) entry = saved.replace(/(\.mec)?$/, ' (' + n + ')$1');
          entries[entry] = f.bytes;
        }
        return fflate.zipSync(entries, { level: 6 });
      }, 'application/zip')]));
    }
    a.append(section('Batch lines', 'batch', false, () => [lines(batchLines.concat(end.summary))]));
    return end;
  }

  // Openings take their turn: one is shown whole before the next begins.
  let queue = Promise.resolve();
  function openFiles(list) {
    const files = Array.from(list);
    queue = queue.then(() => openNow(files), () => openNow(files));
    return queue;
  }

  async function openNow(files) {
    if (!files.length) return;
    performance.mark('open-start');
    statusLine.textContent = 'Reading ' + files.length + (files.length === 1 ? ' file…' : ' files…');
    try {
      await loadCore();
    } catch (e) {
      statusLine.textContent = 'The converter could not be loaded: ' + e;
      return;
    }
    pending = document.createDocumentFragment();
    // Read together: one after another, the reads would wait on each other.
    const read = await Promise.all(files.map((f) => f.arrayBuffer().then((buf) => new Uint8Array(buf), (e) => e)));
    const sheets = [];
    let mechFiles = 0;
    files.forEach((f, i) => {
      const bytes = read[i];
      if (!(bytes instanceof Uint8Array)) {
        failure(article(f.name), bytes);
      } else if (/\.mec$/i.test(f.name)) {
        showMechFile(f.name, bytes);
        ++mechFiles;
      } else {
        sheets.push({ name: f.name, bytes });
      }
    });
    performance.mark('open-read');
    let written = 0, batch = null;
    if (sheets.length === 1) {
      const conv = showSheet(sheets[0].name, sheets[0].bytes);
      if (conv && conv.status === 0) ++written;
    } else if (sheets.length > 1) {
      batch = showBatch(sheets);
    }
    performance.mark('open-converted');
    results.prepend(pending);
    pending = null;
    const parts = [];
    if (sheets.length === 1) parts.push(written + ' of 1 sheet converted');
    if (sheets.length > 1) parts.push(batch ? batch.summary[0] : 'The batch stopped');
    if (mechFiles) parts.push(mechFiles + (mechFiles === 1 ? ' mech file shown' : ' mech files shown'));
    statusLine.textContent = parts.join('; ') + '.';
    performance.mark('open-end');
    // The frame after the results went in is the one that shows them.
    requestAnimationFrame(() => setTimeout(() => performance.mark('open-shown'), 0));
  }

  fileInput.addEventListener('change', () => {
    openFiles(fileInput.files);
    fileInput.value = '';
  });
  $('clear').addEventListener('click', () => {
    results.replaceChildren();
    statusLine.textContent = 'Results cleared.';
  });
  for (const type of ['dragenter', 'dragover']) {
    drop.addEventListener(type, (e) => { e.preventDefault(); drop.classList.add('over'); });
  }
  for (const type of ['dragleave', 'drop']) {
    drop.addEventListener(type, () => drop.classList.remove('over'));
  }
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    openFiles(e.dataTransfer.files);
  });
  // A file dropped beside the zone is not opened by the browser instead.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());

  loadCore().then(
    () => { statusLine.textContent = 'Ready: open or drop design sheets or mech files.'; },
    (e) => { statusLine.textContent = 'The converter could not be loaded: ' + e; });
  window.mep2mecPage = { openFiles };
})();
