// Printing: each printed record sheet headed by what became of its file, a
// key that explains every mark drawn, "Print" offered only with something
// to print and taking what the filter shows, and a large batch's pages made
// with their progress shown before the browser prints.
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { after, before, test } = require('node:test');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

const fixtures = path.join(b.root, 'tests', 'fixtures');

// The text of each page of a PDF.
function pdfTexts(t, pdf) {
  const file = path.join(b.tempDir(t, 'pdf'), 'print.pdf');
  fs.writeFileSync(file, pdf);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).split('\f').filter((p) => p.trim())
    .map((p) => p.replace(/\s+/g, ' '));
}

function cutSheet(dir) {
  const lines = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1').split('\n');
  const file = path.join(dir, 'cut.mep');
  fs.writeFileSync(file, Buffer.from(lines.slice(0, 60).join('\n').replace('KTR-5S', 'CUT-1'), 'latin1'));
  return file;
}

test('a printed record sheet says what became of its file; the key explains the mark of a line not recognised', async (t) => {
  const dir = b.tempDir(t, 'printed');
  const page = await b.openPage(browser, t);
  await b.openFiles(page, [path.join(b.example, 'kestrel.mep'), cutSheet(dir), path.join(fixtures, 'typos.mep')]);
  const pdf = await page.pdf({ format: 'A4' });
  const pages = pdfTexts(t, pdf);
  assert.equal(pages.length, 3);
  assert.match(pages[0], /kestrel\.mep — Converted /);
  assert.match(pages[1], /cut\.mep — Incomplete: this file ends at line 60: it is not a whole sheet \(its critical lines run to line \d+\), so CUT- ?1\.mec lacks what the rest would give\./);
  assert.match(pages[2], /typos\.mep — Converted with unrecognised lines: 4 critical lines not recognised/);
  // The key names the "?" of a line not recognised only where one is drawn.
  assert.doesNotMatch(pages[0], /sheet line not recognised/);
  assert.match(pages[2], /sheet line not recognised/);
  assert.equal(await page.locator('#results tr.row').count(), 3);
  fs.writeFileSync(path.join(b.root, 'build-web', 'printed-cut.pdf'), pdf);
  assert.deepEqual(page.problems, []);
});

test('"Print" is offered only with something to print, and prints what the filter shows', async (t) => {
  const dir = b.tempDir(t, 'offer');
  const page = await b.openPage(browser, t);
  const printAll = page.locator('#print-all');
  assert.equal(await printAll.isVisible(), false, 'nothing to print yet');
  // Files that are no sheets give nothing to print.
  fs.writeFileSync(path.join(dir, 'empty.mep'), '');
  fs.writeFileSync(path.join(dir, 'zeros.mep'), Buffer.alloc(100));
  await b.openFiles(page, [path.join(dir, 'empty.mep'), path.join(dir, 'zeros.mep')]);
  assert.equal(await printAll.isVisible(), false, 'no record sheet among them');
  fs.writeFileSync(path.join(dir, 'two.mep'), b.sheetWith('TWO-2', 'Two'));
  await b.openFiles(page, [path.join(b.example, 'kestrel.mep'), path.join(fixtures, 'typos.mep'), path.join(dir, 'two.mep')]);
  assert.equal(await printAll.textContent(), 'Print 3 record sheets');
  await page.getByLabel('Show only files with problems').last().check();
  assert.equal(await printAll.textContent(), 'Print the record sheet');
  const pages = pdfTexts(t, await page.pdf({ format: 'A4' }));
  assert.equal(pages.length, 1);
  assert.match(pages[0], /typos\.mep — Converted with unrecognised lines/);
  await page.click('#clear');
  assert.equal(await printAll.isVisible(), false, 'cleared');
  assert.deepEqual(page.problems, []);
});

test('many record sheets: "Print" and Ctrl+P first say they are preparing the pages, with the progress, then print', async (t) => {
  const dir = b.tempDir(t, 'many');
  const files = [];
  for (let i = 0; i < 150; ++i) {
    const file = path.join(dir, 'm' + String(i).padStart(3, '0') + '.mep');
    fs.writeFileSync(file, b.sheetWith('MNY-' + i, 'Many ' + i));
    files.push(file);
  }
  const page = await b.openPage(browser, t);
  await b.openFiles(page, files);
  // What the page says while it prepares, and what there is when it prints.
  await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => window.said.push([document.getElementById('status').textContent,
      !document.getElementById('progress').hidden])).observe(document.getElementById('status'), { childList: true, subtree: true, characterData: true });
    window.printed = [];
    window.print = () => window.printed.push(document.querySelectorAll('#print-sheets .print-page').length);
  });
  for (const press of [() => page.click('#print-all'), () => page.keyboard.press('Control+P')]) {
    await page.evaluate(() => { window.said = []; window.printed = []; });
    await press();
    await page.waitForFunction(() => window.printed.length === 1);
    const said = await page.evaluate(() => window.said);
    assert.deepEqual(said[0], ['Preparing 150 pages to print…', true]);
    assert.ok(said.some(([text]) => /^Preparing 150 pages to print: \d+ made…$/.test(text)), JSON.stringify(said));
    assert.deepEqual(await page.evaluate(() => window.printed), [150]);
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  }
  assert.deepEqual(page.problems, []);
});

test('the frame of an item of several slots keeps clear of the slot numbers', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  const touching = await page.locator('#results .record svg').evaluate((svg) =>
    Array.from(svg.querySelectorAll('g.location')).flatMap((box) => {
      const numbers = Array.from(box.querySelectorAll('g.slot > text:first-child'), (n) => n.getBBox());
      return Array.from(box.querySelectorAll('rect.span'), (frame) => frame.getBBox()).flatMap((f) =>
        numbers.filter((n) => n.y < f.y + f.height && n.y + n.height > f.y && n.x + n.width > f.x - 1)
          .map((n) => box.dataset.loc + ': number ends at ' + (n.x + n.width).toFixed(1) + ', frame at ' + f.x));
    }));
  assert.ok(await page.locator('#results .record svg rect.span').count() > 0);
  assert.deepEqual(touching, []);
});
