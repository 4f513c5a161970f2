// Opening files: the file chooser, drops of files and folders (walked by
// either of the browser's two ways into a dropped folder), reading their
// bytes a hundred at a time, what each file is by its content, and each
// opening shown whole, alone or as a batch, before the next begins. Then the
// page's buttons, and the core's loading.
'use strict';
(function () {
  const { el, $, plural, statusLine, progress, results } = Page;
  const fileInput = $('files');
  const drop = $('drop');

  let serial = 0;        // numbers the results, for their element ids
  Page.generation = 0;   // counts the clearings: a batch still running stops at the next

  function article(title, cls) {
    return el('article', { id: 'result-' + ++serial, class: cls || 'result', 'aria-labelledby': 'result-' + serial + '-title' },
      [el('h3', { id: 'result-' + serial + '-title', text: title })]);
  }

  // What a file is, by its content first: one that begins as a mech file
  // does is one, whatever its name; a `.mec` that does not and holds text is
  // taken as a sheet. Anything else goes by its name.
  function sniffed(name, bytes) {
    const named = /\.mec$/i.test(name) ? 'mec' : /\.mtf$/i.test(name) ? 'unit' : 'sheet';
    let kind = named;
    if (Page.isMechFile(bytes)) kind = 'mec';
    else if (named === 'mec' && bytes.length && !bytes.subarray(0, 4096).includes(0)) kind = 'sheet';
    const item = { name, bytes, kind };
    if (kind !== named) {
      item.sniffed = kind === 'mec' ? 'A mech file under ' + (named === 'unit' ? 'an MTF unit' : 'a design sheet') +
        '\'s name: shown as the mech file it is.'
        : 'A design sheet under a mech file\'s name: converted as the sheet it is.';
    }
    return item;
  }

  // One file alone: its result, whole.
  function showOne(item) {
    const a = article(item.name);
    let r;
    try {
      if (item.kind === 'mec') r = Page.fromDump(item, Page.call('webDump', item.name, item.bytes), true);
      else r = Page.fromConvert(item, Page.call('webConvert', item.name, item.bytes), Page.fileBytes());
    } catch (e) {
      r = Page.stopped(item, Page.problem(e));
    }
    a.classList.add(r.outcome.kind);
    Page.draw(a, r, true);
    if (Page.hasPicture(r)) Page.shown.push(r);
    return { a, kinds: [r.outcome.kind] };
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

  // Openings take their turn: one is shown whole before the next begins.
  let queue = Promise.resolve();
  function openFiles(list) {
    const files = Array.from(list, (f) => (f instanceof File ? { file: f, name: f.name } : f));
    queue = queue.then(() => openNow(files), () => openNow(files));
    return queue;
  }

  async function openNow(files) {
    if (!files.length) return;
    performance.mark('open-start');
    const gen = Page.generation;
    statusLine.textContent = 'Reading ' + plural(files.length, 'file', 'files') + '…';
    try {
      await Page.loadCore();
    } catch (e) {
      statusLine.textContent = 'The converter could not be loaded: ' + e;
      return;
    }
    // Results cleared meanwhile: this opening shows nothing.
    if (gen !== Page.generation) return;
    const groups = readGroups(files);
    let kinds, first;
    const alone = files.length === 1 ? (await groups[0])[0] : null;
    if (gen !== Page.generation) return;
    if (alone && !alone.error) {
      const one = showOne(sniffed(alone.name, alone.bytes));
      results.append(one.a);
      first = one.a;
      kinds = one.kinds;
    } else {
      first = article('Batch of ' + plural(files.length, 'file', 'files'), 'batch-result');
      progress.hidden = false;
      progress.max = files.length;
      progress.value = 0;
      try {
        kinds = await Page.showBatch(groups, files.length, first, gen);
      } catch (e) {
        first.classList.add('failed');
        first.append(el('p', { class: 'error', text: Page.problem(e) }));
        kinds = [];
      }
      progress.hidden = true;
      if (kinds === null) return;  // cleared while it ran
    }
    // The help has done its part once there are results: folded away.
    $('help').open = false;
    Page.offerPrint();
    performance.mark('open-converted');
    statusLine.textContent = Page.summaryText(kinds) + '.';
    performance.mark('open-end');
    if (first.scrollIntoView && results.children.length > 1) first.scrollIntoView({ block: 'start' });
    // The frame after the results went in is the one that shows them.
    requestAnimationFrame(() => setTimeout(() => performance.mark('open-shown'), 0));
  }

  // The files a folder holds that the page takes: sheets, mech files and
  // MTF units, in name order, and those of the folders inside it.
  const taken = (name) => /\.(mep|mec|mtf)$/i.test(name);
  const byName = (x, y) => (x.name < y.name ? -1 : x.name > y.name ? 1 : 0);

  // A folder through the entries of webkitGetAsEntry: read a few at a time.
  async function walkEntry(entry, out) {
    if (entry.isDirectory) {
      const list = await new Promise((resolve, reject) => {
        const reader = entry.createReader();
        const all = [];
        const more = () => reader.readEntries((batch) => {
          if (!batch.length) resolve(all);
          else { all.push(...batch); more(); }
        }, reject);
        more();
      });
      for (const e of list.sort(byName)) if (e.isDirectory || taken(e.name)) await walkEntry(e, out);
    } else {
      out.push({ file: await new Promise((resolve, reject) => entry.file(resolve, reject)),
        name: entry.fullPath.replace(/^\//, '') });
    }
  }

  // A folder through the handles of getAsFileSystemHandle, where the entries
  // fail (a page opened from the file system, in some browsers).
  async function walkHandle(handle, path, out) {
    if (handle.kind === 'directory') {
      const list = [];
      for await (const h of handle.values()) list.push(h);
      for (const h of list.sort(byName)) {
        if (h.kind === 'directory' || taken(h.name)) await walkHandle(h, path + handle.name + '/', out);
      }
    } else {
      out.push({ file: await handle.getFile(), name: path + handle.name });
    }
  }

  // A drop: its files, and the taken files of its folders. The entries and
  // handles are asked for while the drop lasts; they are read after.
  function dropped(dt) {
    const items = Array.from(dt.items || []).filter((it) => it.kind === 'file');
    const entries = items.map((it) => (it.webkitGetAsEntry ? it.webkitGetAsEntry() : null));
    const handles = items.map((it) => (it.getAsFileSystemHandle ? it.getAsFileSystemHandle() : null));
    // Files alone are taken as the drop gives them.
    if (!entries.some((e) => e && e.isDirectory) && !handles.some((h) => h)) return Promise.resolve(Array.from(dt.files || []));
    const plainFiles = items.map((it) => it.getAsFile());
    return (async () => {
      const out = [];
      for (let i = 0; i < items.length; ++i) {
        const entry = entries[i];
        let done = false;
        if (entry && entry.isDirectory) {
          const part = [];
          try {
            await walkEntry(entry, part);
            out.push(...part);
            done = true;
          } catch (e) {
            done = false;
          }
        }
        if (!done && handles[i]) {
          const handle = await handles[i].catch(() => null);
          if (handle && handle.kind === 'directory') {
            const part = [];
            await walkHandle(handle, '', part);
            out.push(...part);
            done = true;
          }
        }
        if (!done && entry && entry.isDirectory) throw new Error('folder');
        if (!done && plainFiles[i]) out.push({ file: plainFiles[i], name: plainFiles[i].name });
      }
      return out;
    })();
  }

  function openDropped(dt) {
    dropped(dt).then((files) => {
      if (!files.length) statusLine.textContent = 'Nothing to open: the drop held no design sheets, mech files or MTF units.';
      else openFiles(files);
    }, () => {
      statusLine.textContent = 'This browser does not let the page read a dropped folder here. ' +
        'Open the folder\'s files with the file chooser instead (select them all in the folder).';
    });
  }

  fileInput.addEventListener('change', () => {
    openFiles(fileInput.files);
    fileInput.value = '';
  });
  $('clear').addEventListener('click', () => {
    ++Page.generation;
    results.replaceChildren();
    Page.shown = [];
    Page.offerPrint();
    progress.hidden = true;
    statusLine.textContent = 'Results cleared.';
  });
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

  Page.sniffed = sniffed;
  Page.offerPrint();
  Page.loadCore().then(
    () => { statusLine.textContent = 'Ready: open or drop design sheets, MTF units or mech files.'; },
    (e) => { statusLine.textContent = 'The converter could not be loaded: ' + e; });
  window.mep2mecPage = { openFiles };
})();
