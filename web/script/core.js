// The compiled core and the calls into it: loading it, handing it a file's
// name and bytes, reading its JSON answer and the file that comes with it
// (a mech file, a design sheet), and the core's rules the page asks about
// on their own: what a file is by its first bytes, and the names files are
// saved under.
'use strict';
(function () {
  let loading = null;  // the core's loading, while it lasts
  Page.core = null;    // the compiled core, once it has loaded

  function loadCore() {
    if (!loading) {
      // The module is compiled as the core is made; `ready` follows at once.
      loading = new Promise((resolve) => resolve(createCore()))
        .then((m) => m.ready || m)
        .then((m) => { Page.core = m; performance.mark('core-ready'); return m; });
    }
    return loading;
  }

  // A text in the core's memory, for the call `use`, freed after it.
  function withText(text, use) {
    const m = Page.core;
    const len = m.lengthBytesUTF8(text) + 1;
    const ptr = m._malloc(len);
    try {
      m.stringToUTF8(text, ptr, len);
      return use(ptr);
    } finally {
      m._free(ptr);
    }
  }

  // Calls the glue function `fn` with a text (a file name) and bytes and
  // gives back its result. A core that stopped (out of memory, say) is
  // thrown away and loaded afresh for the next call.
  function callRaw(fn, name, bytes) {
    const m = Page.core;
    const nameLen = m.lengthBytesUTF8(name) + 1;
    const namePtr = m._malloc(nameLen);
    const dataPtr = m._malloc(Math.max(bytes.length, 1));
    try {
      if (!namePtr || !dataPtr) throw new Error('no memory for ' + bytes.length + ' bytes');
      m.stringToUTF8(name, namePtr, nameLen);
      m.HEAPU8.set(bytes, dataPtr);
      return m['_' + fn](namePtr, dataPtr, bytes.length);
    } catch (e) {
      Page.core = null;
      loading = null;
      throw e;
    } finally {
      if (Page.core) {
        m._free(namePtr);
        m._free(dataPtr);
      }
    }
  }

  // The same, for the functions that answer with a JSON text.
  function call(fn, name, bytes) {
    const m = Page.core;
    return JSON.parse(m.UTF8ToString(callRaw(fn, name, bytes)));
  }

  // The file that came with the core's last answer, copied out of its
  // memory before its next call.
  function fileBytes() {
    const m = Page.core;
    const at = m._webFileBytes();
    return m.HEAPU8.slice(at, at + m._webFileLength());
  }

  // What a result of the core's last answer keeps to be opened later, copied
  // out of its memory, or null.
  function keptBytes() {
    const m = Page.core;
    const n = m._webKeptLength();
    return n ? m.HEAPU8.slice(m._webKeptBytes(), m._webKeptBytes() + n) : null;
  }

  // A file name as it is saved, by the core's rule for names every system
  // can hold (see portableName): a code may hold characters that a file
  // system elsewhere reads as a folder, a drive or a wildcard ("..\\x",
  // "C:x"), control bytes, or a device name of Windows.
  function savedName(name) {
    return withText(name, (ptr) => Page.core.UTF8ToString(Page.core._webSavedName(ptr)));
  }

  // The names of files saved together in one zip, in their order, by the
  // core's rule: names alike on a disk that ignores letter case are numbered.
  function folderNames(names) {
    const m = Page.core;
    const bytes = new TextEncoder().encode(names.map((n) => n + '\0').join(''));
    const ptr = m._malloc(Math.max(bytes.length, 1));
    try {
      m.HEAPU8.set(bytes, ptr);
      return JSON.parse(m.UTF8ToString(m._webFolderNames(ptr, bytes.length)));
    } finally {
      m._free(ptr);
    }
  }

  // What a file is, by its content first: one that begins as a mech file
  // does is one, whatever its name. A core that stopped in the batch tells
  // nothing: the file goes by its name.
  function isMechFile(bytes) {
    const m = Page.core;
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

  Object.assign(Page, { loadCore, call, callRaw, fileBytes, keptBytes, savedName, folderNames, isMechFile });
})();
