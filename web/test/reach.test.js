// The page as more of its people reach it: on a phone, with a folder dropped
// on the page opened from the file system, saving files under the names its
// buttons show, and with assistive technology.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { after, before, test } = require('node:test');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

const fixtures = path.join(b.root, 'tests', 'fixtures');
const mec = path.join(b.example, 'KTR-5S.mec');
const batchFiles = [path.join(b.example, 'kestrel.mep'), path.join(fixtures, 'typos.mep'), path.join(fixtures, 'mtf', 'clan.mtf'), mec];

test('a phone: each row of a batch a card with its download in reach; an opened row wraps to the screen; no sideways scroll', async (t) => {
  const page = await b.openPage(browser, t);
  for (const width of [375, 320]) {
    await page.setViewportSize({ width, height: 740 });
    await page.click('#clear');
    await b.openFiles(page, batchFiles);
    const rows = page.locator('#results tr.row');
    for (let i = 0; i < 4; ++i) {
      const row = rows.nth(i);
      const card = await row.boundingBox();
      assert.ok(card.x >= 0 && card.x + card.width <= width, width + ': row ' + i + ' within the screen');
      const download = await row.locator('button.download').boundingBox();
      assert.ok(download.x >= 0 && download.x + download.width <= width, width + ': row ' + i + "'s download in reach");
      // The card stacks file, outcome, problem and download, each as wide as it needs.
      const [file, outcome, problem] = await Promise.all(['th.file', 'td.outcome-cell', 'td.problems'].map((c) => row.locator(c).boundingBox()));
      assert.ok(file.y < outcome.y && outcome.y <= download.y, width + ': stacked');
      if (i === 1) {
        assert.ok(problem.width > width / 2, width + ': the problem ' + problem.width + ' px wide');
        assert.ok(problem.y > file.y && problem.y < download.y + 1, width + ': the problem before the download');
      }
    }
    for (const i of [1, 2]) await rows.nth(i).locator('button.open').click();
    for (const line of await page.locator('#results tr.detail .outcome').all()) {
      const box = await line.boundingBox();
      assert.ok(box.x >= 0 && box.x + box.width <= width, width + ': the first line ' + box.width + ' px wide');
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, width + ': no sideways scroll');
    if (width === 375) await page.screenshot({ path: path.join(b.root, 'build-web', 'phone-batch.png'), fullPage: true });
  }
  assert.deepEqual(page.problems, []);
});

// A folder dropped on the page opened from the file system: the entries
// the browser gives cannot be read there ("A URI supplied to the API was
// malformed"), the handles can; where neither can, the page says so.
test('a folder dropped on the page from the file system: read through its handles, else a sentence', async (t) => {
  const page = await b.openPage(browser, t);
  const sheet = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1');
  const drop = (withHandles) => page.evaluate(([sheet, withHandles]) => {
    const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const malformed = () => new DOMException('A URI supplied to the API was malformed.', 'EncodingError');
    const entry = { isFile: false, isDirectory: true, name: 'sheets', fullPath: '/sheets',
      createReader: () => ({ readEntries: (ok, fail) => setTimeout(() => fail(malformed()), 0) }) };
    const fileHandle = (name, text) => ({ kind: 'file', name, getFile: async () => new File([bytes(text)], name) });
    const dirHandle = (name, children) => ({ kind: 'directory', name,
      values: async function* () { for (const c of children) yield c; } });
    const other = text => text.replace('KTR-5S', 'DIR-2');
    const top = dirHandle('sheets', [fileHandle('b.mep', sheet), fileHandle('notes.txt', 'hello'),
      dirHandle('more', [fileHandle('z.mep', other(sheet))]), fileHandle('a.mep', sheet.replace('KTR-5S', 'DIR-1'))]);
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { files: [], items: [{ kind: 'file', webkitGetAsEntry: () => entry,
      getAsFileSystemHandle: withHandles ? () => Promise.resolve(top) : undefined, getAsFile: () => null }] } });
    document.getElementById('results').dispatchEvent(event);
  }, [sheet, withHandles]);
  await drop(true);
  await page.waitForFunction(() => /^3 files: /.test(document.getElementById('status').textContent));
  assert.equal(await page.locator('#status').textContent(), '3 files: 3 converted.');
  assert.deepEqual(await page.locator('#results tr.row button.open').allTextContents(),
    ['sheets/a.mep', 'sheets/b.mep', 'sheets/more/z.mep']);
  await drop(false);
  await page.waitForFunction(() => /folder/.test(document.getElementById('status').textContent));
  const said = await page.locator('#status').textContent();
  assert.doesNotMatch(said, /URI|malformed|Error/);
  assert.match(said, /^This browser does not let the page read a dropped folder here\. Open the folder's files with the file chooser/);
  assert.deepEqual(page.problems, []);
});

test('downloads are saved under the names their buttons show, and say why a name differs from the code', async (t) => {
  const dir = b.tempDir(t, 'saved');
  const cases = [['colon.mep', 'A:B*2', 'A_B_2'], ['dots.mep', '..', '__'], ['plain.mep', 'PLN-3', 'PLN-3']];
  for (const [name, code] of cases) fs.writeFileSync(path.join(dir, name), b.sheetWith(code, 'Saved'));
  const page = await b.openPage(browser, t);
  for (const [name, code, saved] of cases) {
    await b.openFiles(page, path.join(dir, name));
    const result = page.locator('#results > article').last();
    for (const [button, file] of [[result.locator('.outcome button.mec'), saved + '.mec'],
      [result.getByRole('button', { name: /^Download the picture/ }), saved + '.svg']]) {
      assert.equal(await button.textContent(), /svg$/.test(file) ? 'Download the picture ' + file : 'Download ' + file, name);
      assert.equal((await b.downloaded(page, () => button.click())).name, file, name);
    }
    const note = result.locator('.outcome .renamed');
    if (code === saved) assert.equal(await note.count(), 0, name);
    else assert.match(await note.textContent(), new RegExp('^Saved as ' + saved + '\\.mec, not ' + code.replace(/[.*]/g, '\\$&') + '\\.mec: '), name);
  }
  // In a batch: the row's button, and a mech file's design sheet.
  await b.openFiles(page, [path.join(dir, 'colon.mep'), mec]);
  const rows = page.locator('#results > article').last().locator('tr.row');
  for (const [row, file] of [[0, 'A_B_2.mec'], [1, 'KTR-5S.mep']]) {
    const button = rows.nth(row).locator('button.download');
    assert.equal(await button.textContent(), 'Download ' + file);
    assert.equal((await b.downloaded(page, () => button.click())).name, file);
  }
  assert.deepEqual(page.problems, []);
});

test('the page names MTF units beside sheets and mech files, in its heading, its file chooser and its status', async (t) => {
  const page = await b.openPage(browser, t);
  assert.match(await page.locator('header p').textContent(), /MTF units/);
  assert.equal(await page.getByLabel('Design sheets, MTF units or mech files').count(), 1);
  assert.equal(await page.locator('#status').textContent(), 'Ready: open or drop design sheets, MTF units or mech files.');
  // A result says each thing once: no line under the first repeats it, and
  // no sentence says the same twice.
  const dir = b.tempDir(t, 'words');
  const lines = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1').split('\n');
  const files = [['cut.mep', lines.slice(0, 30).join('\n')], ['empty.mep', ''], ['bin.mep', 'Design\nMech BIN-1 B\0\0\n'],
    ['png.mep', '\x89PNG\r\n\x1a\n\0\0\0\rIHDR']];
  for (const [name, text] of files) {
    fs.writeFileSync(path.join(dir, name), Buffer.from(text, 'latin1'));
    await b.openFiles(page, path.join(dir, name));
    const result = page.locator('#results > article').last();
    const first = await result.locator('.outcome').textContent();
    const listed = await result.locator('.warnings li').allTextContents();
    for (const l of listed) assert.ok(!first.includes(l) && !l.includes(first.replace(/^[^:]*: /, '')), name + ': ' + l);
    for (const words of ['design sheet', 'not text', 'empty', 'No file is saved']) {
      assert.ok(first.split(words).length <= 2, name + ': "' + words + '" twice in ' + first);
    }
  }
  assert.deepEqual(page.problems, []);
});

test('assistive technology: no rule broken with rows open, light and dark; rows named by their files; no stops but the controls', async (t) => {
  // The engine is put into the page from outside, past its own policy.
  const context = await browser.newContext({ bypassCSP: true });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(b.pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Ready'));
  await page.setInputFiles('#files', batchFiles);
  await page.waitForFunction(() => /^4 files: /.test(document.getElementById('status').textContent));
  const opens = page.locator('#results tr.row button.open');
  await opens.nth(0).click();
  await opens.nth(1).click();
  await page.locator('#results tr.detail details.console > summary').first().click();
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    const found = await page.evaluate(async () => (await axe.run(document, { resultTypes: ['violations'] })).violations
      .map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')));
    assert.deepEqual(found, [], scheme);
  }
  // The browser's own tree: a table of the batch's rows and heads, each row
  // button named by its file alone.
  const tree = await b.accessibilityTree(page);
  const table = tree.find((n) => n.role === 'table' && n.name === 'Files of the batch');
  assert.ok(table, 'the batch is a table');
  const names = tree.filter((n) => n.role === 'button' && n.props.expanded !== undefined).map((n) => n.name);
  assert.deepEqual(names, ['kestrel.mep', 'typos.mep', 'clan.mtf', 'KTR-5S.mec']);
  assert.equal(tree.filter((n) => n.role === 'columnheader').filter((n) => ['File', 'Outcome', 'Problem', 'Download'].includes(n.name)).length, 4);
  // Tab stops on the batch's controls and on nothing else in its rows.
  await page.locator('#results > article h3').first().evaluate((h) => { h.tabIndex = -1; h.focus(); });
  const stops = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const e = document.activeElement;
      return e.closest('tr.detail') ? 'detail' : e.tagName + (e.closest('tr.row') ? ' in a row' : '');
    });
    if (at === 'detail') break;
    stops.push(at);
  }
  assert.deepEqual(stops.filter((s) => !/^(BUTTON|INPUT)/.test(s)), [], stops.join(', '));
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.screenshot({ path: path.join(b.root, 'build-web', 'dark-batch.png'), fullPage: true });
});

// A batch of several hundred rows, of which the browser lays out only those
// in view (and tells assistive technology only of those): the table says
// how many rows it has and each row where it stands, and the keyboard goes
// through every row in order.
test('a long batch: its row count for assistive technology, and every row in the keyboard\'s order', async (t) => {
  const dir = b.tempDir(t, 'long');
  const files = Array.from({ length: 300 }, (_, i) => {
    const file = path.join(dir, 'l' + String(i).padStart(3, '0') + '.mep');
    fs.writeFileSync(file, b.sheetWith('LNG-' + i, 'Long ' + i));
    return file;
  });
  const page = await b.openPage(browser, t);
  await b.openFiles(page, files);
  const table = page.locator('#results table.rows');
  assert.equal(await table.getAttribute('aria-rowcount'), '301');
  assert.deepEqual(await table.locator('tr').evaluateAll((rows) => rows.map((r) => r.getAttribute('aria-rowindex'))),
    Array.from({ length: 301 }, (_, i) => String(i + 1)));
  // The rows the browser's tree has are the first ones, in order, named by their files.
  const tree = await b.accessibilityTree(page);
  const names = tree.filter((n) => n.role === 'button' && n.props.expanded !== undefined).map((n) => n.name);
  assert.ok(names.length >= 20, names.length + ' rows');
  assert.deepEqual(names, files.slice(0, names.length).map((f) => path.basename(f)));
  // Tab from the filter goes through each row's file and download, to the last.
  await page.getByLabel('Show only files with problems').focus();
  const order = [];
  for (let i = 0; i < 600; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.textContent));
  }
  assert.deepEqual(order, files.flatMap((f, i) => [path.basename(f), 'Download LNG-' + i + '.mec']));
  assert.deepEqual(page.problems, []);
});
