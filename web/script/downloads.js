// Downloads: a file saved under the name its button shows (the core's
// portable name, with a note where it differs from the code), files made
// when their button is pressed, and a batch's files in one zip under names
// the core makes distinct.
'use strict';
(function () {
  const { el, statusLine } = Page;

  // Saves `bytes` (or what the function `bytes` makes) as the file `name`,
  // already a saved name. A core that stopped is loaded afresh first, so
  // that earlier results still download what they make when asked.
  function download(name, bytes, type) {
    Page.loadCore().then(() => save(name, typeof bytes === 'function' ? bytes() : bytes, type),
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

  // A button that saves the file `name` under its saved name, which the
  // button shows: "Download KTR-5S.mec".
  function downloadButton(label, name, bytes, type) {
    const saved = Page.savedName(name);
    const b = el('button', { type: 'button', class: /\.mec$/.test(name) ? 'download mec' : 'download', text: label + ' ' + saved });
    b.addEventListener('click', () => download(saved, bytes, type));
    return b;
  }

  // Why a file is saved under another name than its code gives, or null.
  function renamedNote(file, saved) {
    if (!file || file === saved) return null;
    const why = saved === '_' + file ? 'it is a device name of Windows, which no file can take'
      : 'a file name on some systems cannot hold \\ / : * ? " < > |, control characters or dots before its name';
    return el('span', { class: 'note renamed', text: 'Saved as ' + saved + ', not ' + file + ': ' + why + '.' });
  }

  // A batch's files in one zip, under the names the core makes distinct.
  function zipOf(rows) {
    const names = Page.folderNames(rows.map((r) => r.file));
    const entries = Object.create(null);
    rows.forEach((r, i) => { entries[names[i]] = r.mec; });
    return fflate.zipSync(entries, { level: 6 });
  }

  Object.assign(Page, { download, downloadButton, renamedNote, zipOf });
})();
