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

  function downloadButton(label, name, bytes, type) {
    const b = el('button', { type: 'button', class: 'download', text: label });
    b.addEventListener('click', () => download(name, bytes, type));
    return b;
  }

  function lines(list, cls) {
    return el('pre', { class: cls || 'plain', text: list.join('\n') });
  }

  // The console as the terminal shows it: each run in its text attribute.
  function consoleView(runs) {
    const pre = el('pre', { class: 'console' });
    for (const run of runs) {
      if (run.attr < 0) {
        pre.append(document.createTextNode(run.text));
        continue;
      }
      let cls = 'fg' + (run.attr & 15) + ' bg' + ((run.attr >> 4) & 7);
      if (run.attr & 128) cls += ' blink';
      pre.append(el('span', { class: cls, text: run.text }));
    }
    return pre;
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
        d.append(el('p', { class: 'error', text: 'The converter stopped on this file: ' + (e && e.message ? e.message : e) }));
      }
    };
    if (open) {
      fill();
      d.open = true;
    }
    d.addEventListener('toggle', () => { if (d.open) fill(); });
    return d;
  }

  // The record of a mech file, as the core decodes it.
  function recordView(dump) {
    const box = el('div', { class: 'record' });
    if (dump.status !== 0) {
      box.append(el('p', { class: 'error', text: dump.stderr.join('\n') }));
      return box;
    }
    box.append(lines(dump.text));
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
    a.append(el('p', { class: 'error', text: 'The converter stopped on this file: ' + (e && e.message ? e.message : e) }));
  }

  // What mep2mec makes of one sheet, put into `box`: the file to download,
  // the warnings, the console, and the check and the record as sections.
  function fillSheet(box, a, name, bytes, open) {
    const conv = call('webConvert', name, bytes);
    const warnings = conv.status === 0 ? conv.stderr : conv.stderr.slice(0, -1);
    if (conv.status !== 0) {
      a.classList.add('failed');
      box.append(el('p', { class: 'error', text: conv.stderr[conv.stderr.length - 1] || 'mep2mec: failed' }));
    } else {
      box.append(el('p', {}, [downloadButton('Download ' + conv.file, conv.file, fromHex(conv.mec))]));
    }
    if (warnings.length) box.append(el('ul', { class: 'warnings' }, warnings.map((w) => el('li', { text: w }))));
    if (conv.console) box.append(section('Console', 'console', open, () => [consoleView(conv.console)]));
    box.append(section('Check of the critical lines', 'check', open, () => {
      const check = call('webCheck', name, bytes);
      return [lines(check.lines.concat(check.stderr))];
    }));
    if (conv.status === 0) {
      box.append(section('Record sheet', 'record', open, () =>
        [recordView(call('webDump', conv.file, fromHex(conv.mec)))]));
    }
    return conv;
  }

  // A sheet opened alone or with a few others is converted at once; one of
  // many is converted when its result is unfolded, the batch having said
  // what became of it.
  function showSheet(name, bytes, open) {
    const a = article(name);
    if (!open) {
      a.append(section('mep2mec ' + name, 'sheet', false, () => {
        const box = document.createDocumentFragment();
        fillSheet(box, a, name, bytes, true);
        return [box];
      }));
      return null;
    }
    try {
      return fillSheet(a, a, name, bytes, true);
    } catch (e) {
      failure(a, e);
      return null;
    }
  }

  function showMechFile(name, bytes) {
    const a = article(name);
    try {
      const dump = call('webDump', name, bytes);
      if (dump.status !== 0) a.classList.add('failed');
      a.append(recordView(dump));
    } catch (e) {
      failure(a, e);
    }
  }

  // Several sheets also go through the batch: its lines, its summary and all
  // its files in one zip.
  function showBatch(sheets) {
    const a = article('Batch of ' + sheets.length + ' sheets');
    let batch;
    try {
      core._webBatchBegin();
      const refused = [];
      for (const s of sheets) {
        if (callRaw('webBatchAdd', s.name, s.bytes) !== 0) refused.push(s.name);
      }
      performance.mark('batch-added');
      const text = core.UTF8ToString(core._webBatchRun());
      performance.mark('batch-run');
      batch = JSON.parse(text);
      performance.mark('batch-parsed');
      if (refused.length) batch.stderr.push('not in the batch, a sheet of the same name is: ' + refused.join(' '));
    } catch (e) {
      failure(a, e);
      return;
    }
    const summary = batch.lines.find((l) => /^Converted \d+ of \d+ sheets$/.test(l)) || '';
    a.append(el('p', { class: 'summary', text: summary }));
    if (batch.files.length) {
      const b = el('button', { type: 'button', class: 'download', text: 'Download ' + batch.files.length + ' files as mec.zip' });
      b.addEventListener('click', () => {
        const files = {};
        for (const f of batch.files) files[f.name] = fromHex(f.mec);
        download('mec.zip', fflate.zipSync(files, { level: 6 }), 'application/zip');
      });
      a.append(el('p', {}, [b]));
    }
    a.append(section('Batch lines', 'batch', false, () => [lines(batch.lines.concat(batch.stderr))]));
    return batch;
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
    // Many sheets: each one's result stays folded, so the page stays short.
    const open = sheets.length <= 3;
    let written = 0;
    for (const s of sheets) {
      if (!core) await loadCore();
      const conv = showSheet(s.name, s.bytes, open);
      if (conv && conv.status === 0) ++written;
    }
    performance.mark('open-sheets');
    let batch = null;
    if (sheets.length > 1) {
      if (!core) await loadCore();
      batch = showBatch(sheets);
    }
    results.prepend(pending);
    pending = null;
    const parts = [];
    if (sheets.length) parts.push(batch ? batch.lines.find((l) => /^Converted /.test(l)) : written + ' of 1 sheet converted');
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
