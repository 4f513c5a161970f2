// The page does what the programs do: the example converted byte for byte,
// a batch zipped as mepbatch writes it, the check of a sheet with typos, and
// mech files opened, well formed or not.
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

test('the example through the file chooser: the mech file and the console as mep2mec gives them', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  const result = page.locator('#results > article').first();
  const file = await b.downloaded(page, () => result.getByRole('button', { name: 'Download KTR-5S.mec' }).click());
  assert.equal(file.name, 'KTR-5S.mec');
  assert.deepEqual(file.bytes, fs.readFileSync(path.join(b.example, 'KTR-5S.mec')));

  const shown = await result.locator('pre.console').evaluate((pre) => pre.textContent);
  assert.equal(shown, fs.readFileSync(path.join(b.example, 'kestrel.out'), 'latin1'));

  // The rear search's trace lines in green on black, as on a terminal.
  const spans = await result.locator('pre.console span').evaluateAll((all) =>
    all.map((s) => [s.className, getComputedStyle(s).color, getComputedStyle(s).backgroundColor]));
  assert.equal(spans.length, 4);
  for (const s of spans.slice(0, 3)) assert.deepEqual(s, ['fg2 bg0', 'rgb(0, 170, 0)', 'rgb(0, 0, 0)']);
  assert.deepEqual(page.problems, []);
});

// The confirmation line of a rear weapon takes the row it matched as its
// text attribute: low four bits the foreground, bits 4-6 the background.
test('the rear search\'s confirmation line in the attribute of the row it found', async (t) => {
  const page = await b.openPage(browser, t);
  const cases = [
    ['(R) Medium Laser', 2, 'fg2 bg0', 'rgb(0, 170, 0)', 'rgb(0, 0, 0)'],
    ['(R) Large Laser      ', 1, 'fg1 bg0', 'rgb(0, 0, 170)', 'rgb(0, 0, 0)'],
    ['(R) ER Medium Laser  ', 18, 'fg2 bg1', 'rgb(0, 170, 0)', 'rgb(0, 0, 170)'],
  ];
  const sheet = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1');
  for (const [text, row, cls, fg, bg] of cases) {
    const name = 'rear' + row + '.mep';
    await b.openFiles(page, { name, mimeType: 'text/plain',
      buffer: Buffer.from(sheet.replace('11 CT  (R) Medium Laser', '11 CT  ' + text), 'latin1') });
    const spans = await page.locator('#results > article').first().locator('pre.console span').evaluateAll((all) =>
      all.map((s) => [s.className, s.textContent, getComputedStyle(s).color, getComputedStyle(s).backgroundColor]));
    assert.deepEqual(spans[spans.length - 1], [cls, '11 >' + text + '<', fg, bg], name);
    assert.equal(spans.length, row + 2, name + ': one trace line for each row examined');
  }
});

// 200 sheets: distinct codes, four that repeat an earlier code (not written,
// counted as failed) and different tons, so the files differ.
function batchSheets(dir) {
  const names = [];
  for (let i = 0; i < 200; ++i) {
    const code = i % 50 === 49 ? 'GEN-' + (i - 7) : 'GEN-' + i;
    const name = 'sheet' + String(i).padStart(3, '0') + '.mep';
    fs.writeFileSync(path.join(dir, name), b.sheetWith(code, 'Generated ' + i, 20 + (i % 17) * 5));
    names.push(name);
  }
  return names;
}

test('200 sheets at once: the zip holds exactly what mepbatch writes, and its summary', async (t) => {
  const sheets = b.tempDir(t, 'sheets');
  const names = batchSheets(sheets);
  const nativeOut = b.tempDir(t, 'native');
  const run = b.native('mepbatch', ['-o', nativeOut, sheets], sheets);
  assert.equal(run.status, 1, 'the repeated codes fail in mepbatch too');
  const expected = {};
  for (const f of fs.readdirSync(nativeOut)) expected[f] = fs.readFileSync(path.join(nativeOut, f));
  assert.equal(Object.keys(expected).length, 196);

  const page = await b.openPage(browser, t);
  // Shuffled: the batch goes in name order whatever order they were opened in.
  const shuffled = names.map((n, i) => names[(i * 7) % names.length]);
  await b.openFiles(page, shuffled.map((n) => path.join(sheets, n)));
  const batch = page.locator('#results > article').first();
  const summary = run.stdout.split('\n').find((l) => l.startsWith('Converted '));
  assert.equal(summary, 'Converted 196 of 200 sheets');
  assert.equal(await batch.locator('.summary').textContent(), summary);
  assert.match(await page.locator('#status').textContent(), new RegExp(summary));

  const zip = await b.downloaded(page, () => batch.getByRole('button', { name: /as mec\.zip/ }).click());
  const files = unzipSync(new Uint8Array(zip.bytes));
  assert.deepEqual(Object.keys(files).sort(), Object.keys(expected).sort());
  for (const [name, bytes] of Object.entries(expected)) assert.deepEqual(Buffer.from(files[name]), bytes, name);
  assert.equal(await page.locator('#results > article').count(), 201, 'one result for each sheet and the batch');
  assert.deepEqual(page.problems, []);
});

test('the typo fixture: every line as mepcheck reports it, unrecognised ones with their nearest text', async (t) => {
  const fixtures = path.join(b.root, 'tests', 'fixtures');
  const expected = b.native('mepcheck', ['typos'], fixtures);
  assert.equal(expected.status, 2);
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(fixtures, 'typos.mep'));
  const check = page.locator('#results > article').first().locator('details.check');
  const shown = await check.evaluate((d) => d.querySelector('pre').textContent);
  assert.equal(shown + '\n', Buffer.from(expected.stdout, 'latin1').toString('utf8'));
  for (const hint of ['only blanks differ', 'only letter case differs from "Medium·Laser"',
    'nearest is the actuator text "Lower·Arm" (2 characters differ)', 'no catalogue text is close']) {
    assert.ok(shown.includes(hint), hint);
  }
});

test('a mech file opened: its record; a truncated one: mecdump\'s offset message', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'KTR-5S.mec'));
  const record = await page.locator('#results > article').first().locator('.record').textContent();
  for (const value of ['Kestrel Striker', 'KTR-5S', 'tons            55', 'walk / jump     5 / 3', 'heat sinks      12',
    'CASE in         RT LT', 'Medium Laser       row  2  CT (rear)']) {
    assert.ok(record.includes(value), value);
  }

  const dir = b.tempDir(t, 'mec');
  const whole = fs.readFileSync(path.join(b.example, 'KTR-5S.mec'));
  // Cut in the header, at a section marker, and in the slot lists.
  for (const len of [20, 120, whole.length - 1]) {
    const name = 'cut' + len + '.mec';
    fs.writeFileSync(path.join(dir, name), whole.subarray(0, len));
    const expected = b.native('mecdump', [name], dir);
    assert.equal(expected.status, 1);
    assert.match(expected.stderr, /offset \d+/);
    await b.openFiles(page, path.join(dir, name));
    const shown = page.locator('#results > article').first();
    assert.equal(await shown.locator('.error').textContent() + '\n', expected.stderr, name);
    assert.equal(await shown.getAttribute('class'), 'failed');
  }
  assert.equal(await page.locator('#results > article').count(), 4, 'earlier results stay');
  assert.deepEqual(page.problems, []);
});
