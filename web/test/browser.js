// What the page's tests share: headless Chromium from the system driven by
// playwright-core (which brings no browser of its own), the built page opened
// from the file system, the native programs to compare with, and sheets made
// from the example.
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const root = path.join(__dirname, '..', '..');
// The page under test: the one built, or $MEP2MEC_PAGE (an earlier build,
// say, to see a test fail on the page it was written against).
const pagePath = process.env.MEP2MEC_PAGE || path.join(root, 'build-web', 'index.html');
const pageUrl = 'file://' + pagePath;
const nativeDir = process.env.MEP2MEC_BUILD || path.join(root, 'build');
const example = path.join(root, 'examples');

// Chromium: $CHROMIUM, else the first chromium on PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run'],
  });
}

// A fresh page, ready to convert, that fails the test on any script error,
// any dialog and any request that leaves the file system.
async function openPage(browser, t) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('dialog', (d) => { problems.push('dialog: ' + d.message()); d.dismiss(); });
  page.on('request', (r) => { if (!/^(file|blob|data):/.test(r.url())) problems.push('request: ' + r.url()); });
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Ready'));
  page.problems = problems;
  if (t) t.after(() => context.close());
  return page;
}

// Opens `files` (paths, or {name, mimeType, buffer}) through the file chooser
// and waits until the page says it is done with them.
async function openFiles(page, files) {
  const before = await page.locator('#results > article').count();
  await page.setInputFiles('#files', files);
  await page.waitForFunction((n) => document.querySelectorAll('#results > article').length > n &&
    !/^(Reading|Converting)/.test(document.getElementById('status').textContent), before, { timeout: 120000 });
}

// Calls the glue function `fn` of a core of the test's own in the page with
// a file name and its bytes; gives its JSON answer, with the file that comes
// with it (`fileBytes`, read from the core's memory as the page reads it).
function coreAnswer(page, fn, name, bytes) {
  return page.evaluate(async ({ fn, name, data }) => {
    if (!window.testCore) window.testCore = await Promise.resolve(createCore()).then((m) => m.ready || m);
    const m = window.testCore;
    const nameLen = m.lengthBytesUTF8(name) + 1;
    const namePtr = m._malloc(nameLen);
    const dataPtr = m._malloc(Math.max(data.length, 1));
    m.stringToUTF8(name, namePtr, nameLen);
    m.HEAPU8.set(data, dataPtr);
    if (fn === 'webBatchAdd') m._webBatchBegin();
    const answer = JSON.parse(m.UTF8ToString(m['_' + fn](namePtr, dataPtr, data.length)));
    const at = m._webFileBytes();
    answer.fileBytes = Array.from(m.HEAPU8.subarray(at, at + m._webFileLength()));
    m._free(namePtr);
    m._free(dataPtr);
    return answer;
  }, { fn, name, data: Array.from(bytes) });
}

// The browser's own accessibility tree of the page: its nodes, each with
// its role, name and properties, as assistive technology is given them.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role && n.role.value, name: n.name && n.name.value,
    props: Object.fromEntries((n.properties || []).map((p) => [p.name, p.value.value])) }));
}

// The bytes of the download that `action` starts.
async function downloaded(page, action) {
  const [dl] = await Promise.all([page.waitForEvent('download'), action()]);
  return { name: dl.suggestedFilename(), bytes: fs.readFileSync(await dl.path()) };
}

function tempDir(t, label) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mep2mec-web-' + label + '-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Runs the native program `prog` in `cwd`; its status and output.
function native(prog, args, cwd) {
  const r = spawnSync(path.join(nativeDir, prog), args, { cwd, encoding: 'latin1' });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// The example sheet with line 2 (code and name) replaced and, for variety,
// its tons line (line 12) too.
const exampleSheet = fs.readFileSync(path.join(example, 'kestrel.mep'), 'latin1');
function sheetWith(code, name, tons) {
  const lines = exampleSheet.split('\n');
  lines[1] = 'Mech ' + code + ' ' + name + '\r';
  if (tons !== undefined) lines[11] = String(tons) + '\r';
  return Buffer.from(lines.join('\n'), 'latin1');
}

module.exports = {
  root, pagePath, pageUrl, nativeDir, example, launch, openPage, openFiles, coreAnswer, downloaded, tempDir, native, sheetWith,
  accessibilityTree,
  execFileSync,
};
