// Input nobody meant as a sheet, and a page used from the keyboard alone.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { after, before, test } = require('node:test');
const { unzipSync } = require('fflate');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

// Deterministic noise: a binary file that is no sheet.
function noise(len) {
  const bytes = Buffer.alloc(len);
  let x = 12345;
  for (let i = 0; i < len; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

const xss = '<img src=x onerror=alert(1)>';

// Each sheet, and what mep2mec itself does with it in a folder of its own.
function hostileSheets(dir) {
  const example = fs.readFileSync(path.join(b.example, 'kestrel.mep'));
  const cases = [
    ['empty.mep', Buffer.alloc(0)],
    ['noise.mep', noise(3000)],
    // 50 MB on the first line, which the run skips, then the example's lines.
    ['large.mep', Buffer.concat([Buffer.alloc(50 * 1024 * 1024, 'x'), example.subarray(example.indexOf('\n'))])],
    [xss + '.mep', b.sheetWith('XSS-1', xss)],
  ];
  return cases.map(([name, bytes]) => {
    const own = fs.mkdtempSync(path.join(dir, 'case-'));
    fs.writeFileSync(path.join(own, name), bytes);
    const run = b.native('mep2mec', [name.slice(0, -4)], own);
    // A code may hold any bytes: the names are taken as bytes.
    const written = fs.readdirSync(own, { encoding: 'buffer' }).filter((f) => f.toString('latin1').endsWith('.mec'));
    const read = (f) => fs.readFileSync(Buffer.concat([Buffer.from(own + '/'), f]));
    return { name, file: path.join(own, name), run, written: written.map(read), names: written.map(String) };
  });
}

// A program's line as the page says it beside the file: without the
// program's and the file's names before it.
const said = (line, name) => line.replace('mep2mec: ' + name + ': ', '').replace(/^mep2mec: /, '');

test('hostile sheets: each gets mep2mec\'s own result, nothing runs, and the page stays usable', async (t) => {
  const cases = hostileSheets(b.tempDir(t, 'hostile'));
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  for (const c of cases) {
    await b.openFiles(page, c.file);
    const result = page.locator('#results > article').last();
    assert.equal(await result.locator('h3').textContent(), c.name);
    // Status 0 or 2: the file was written (2: something may be missing from it).
    const written = c.run.status !== 1;
    if (written && c.names[0] === '.mec') {
      // A sheet without a code: mep2mec writes the hidden '.mec' and warns;
      // the page saves no file without a name.
      assert.equal(await result.locator('button.mec').count(), 0, c.name);
      assert.match(await result.locator('.outcome').textContent(), /No file is saved/, c.name);
      assert.match(c.run.stderr, /the code is empty/, c.name);
    } else if (written) {
      assert.equal(c.written.length, 1, c.name);
      const file = await b.downloaded(page, () => result.locator('button.mec').click());
      assert.deepEqual(file.bytes, c.written[0], c.name);
      // The sheet's flaws stand in the first line; the other warnings below it.
      // (The core's own word on them, for all but the 50 MB sheet, which has none.)
      // A native line that the file's name cannot be copied to Windows is not
      // the page's: it saves every file under a name any system holds.
      const { flaws } = fs.statSync(c.file).size < 1e6 ? await b.coreAnswer(page, 'webConvert', c.name, fs.readFileSync(c.file))
        : { flaws: {} };
      const warnings = c.run.stderr.split('\n').filter((l) => l && !/ cannot be copied to Windows$/.test(l))
        .map((l) => said(l, c.name)).filter((l) => l !== flaws.warning);
      assert.deepEqual(await result.locator('.warnings li').allTextContents(), warnings, c.name);
    } else {
      assert.equal(await result.locator('.outcome .error').textContent(), said(c.run.stderr.trim(), c.name) + '.', c.name);
    }
  }
  // The design named in markup: its text is shown, no element made of it.
  const shown = await page.locator('#results > article').last().textContent();
  assert.ok(shown.includes('XSS-1 ' + xss));
  assert.equal(await page.locator('#results img, #results script').count(), 0);

  // Every earlier result is still there, and the page converts as before.
  assert.equal(await page.locator('#results > article').count(), cases.length + 1);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  const again = page.locator('#results > article').last();
  const file = await b.downloaded(page, () => again.getByRole('button', { name: 'Download KTR-5S.mec' }).click());
  assert.deepEqual(file.bytes, fs.readFileSync(path.join(b.example, 'KTR-5S.mec')));
  assert.deepEqual(page.problems, []);
});

// Codes a sheet may give that name no plain file elsewhere: written as they
// are by mepbatch here, but a zip unpacked on another system would take a
// backslash or a colon as a folder or a drive.
test('codes that read as paths elsewhere: the zip holds mepbatch\'s files under plain, distinct names', async (t) => {
  const dir = b.tempDir(t, 'paths');
  const codes = ['..\\..\\evil', 'C:evil', 'A\x1bB\x7f', 'A*B', 'A_B', 'PLAIN-1'];
  const names = codes.map((code, i) => {
    const name = 'path' + i + '.mep';
    fs.writeFileSync(path.join(dir, name), b.sheetWith(code, 'Path ' + i));
    return name;
  });
  const run = b.native('mepbatch', names, dir);
  assert.equal(run.status, 0, run.stderr);
  const expected = fs.readdirSync(dir, { encoding: 'buffer' }).filter((f) => f.toString('latin1').endsWith('.mec'))
    .map((f) => fs.readFileSync(Buffer.concat([Buffer.from(dir + '/'), f])));
  assert.equal(expected.length, codes.length);

  const page = await b.openPage(browser, t);
  await b.openFiles(page, names.map((n) => path.join(dir, n)));
  const batch = page.locator('#results > article').first();
  const zip = await b.downloaded(page, () => batch.getByRole('button', { name: /as mec\.zip/ }).click());
  const files = unzipSync(new Uint8Array(zip.bytes));
  const entries = Object.keys(files);
  assert.equal(entries.length, codes.length, entries.join(' '));
  for (const e of entries) assert.match(e, /^[^\\/:*?"<>|\x00-\x1f\x7f]+\.mec$/, JSON.stringify(e));
  assert.ok(entries.includes('PLAIN-1.mec'));
  const sorted = (list) => list.map((x) => Buffer.from(x).toString('hex')).sort();
  assert.deepEqual(sorted(Object.values(files)), sorted(expected));

  assert.deepEqual(page.problems, []);
});

// Codes that name a file on Linux but none on Windows or on a disk that
// ignores letter case: device names, and codes that differ only in case.
test('names for other file systems: device names get a prefix, names alike but for case a number', async (t) => {
  const dir = b.tempDir(t, 'devices');
  const codes = ['CON', 'con', 'nul', 'Aux', 'COM1', 'lpt9', 'AUX.1', 'abc', 'ABC', 'PLAIN-2'];
  const names = codes.map((code, i) => {
    const name = 'dev' + i + '.mep';
    fs.writeFileSync(path.join(dir, name), b.sheetWith(code, 'Device ' + i));
    return name;
  });
  const run = b.native('mepbatch', names, dir);
  assert.equal(run.status, 0, run.stderr);
  const expected = codes.map((c) => fs.readFileSync(path.join(dir, c + '.mec')));

  const page = await b.openPage(browser, t);
  await b.openFiles(page, names.map((n) => path.join(dir, n)));
  const batch = page.locator('#results > article').first();
  const zip = await b.downloaded(page, () => batch.getByRole('button', { name: /as mec\.zip/ }).click());
  const files = unzipSync(new Uint8Array(zip.bytes));
  const entries = Object.keys(files);
  assert.deepEqual(entries.sort(), ['_AUX.1.mec', '_Aux.mec', '_COM1.mec', '_CON.mec', '_con (2).mec', '_lpt9.mec',
    '_nul.mec', 'ABC (2).mec', 'PLAIN-2.mec', 'abc.mec'].sort());
  // What a Windows disk would make of them: every name a file, none taken twice.
  const device = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i;
  for (const e of entries) assert.doesNotMatch(e, device, e);
  assert.equal(new Set(entries.map((e) => e.toLowerCase())).size, codes.length);
  const sorted = (list) => list.map((x) => Buffer.from(x).toString('hex')).sort();
  assert.deepEqual(sorted(Object.values(files)), sorted(expected));

  // One sheet alone: its download is named the same way.
  await b.openFiles(page, path.join(dir, 'dev1.mep'));
  const one = page.locator('#results > article').last();
  // The button names the file it saves, and says why it differs from the code.
  const file = await b.downloaded(page, () => one.getByRole('button', { name: 'Download _con.mec', exact: true }).click());
  assert.equal(file.name, '_con.mec');
  assert.match(await one.locator('.outcome .renamed').textContent(), /^Saved as _con\.mec, not con\.mec: .*device name/);
  assert.deepEqual(file.bytes, expected[1]);
  assert.deepEqual(page.problems, []);
});

// Presses Tab until the focused element is the one `selector` finds.
async function tabTo(page, selector) {
  for (let i = 0; i < 100; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement === document.querySelector(s), selector)) return;
  }
  throw new Error('Tab never reaches ' + selector);
}

test('keyboard only: open, fold, download, zip and clear with Tab and Enter', async (t) => {
  const page = await b.openPage(browser, t);
  // Waiting for the chooser first: the driver takes a moment to be ready to
  // catch it, and the chooser would open unseen before.
  const choosing = page.waitForEvent('filechooser');
  await tabTo(page, '#files');
  await page.keyboard.press('Enter');
  const chooser = await choosing;
  assert.ok(chooser.isMultiple());
  const dir = b.tempDir(t, 'keys');
  fs.writeFileSync(path.join(dir, 'other.mep'), b.sheetWith('OTH-1', 'Other'));
  await chooser.setFiles([path.join(b.example, 'kestrel.mep'), path.join(dir, 'other.mep')]);
  await page.waitForFunction(() => /^2 files: 2 converted/.test(document.getElementById('status').textContent));

  const batch = '#results > article:nth-child(1)';
  await tabTo(page, batch + ' button.download');
  const zip = await b.downloaded(page, () => page.keyboard.press('Enter'));
  assert.equal(zip.name, 'mec.zip');

  // The first row: its file, then its whole result unfolded below it.
  const row = batch + ' tr.row:nth-child(1)';
  await tabTo(page, row + ' button.mec');
  const mec = await b.downloaded(page, () => page.keyboard.press('Enter'));
  assert.deepEqual(mec.bytes, fs.readFileSync(path.join(b.example, 'KTR-5S.mec')));
  await page.focus('body');
  await tabTo(page, row + ' button.open');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator(row + ' button.open').getAttribute('aria-expanded'), 'true');
  const console = batch + ' tr.detail details.console';
  await tabTo(page, console + ' > summary');
  const open = () => page.evaluate((s) => document.querySelector(s).open, console);
  assert.equal(await open(), false);
  await page.keyboard.press('Enter');
  assert.equal(await open(), true);
  // The console's block scrolls, so it takes the focus too.
  await tabTo(page, console + ' pre.console');

  await page.focus('body');
  await tabTo(page, '#clear');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#results > article').count(), 0);
  assert.deepEqual(page.problems, []);
});
