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

// The budget grew from 400 KiB when the MTF name index came to be made at
// compile time (about 5 KB of the page, for a unit's cost in the programs).
test('the page is one file of at most 420 KB, allowing nothing from elsewhere', () => {
  const html = fs.readFileSync(b.pagePath, 'utf8');
  assert.ok(html.length <= 420 * 1024, html.length + ' bytes');
  const csp = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
  assert.ok(csp, 'a Content-Security-Policy');
  assert.match(csp[1], /^default-src 'none'; /);
  assert.doesNotMatch(csp[1], /https?:|\*|'unsafe-inline'|'unsafe-eval'/);
  assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+href=/i);
});

test('the example through the file chooser: the mech file and the console as mep2mec gives them', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  const result = page.locator('#results > article').first();
  const file = await b.downloaded(page, () => result.getByRole('button', { name: 'Download KTR-5S.mec' }).click());
  assert.equal(file.name, 'KTR-5S.mec');
  assert.deepEqual(file.bytes, fs.readFileSync(path.join(b.example, 'KTR-5S.mec')));

  // Nothing stands in the result but what its parts say.
  assert.equal(await result.evaluate((a) => Array.from(a.childNodes).filter((n) => n.nodeType === Node.TEXT_NODE).length), 0);
  const shown = await result.locator('pre.console').evaluate((pre) => pre.textContent);
  assert.equal(shown, fs.readFileSync(path.join(b.example, 'kestrel.out'), 'latin1'));

  // The rear search's trace lines in green on black, as on a terminal.
  const spans = await result.locator('pre.console span').evaluateAll((all) =>
    all.map((s) => [s.className, getComputedStyle(s).color, getComputedStyle(s).backgroundColor]));
  assert.equal(spans.length, 4);
  for (const s of spans.slice(0, 3)) assert.deepEqual(s, ['fg2 bg0', 'rgb(0, 170, 0)', 'rgb(0, 0, 0)']);
  assert.deepEqual(page.problems, []);
});

test('DOS texts: bytes from 128 on shown as code page 437, the file\'s bytes unchanged', async (t) => {
  const dir = b.tempDir(t, 'dos');
  // "Café Straße" as the DOS tool wrote it: 0x82 is "é", 0xE1 is "ß".
  const name = Buffer.from('Caf\x82 Stra\xe1e', 'latin1').toString('latin1');
  fs.writeFileSync(path.join(dir, 'dos.mep'), b.sheetWith('DOS-1', name));
  const expected = b.native('mep2mec', ['dos'], dir);
  assert.equal(expected.status, 0);
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(dir, 'dos.mep'));
  const result = page.locator('#results > article').first();
  assert.ok((await result.locator('pre.console').textContent()).includes('DOS-1 Café Straße\n'));
  assert.equal(await result.locator('.record svg text.name').textContent(), 'Café Straße');
  const file = await b.downloaded(page, () => result.locator('button.mec').click());
  assert.deepEqual(file.bytes, fs.readFileSync(path.join(dir, 'DOS-1.mec')));
  assert.ok(file.bytes.includes(Buffer.from('Caf\x82 Stra\xe1e', 'latin1')));
});

test('printed, the example\'s record sheet fills one A4 or Letter page', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  for (const format of ['A4', 'Letter']) {
    const pdf = (await page.pdf({ format })).toString('latin1');
    assert.equal((pdf.match(/\/Type\s*\/Page\b/g) || []).length, 1, format);
  }
});

test('sheets dropped on the page are converted like chosen ones', async (t) => {
  const page = await b.openPage(browser, t);
  const sheet = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1');
  const drop = await page.evaluateHandle((text) => {
    const dt = new DataTransfer();
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    dt.items.add(new File([bytes], 'kestrel.mep'));
    dt.items.add(new File([bytes], 'again.mep'));
    return dt;
  }, sheet);
  await page.dispatchEvent('#drop', 'dragover', { dataTransfer: drop });
  assert.equal(await page.locator('#drop').getAttribute('class'), 'over');
  await page.dispatchEvent('#drop', 'drop', { dataTransfer: drop });
  await page.waitForFunction(() => /^2 files: /.test(document.getElementById('status').textContent));
  assert.equal(await page.locator('#status').textContent(), '2 files: 1 converted, 1 not written.');
  // In the order given: the first of the two is written, the second repeats its code.
  assert.deepEqual(await page.locator('#results tr.row').evaluateAll((rows) =>
    rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent, r.cells[2].textContent])), [
    ['kestrel.mep', 'KTR-5S', 'Converted'],
    ['again.mep', '', 'Not written'],
  ]);
  assert.equal(await page.locator('#results tr.row .problems').last().textContent(),
    "'kestrel.mep', earlier in the batch, gives the same code, and its file is kept");
  assert.equal(await page.locator('#drop').getAttribute('class'), '');
});

// WCAG's contrast ratio of two computed colours "rgb(r, g, b)".
function contrastOf(a, b) {
  const lum = (css) => {
    const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map((c) => {
      c /= 255;
      return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

// The confirmation line of a rear weapon takes the row it matched as its
// text attribute: low four bits the foreground, bits 4-6 the background.
// Where that foreground is too close to its background to read (black on
// black, blue on black), the text is lifted to 4.5:1 on the same background.
test('the rear search\'s confirmation line in the attribute of the row it found, always legible', async (t) => {
  const page = await b.openPage(browser, t);
  const cases = [
    // text, row, class, colour (null: lifted), background
    ['(R) Medium Laser', 2, 'fg2 bg0', 'rgb(0, 170, 0)', 'rgb(0, 0, 0)'],
    ['(R) ER Medium Laser  ', 18, 'fg2 bg1 lifted', null, 'rgb(0, 0, 170)'],
    ['(R) Large Laser      ', 1, 'fg1 bg0 lifted', null, 'rgb(0, 0, 0)'],
    ['(R) Flamer           ', 0, 'fg0 bg0 lifted', null, 'rgb(0, 0, 0)'],
  ];
  const sheet = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1');
  for (const [text, row, cls, fg, bg] of cases) {
    const name = 'rear' + row + '.mep';
    await b.openFiles(page, { name, mimeType: 'text/plain',
      buffer: Buffer.from(sheet.replace('11 CT  (R) Medium Laser', '11 CT  ' + text), 'latin1') });
    const spans = await page.locator('#results > article').last().locator('pre.console span').evaluateAll((all) =>
      all.map((s) => [s.className, s.textContent, getComputedStyle(s).color, getComputedStyle(s).backgroundColor]));
    const [shownCls, shownText, shownFg, shownBg] = spans[spans.length - 1];
    assert.deepEqual([shownCls, shownText, shownBg], [cls, '11 >' + text + '<', bg], name);
    if (fg) assert.equal(shownFg, fg, name);
    assert.ok(contrastOf(shownFg, shownBg) >= 4.5, name + ': ' + shownFg + ' on ' + shownBg);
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

test('200 sheets at once, one named three times: the zip holds exactly what mepbatch writes, and its summary', async (t) => {
  const sheets = b.tempDir(t, 'sheets');
  // Opened out of name order: the batch goes in the order given, as mepbatch
  // takes the sheets named on its command line, and which of two sheets with
  // one code is written depends on it.
  const names = batchSheets(sheets);
  const given = names.map((n, i) => names[(i * 7) % names.length]).reverse();
  // A sheet named three times: only its first naming is written, and the
  // later ones leave its code held against sheet049, which repeats it.
  given.unshift(names[42], names[42]);
  // Run in the sheets' folder, its files written beside them.
  const run = b.native('mepbatch', given, sheets);
  assert.equal(run.status, 1, 'the repeated codes fail in mepbatch too');
  const expected = {};
  for (const f of fs.readdirSync(sheets).filter((n) => n.endsWith('.mec'))) {
    expected[f] = fs.readFileSync(path.join(sheets, f));
  }
  assert.equal(Object.keys(expected).length, 196);

  const page = await b.openPage(browser, t);
  await b.openFiles(page, given.map((n) => path.join(sheets, n)));
  const batch = page.locator('#results > article').first();
  const summary = run.stdout.split('\n').find((l) => l.startsWith('Converted '));
  assert.equal(summary, 'Converted 196 of 202 sheets');
  assert.equal(await batch.locator('.summary').textContent(), '202 files: 196 converted, 6 not written');
  assert.equal(await page.locator('#status').textContent(), '202 files: 196 converted, 6 not written.');

  const zip = await b.downloaded(page, () => batch.getByRole('button', { name: /as mec\.zip/ }).click());
  const files = unzipSync(new Uint8Array(zip.bytes));
  assert.deepEqual(Object.keys(files).sort(), Object.keys(expected).sort());
  for (const [name, bytes] of Object.entries(expected)) assert.deepEqual(Buffer.from(files[name]), bytes, name);
  assert.equal(await page.locator('#results > article').count(), 1, 'one result for the batch');
  // A row for each sheet, in the order given, written or not as mepbatch
  // decided, and the batch's lines as mepbatch printed them.
  const said = run.stdout.split('\n').filter((l) => / -> |: failed$/.test(l));
  assert.equal(said.length, 202);
  const rows = await batch.locator('tr.row').evaluateAll((all) =>
    all.map((r) => [r.cells[0].textContent, r.cells[1].textContent ? r.cells[1].textContent + '.mec' : '']));
  assert.deepEqual(rows, said.map((l) => {
    const m = /^(\S+) -> (\S+):/.exec(l);
    return m ? [m[1], m[2]] : [l.replace(/: failed$/, ''), ''];
  }));
  await batch.locator('details.batch > summary').click();
  assert.deepEqual((await batch.locator('details.batch pre').textContent()).split('\n'),
    run.stdout.split('\n').filter((l) => l));
  assert.deepEqual(page.problems, []);
});

// mepcheck's line: sheet line, location, item text and what it became.
function checkCells(line) {
  const m = /^\s*(\d+)\s+("[^"]*")\s+("(?:[^"\\]|\\.)*")\s+(.*)$/.exec(line);
  return m && m.slice(1);
}

test('the typo fixture: every line as mepcheck reports it, unrecognised ones marked with their nearest text', async (t) => {
  const fixtures = path.join(b.root, 'tests', 'fixtures');
  const expected = b.native('mepcheck', ['typos'], fixtures);
  assert.equal(expected.status, 2);
  const out = Buffer.from(expected.stdout, 'latin1').toString('utf8').split('\n').filter((l) => l);
  const rows = out.filter(checkCells);
  assert.equal(rows.length, 78);

  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(fixtures, 'typos.mep'));
  const check = page.locator('#results > article').first().locator('details.check');
  const shown = await check.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => [tr.className, ...Array.from(tr.cells, (td) => td.textContent)]));
  assert.deepEqual(shown.map((r) => r.slice(1)), rows.map(checkCells));
  const marked = shown.filter((r) => r[0] === 'unrecognised').map((r) => r[4]);
  assert.deepEqual(marked, [
    'not recognised: only blanks differ; the catalogue holds "Medium·Laser·····" or "Medium·Laser"',
    'not recognised: only letter case differs from "Medium·Laser"',
    'not recognised: nearest is the actuator text "Lower·Arm" (2 characters differ)',
    'not recognised: no catalogue text is close',
  ]);
  // The closing lines: the counts by kind and the verdict.
  assert.equal(await check.locator('pre').textContent(), out.filter((l) => !checkCells(l)).join('\n'));
});

test('a mech file opened: the record sheet picture as mecdump --svg draws it; a cut one: the offset message', async (t) => {
  const page = await b.openPage(browser, t);
  const mec = path.join(b.example, 'KTR-5S.mec');
  await b.openFiles(page, mec);
  const record = page.locator('#results > article').first().locator('.record');
  const svg = await record.locator('svg').evaluate((e) => new XMLSerializer().serializeToString(e));
  const expected = b.native('mecdump', ['--svg', mec], b.root);
  assert.equal(expected.status, 0);
  // The same picture: the texts of the page's equal those of mecdump's, in order.
  const texts = (s) => Array.from(s.matchAll(/<text\b[^>]*>([\s\S]*?)<\/text>/g), (m) => m[1].replace(/<[^>]+>/g, ''));
  const inPage = texts(svg);
  assert.deepEqual(inPage, texts(Buffer.from(expected.stdout, 'latin1').toString('utf8')));
  fs.writeFileSync(path.join(b.root, 'build-web', 'KTR-5S.svg'), Buffer.from(expected.stdout, 'latin1'));
  await record.locator('svg').screenshot({ path: path.join(b.root, 'build-web', 'record-sheet.png') });

  // It names every location and every slot text of the example.
  const dump = JSON.parse(b.native('mecdump', ['--json', mec], b.root).stdout);
  const words = inPage.join('\n');
  for (const loc of ['Head', 'Centre torso', 'Right torso', 'Left torso', 'Right arm', 'Left arm', 'Right leg', 'Left leg']) {
    assert.ok(words.includes(loc), loc);
  }
  for (const [loc, slots] of Object.entries(dump.slots)) {
    for (const slot of slots) assert.ok(inPage.some((w) => w.trim() === slot.name.trim()), loc + ': ' + slot.name);
  }
  const svgFile = await b.downloaded(page, () => record.getByRole('button', { name: /Download the picture/ }).click());
  assert.equal(svgFile.name, 'KTR-5S.svg');
  assert.deepEqual(svgFile.bytes, Buffer.from(expected.stdout, 'latin1'));

  const dir = b.tempDir(t, 'mec');
  const whole = fs.readFileSync(mec);
  // Cut in the header, at a section marker, and in the slot lists.
  for (const len of [20, 120, whole.length - 1]) {
    const name = 'cut' + len + '.mec';
    fs.writeFileSync(path.join(dir, name), whole.subarray(0, len));
    const cut = b.native('mecdump', [name], dir);
    assert.equal(cut.status, 1);
    assert.match(cut.stderr, /offset \d+/);
    await b.openFiles(page, path.join(dir, name));
    const shown = page.locator('#results > article').last();
    // In a player's words: mecdump's line without the program's and the file's names.
    assert.equal('mecdump: ' + name + ': ' + await shown.locator('.error').textContent() + '\n', cut.stderr, name);
    assert.equal(await shown.locator('.outcome .verdict').textContent(), 'Mech file refused:', name);
    assert.ok((await shown.getAttribute('class')).split(' ').includes('refused'), name);
    assert.equal(await shown.locator('svg').count(), 0, name);
  }
  assert.equal(await page.locator('#results > article').count(), 4, 'earlier results stay');
  await page.screenshot({ path: path.join(b.root, 'build-web', 'page.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
});

// File names come from the computer as UTF-8, the sheets' texts are DOS
// bytes; a line that holds both shows each as it is.
test('file names from 128 on: every line naming a file shows it as given, beside the sheet\'s DOS texts', async (t) => {
  const dir = b.tempDir(t, 'names');
  const example = fs.readFileSync(path.join(b.example, 'kestrel.mep'));
  const dosCode = Buffer.from('\x82T\xe1', 'latin1');  // "éTß" in code page 437
  const sheets = [
    ['Ünï.mep', example],
    ['b ✓.mep', example],                                   // repeats the code of Ünï.mep
    ['Straße.mep', b.sheetWith(dosCode.toString('latin1'), 'Name')],
    ['naïve.mep', b.sheetWith('../x', 'Refused')],
    ['日本.mep', b.sheetWith('JP-1', 'Far')],
  ];
  for (const [name, bytes] of sheets) fs.writeFileSync(path.join(dir, name), bytes);
  const names = sheets.map(([n]) => n);
  const run = b.native('mepbatch', names, dir);
  assert.equal(run.status, 1);
  // What the native programs print, read as UTF-8 with the DOS code as its
  // characters. mepbatch names the file it wrote with the code's byte 0x82, a
  // C1 control on a terminal, as \x82; the page, which is no terminal, shows
  // the code's characters.
  const nativeName = '\\x82T\xe1';
  assert.ok(run.stdout.includes(`Straße.mep -> ${nativeName}.mec: 7 weapons`.replace('ß', '\xc3\x9f')));
  const asShown = (s) => s.split(dosCode.toString('latin1')).join(Buffer.from('éTß').toString('latin1'))
    .split(nativeName).join(Buffer.from('éTß').toString('latin1'));
  const text = (s) => Buffer.from(asShown(s), 'latin1').toString('utf8').split('\n').filter((l) => l);
  const stdout = text(run.stdout);
  assert.ok(stdout.includes('Straße.mep -> éTß.mec: 7 weapons, 71 slots, 0 critical lines not recognised'));

  const page = await b.openPage(browser, t);
  await b.openFiles(page, names.map((n) => path.join(dir, n)));
  const batch = page.locator('#results > article').first();
  await batch.locator('details.batch > summary').click();
  assert.deepEqual((await batch.locator('details.batch pre').textContent()).split('\n'), stdout);
  // Each row's problem, for the file it belongs to, in a player's words.
  assert.deepEqual(await batch.locator('tr.row .problems').allTextContents(), [
    '', "'Ünï.mep', earlier in the batch, gives the same code, and its file is kept", '',
    "Design code '../x' holds '/'; no file written outside the output directory", '']);
  assert.deepEqual(text(run.stderr).sort(), [
    "mepbatch: 'b ✓.mep' gives the code 'KTR-5S' of 'Ünï.mep'; not written over it",
    "mepbatch: design code '../x' holds '/'; no file written outside the output directory"]);
  assert.equal(await page.getByRole('button', { name: 'Download éTß.mec' }).count(), 1);

  // One sheet alone, and a cut mech file, as mep2mec and mecdump name them.
  await b.openFiles(page, path.join(dir, 'Straße.mep'));
  const one = page.locator('#results > article').last();
  await one.locator('details.dump > summary').click();
  // The page names the file by its code's characters: mecdump given that name.
  fs.renameSync(Buffer.concat([Buffer.from(dir + '/'), dosCode, Buffer.from('.mec')]), path.join(dir, 'éTß.mec'));
  const dump = b.native('mecdump', ['éTß.mec'], dir);
  assert.equal(dump.status, 0);
  assert.equal(await one.locator('details.dump pre').textContent(), text(dump.stdout).join('\n'));
  fs.writeFileSync(path.join(dir, 'ça.mec'), fs.readFileSync(path.join(b.example, 'KTR-5S.mec')).subarray(0, 50));
  const cut = b.native('mecdump', ['ça.mec'], dir);
  assert.equal(cut.status, 1);
  await b.openFiles(page, path.join(dir, 'ça.mec'));
  assert.equal('mecdump: ça.mec: ' + await page.locator('#results > article').last().locator('.error').textContent(),
    text(cut.stderr)[0]);
  assert.deepEqual(page.problems, []);
});
