// The page as its users meet it: a folder of sheets in the order chosen,
// printing, the record sheet's slot numbers, a phone, a dark room and
// assistive technology.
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
const mec = path.join(b.example, 'KTR-5S.mec');

test('five files keep the order chosen, a mech file among them; "problems only" leaves the rest', async (t) => {
  const dir = b.tempDir(t, 'order');
  const names = ['e.mep', 'a.mep', 'd.mep'];
  names.forEach((n, i) => fs.writeFileSync(path.join(dir, n), b.sheetWith('ORD-' + i, 'Order ' + i)));
  const given = [path.join(dir, 'e.mep'), mec, path.join(fixtures, 'typos.mep'), path.join(dir, 'a.mep'),
    path.join(dir, 'd.mep')];
  const page = await b.openPage(browser, t);
  await b.openFiles(page, given);
  const rows = page.locator('#results tr.row');
  const cells = () => rows.evaluateAll((all) => all.filter((r) => r.offsetParent !== null)
    .map((r) => [r.cells[0].textContent, r.cells[1].textContent, r.cells[2].textContent]));
  assert.deepEqual(await cells(), [
    ['e.mep', 'ORD-0', 'Converted'],
    ['KTR-5S.mec', '', 'Mech file shown'],
    ['typos.mep', 'TYP-1', 'Converted with unrecognised lines'],
    ['a.mep', 'ORD-1', 'Converted'],
    ['d.mep', 'ORD-2', 'Converted'],
  ]);
  assert.equal(await page.locator('#results .summary').textContent(),
    '5 files: 3 converted, 1 with unrecognised lines, 1 mech file shown');
  // Compact: a row stays well under 60 pixels.
  for (const h of await rows.evaluateAll((all) => all.map((r) => r.getBoundingClientRect().height))) {
    assert.ok(h < 40, h + ' px');
  }
  // The mech file's row offers its design sheet, as mec2mep makes it.
  const sheet = await b.downloaded(page, () => rows.nth(1).getByRole('button', { name: 'Download KTR-5S.mep' }).click());
  assert.equal(sheet.name, 'KTR-5S.mep');
  assert.deepEqual(sheet.bytes, Buffer.from(b.native('mec2mep', [mec], b.root).stdout, 'latin1'));
  await page.getByLabel('Show only files with problems').check();
  assert.deepEqual(await cells(), [['typos.mep', 'TYP-1', 'Converted with unrecognised lines']]);
  // A row opens to the whole result, its record sheet first.
  await page.getByLabel('Show only files with problems').uncheck();
  await rows.nth(2).locator('button.open').click();
  const detail = page.locator('#results tr.detail');
  assert.match(await detail.locator('.outcome').first().textContent(), /^Converted with unrecognised lines: 4 critical lines not recognised: Medium Laser, /);
  assert.deepEqual(await detail.locator('details > summary').allTextContents(),
    ['Record sheet', 'As mecdump shows it', 'Check of the critical lines: 4 not recognised', 'Console']);
  assert.deepEqual(page.problems, []);
});

// A folder as the browser hands it over in a drop: entries to walk, read
// a few at a time. The page reads its .mep and .mec files, in name order,
// and those of the folders inside it.
test('a dropped folder: its sheets and mech files are opened, nothing else', async (t) => {
  const page = await b.openPage(browser, t);
  const sheet = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1');
  const other = b.sheetWith('DIR-2', 'Inside').toString('latin1');
  const mecBytes = fs.readFileSync(mec, 'latin1');
  await page.evaluate(([sheet, other, mecBytes]) => {
    const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
    const file = (name, text, dir) => ({ isFile: true, isDirectory: false, name, fullPath: dir + '/' + name,
      file: (ok) => ok(new File([bytes(text)], name)) });
    const folder = (name, children, dir) => ({ isFile: false, isDirectory: true, name, fullPath: dir + '/' + name,
      createReader: () => {
        let given = false;
        // Two entries a call, as a reader may give them in parts.
        let rest = children.slice();
        return { readEntries: (ok) => setTimeout(() => { given = true; ok(rest.splice(0, 2)); }, 0) };
      } });
    const inner = folder('more', [file('z.mep', other, '/sheets/more')], '/sheets');
    const top = folder('sheets', [file('b.mep', sheet, '/sheets'), file('notes.txt', 'hello', '/sheets'), inner,
      file('a.mec', mecBytes, '/sheets')], '');
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: {
      items: [{ kind: 'file', webkitGetAsEntry: () => top, getAsFile: () => null }], files: [] } });
    document.getElementById('results').dispatchEvent(event);
  }, [sheet, other, mecBytes]);
  await page.waitForFunction(() => /^3 files: /.test(document.getElementById('status').textContent));
  assert.equal(await page.locator('#status').textContent(), '3 files: 2 converted, 1 mech file shown.');
  assert.deepEqual(await page.locator('#results tr.row button.open').allTextContents(),
    ['sheets/a.mec', 'sheets/b.mep', 'sheets/more/z.mep']);
  assert.deepEqual(page.problems, []);
});

// The words of each page of a PDF, with their heights in points.
function pdfPages(t, pdf) {
  const dir = b.tempDir(t, 'pdf');
  const file = path.join(dir, 'print.pdf');
  fs.writeFileSync(file, pdf);
  const xml = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  return xml.split('<page ').slice(1).map((p) => Array.from(p.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g),
    (m) => ({ text: m[3], height: Number(m[2]) - Number(m[1]), bottom: Number(m[2]) })));
}

test('printing five results, folded or not: five pages, each its record sheet filling the page', async (t) => {
  const dir = b.tempDir(t, 'print');
  const files = [];
  for (let i = 0; i < 4; ++i) {
    const name = 'p' + i + '.mep';
    fs.writeFileSync(path.join(dir, name), b.sheetWith('PRN-' + i, 'Printed' + i));
    files.push(path.join(dir, name));
  }
  files.splice(2, 0, mec);
  const page = await b.openPage(browser, t);
  await b.openFiles(page, files);
  for (const format of ['A4', 'Letter']) {
    const pages = pdfPages(t, await page.pdf({ format }));
    assert.equal(pages.length, 5, format);
    const names = ['Printed0', 'Printed1', 'Kestrel', 'Printed2', 'Printed3'];
    pages.forEach((words, i) => {
      assert.ok(words.some((w) => w.text === names[i]), format + ' page ' + (i + 1) + ': ' + names[i]);
      // The picture reaches the page's foot, and its slot texts stay at 8 pt
      // or more (a word's box is about 1.12 times its type size).
      const height = format === 'A4' ? 842 : 792;
      assert.ok(Math.max(...words.map((w) => w.bottom)) > height * 0.85, format + ' page ' + (i + 1) + ' filled');
      const slots = words.filter((w) => ['Shoulder', 'Hip', 'Foot', 'Gyro'].includes(w.text));
      assert.ok(slots.length >= 4, format);
      for (const w of slots) assert.ok(w.height / 1.12 >= 7.95, format + ': ' + w.text + ' ' + w.height);
    });
  }
  // The button prints the same set through the browser's print.
  await page.evaluate(() => { window.printed = 0; window.print = () => { window.printed++; }; });
  await page.getByRole('button', { name: 'Print 5 record sheets' }).click();
  assert.equal(await page.evaluate(() => window.printed), 1);
  assert.deepEqual(page.problems, []);
});

test('the record sheet of a conversion numbers the slots as the sheet does; a mech file alone lists its entries', async (t) => {
  const page = await b.openPage(browser, t);
  await page.click('#example');
  await page.waitForFunction(() => /^1 file: 1 converted/.test(document.getElementById('status').textContent));
  const slot = (n) => page.locator('#results article').last()
    .locator(`svg g.location[data-loc="RT"] g.slot[data-slot="${n}"]`);
  // RT 4 and 5: the LRM-10, one item over both; 6 and 7 its ammunition.
  assert.deepEqual(await slot(4).evaluate((g) => [g.getAttribute('class'), g.querySelector('.item').textContent]),
    ['slot weapon', 'LRM-10']);
  assert.deepEqual(await slot(5).evaluate((g) => [g.getAttribute('class'), g.querySelector('.item').textContent]),
    ['slot continued', 'LRM-10']);
  assert.match(await slot(6).locator('.item').textContent(), /^Ammo LRM-10/);
  // The file alone: its fifth entry is the ammunition, numbered as an entry.
  await b.openFiles(page, mec);
  const record = page.locator('#results article').last().locator('svg');
  assert.equal(await record.locator('g.location[data-loc="RT"] g.slot[data-slot="#5"] .item').textContent(), 'Ammo LRM-10');
  assert.equal(await record.locator('g.slot[data-slot="5"]').count(), 0, 'no slot numbers it cannot know');
  assert.equal(await record.locator('g.location[data-loc="RT"] g.slot[data-slot="#8"] .size').textContent(), '3 slots');
  assert.deepEqual(page.problems, []);
});

test('a phone: the check table scrolls, the file button is 44 pixels tall, the picture keeps its size', async (t) => {
  const page = await b.openPage(browser, t);
  await page.setViewportSize({ width: 320, height: 640 });
  assert.ok((await page.locator('#files').boundingBox()).height >= 44);
  await b.openFiles(page, path.join(fixtures, 'typos.mep'));
  const result = page.locator('#results article').last();
  // The outcome comes first, before the record sheet and the console.
  assert.ok((await result.locator('.outcome').boundingBox()).y < (await result.locator('.record svg').boundingBox()).y);
  const scroller = result.locator('details.check .scroll');
  const sizes = await scroller.evaluate((s) => [s.scrollWidth, s.clientWidth, s.tabIndex]);
  assert.ok(sizes[0] > sizes[1], 'the table is wider than the screen: ' + sizes);
  assert.equal(sizes[2], 0, 'the scrolling block takes the focus');
  // Scrolled to its end, the explanation column is in view.
  await scroller.focus();
  await page.keyboard.press('End');
  await scroller.evaluate((s) => { s.scrollLeft = s.scrollWidth; });
  const cell = await result.locator('details.check tr.unrecognised td').last().boundingBox();
  const box = await scroller.boundingBox();
  assert.ok(cell.x + cell.width <= box.x + box.width + 1, 'explanation in view after scrolling');
  assert.ok(cell.x >= box.x - 1);
  // The picture is not squeezed into the phone's width.
  assert.ok((await result.locator('.record svg').boundingBox()).width >= 600);
  await page.screenshot({ path: path.join(b.root, 'build-web', 'phone.png'), fullPage: false });
  assert.deepEqual(page.problems, []);
});

test('a dark colour scheme, the record sheet black on white; version and help', async (t) => {
  const page = await b.openPage(browser, t);
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.click('#example');
  await page.waitForFunction(() => /^1 file: 1 converted/.test(document.getElementById('status').textContent));
  const lum = (css) => {
    const [r, g, bl] = css.match(/\d+/g).slice(0, 3).map(Number);
    return (0.2126 * r + 0.7152 * g + 0.0722 * bl) / 255;
  };
  const [bg, fg] = await page.evaluate(() => [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.body).color]);
  assert.ok(lum(bg) < 0.2 && lum(fg) > 0.8, bg + ' / ' + fg);
  const paper = await page.locator('#results .record svg > rect').first().getAttribute('fill');
  assert.equal(paper, '#ffffff');
  assert.equal(await page.locator('#results .record svg').evaluate((s) => getComputedStyle(s).backgroundColor), 'rgb(255, 255, 255)');
  // The version the programs print.
  const version = b.native('mep2mec', ['--version'], b.root).stdout.replace(/^mep2mec (\S+)\n$/, '$1');
  assert.equal(await page.locator('#version').textContent(), version);
  assert.match(await page.locator('#help').textContent(), /Try the example|critical line/);
  await page.screenshot({ path: path.join(b.root, 'build-web', 'dark.png'), fullPage: false });
  assert.deepEqual(page.problems, []);
});

test('the accessibility engine finds nothing serious on the page with results', async (t) => {
  // The engine is put into the page from outside, past its own policy.
  const context = await browser.newContext({ bypassCSP: true });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(b.pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Ready'));
  await page.setInputFiles('#files', [path.join(fixtures, 'typos.mep'), path.join(b.example, 'kestrel.mep'), mec]);
  await page.waitForFunction(() => /^3 files: /.test(document.getElementById('status').textContent));
  await page.locator('#results tr.row button.open').first().click();
  await page.setInputFiles('#files', path.join(b.example, 'kestrel.mep'));
  await page.waitForFunction(() => document.querySelectorAll('#results > article').length === 2);
  await page.locator('#results details.console > summary').last().click();
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    const found = await page.evaluate(async () => {
      const r = await axe.run(document, { resultTypes: ['violations'] });
      return r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => v.id + ': ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', '));
    });
    assert.deepEqual(found, [], scheme);
  }
});

// A mech file's design sheet, as mec2mep makes it: the sheet mep2mec turns
// back into the same bytes; for a file holding what no sheet can give,
// mec2mep's refusals and its nearest sheet.
test('a sheet back from a mech file: mec2mep\'s sheet, its refusals and the nearest sheet', async (t) => {
  const dir = b.tempDir(t, 'back');
  const whole = fs.readFileSync(mec);
  const bodyType2 = Buffer.from(whole);
  bodyType2[36] = 2;  // a body type no sheet gives
  const gyro2 = Buffer.from(bodyType2);
  gyro2[64] = 2;      // and a gyro type
  const cases = [['KTR-5S.mec', whole], ['body.mec', bodyType2], ['two.mec', gyro2]];
  const page = await b.openPage(browser, t);
  for (const [name, bytes] of cases) {
    const own = fs.mkdtempSync(path.join(dir, 'case-'));
    fs.writeFileSync(path.join(own, name), bytes);
    const exact = b.native('mec2mep', [name], own);
    const nearest = b.native('mec2mep', ['--nearest', name], own);
    await b.openFiles(page, path.join(own, name));
    const result = page.locator('#results > article').last();
    const button = result.getByRole('button', { name: /^Download the (design|nearest) sheet / });
    const sheet = await b.downloaded(page, () => button.click());
    assert.equal(sheet.name, name.replace(/\.mec$/, '.mep'));
    if (exact.status === 0) {
      assert.equal(await button.textContent(), 'Download the design sheet ' + sheet.name);
      assert.deepEqual(sheet.bytes, Buffer.from(exact.stdout, 'latin1'), name);
      // mep2mec turns it back into the same file.
      fs.writeFileSync(path.join(own, 'back.mep'), sheet.bytes);
      fs.renameSync(path.join(own, name), path.join(own, 'original'));
      assert.equal(b.native('mep2mec', ['back'], own).status, 0);
      assert.deepEqual(fs.readFileSync(path.join(own, 'KTR-5S.mec')), bytes, name);
    } else {
      assert.equal(exact.status, 1, name);
      assert.equal(nearest.status, 2, name);
      assert.equal(await button.textContent(), 'Download the nearest sheet ' + sheet.name);
      assert.deepEqual(sheet.bytes, Buffer.from(nearest.stdout, 'latin1'), name);
      assert.deepEqual(await result.locator('.sheet-back .refusals li').allTextContents(),
        exact.stderr.split('\n').filter((l) => l), name);
      // In a batch, the row's button unfolds it to the same refusals.
      await b.openFiles(page, [path.join(own, name), mec]);
      const row = page.locator('#results > article').last().locator('tr.row').first();
      await row.getByRole('button', { name: 'Download ' + sheet.name }).click();
      assert.equal(await row.locator('button.open').getAttribute('aria-expanded'), 'true');
      assert.deepEqual(await page.locator('#results > article').last().locator('tr.detail .sheet-back .refusals li')
        .allTextContents(), exact.stderr.split('\n').filter((l) => l), name);
    }
  }
  assert.deepEqual(page.problems, []);
});

// Files that are no good sheet, each given one outcome that the row, the
// first line, the summary, the filter and the zip all tell alike, with a
// reason of its own in a player's words; no record sheet for a file that is
// no sheet. Files are taken for what their content is.
test('no broken result looks like a success: empty, binary, cut, typos, a nameless code, misnamed files', async (t) => {
  const dir = b.tempDir(t, 'broken');
  const example = fs.readFileSync(path.join(b.example, 'kestrel.mep'));
  const lines = example.toString('latin1').split('\n');
  const png = Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1'), Buffer.alloc(200, 7)]);
  const noise = Buffer.from(Array.from({ length: 300 }, (_, i) => (i * 73 + 11) % 256));
  // A whole sheet with NUL bytes in a header line: binary, though it has a code.
  const binary = Buffer.from(b.sheetWith('BIN-1', 'Binary').toString('latin1').replace('Inner Sphere', 'Inner\0\0\0\0\0\0'), 'latin1');
  const files = [
    // name, bytes, row's outcome, its problem first, the first line (after the outcome's title), a picture
    ['good.mep', example, 'Converted', '', /^KTR-5S\.mec$/, true],
    ['empty.mep', Buffer.alloc(0), 'Incomplete', 'The file is empty',
      /^this file is empty, so it is no design sheet\. No file is saved\.$/, false],
    ['bin.mep', binary, 'Not text', 'It holds NUL bytes on line 9, so it is no design sheet',
      /^this file holds NUL bytes on line 9, so it is no design sheet\. BIN-1\.mec holds nothing of use\.$/, false],
    ['cut.mep', Buffer.from(lines.slice(0, 30).join('\n').replace('KTR-5S', 'CUT-1'), 'latin1'), 'Incomplete',
      'It ends at line 30, before its critical lines end at line 116',
      /^this file ends at line 30: it is not a whole sheet \(its critical lines run to line 116\), so CUT-1\.mec /, true],
    ['typos.mep', fs.readFileSync(path.join(fixtures, 'typos.mep')), 'Converted with unrecognised lines',
      '4 lines not recognised: Medium Laser, medium laser, Lower Amr, Plasma Cannon',
      /^4 critical lines not recognised: Medium Laser, medium laser, Lower Amr, Plasma Cannon\. They are missing from TYP-1\.mec\.$/, true],
    // A sheet without a code, after the empty file that has none either:
    // its own reason, not the other file's code.
    ['nocode.mep', b.sheetWith('', 'Nameless'), 'Not written', 'The sheet gives no design code (line 2), so the file would have no name',
      /^the sheet gives no design code \(line 2\), so the file would have no name\.$/, false],
    ['noise.mep', noise, 'Not text', /^It holds NUL bytes( on line \d+)?, so it is no design sheet$/, /^this file holds NUL bytes/, false],
    ['png.mep', png, 'Not text', 'It holds NUL bytes, so it is no design sheet', /^this file holds NUL bytes, so it is no design sheet\. No file is saved\.$/, false],
    ['mech.mep', fs.readFileSync(mec), 'Mech file shown', "A mech file under a design sheet's name: shown as the mech file it is.", null, true],
    ['sheet.mec', b.sheetWith('SHT-1', 'Misnamed'), 'Converted', "A design sheet under a mech file's name: converted as the sheet it is.",
      /^SHT-1\.mec$/, true],
    ['bad.mec', fs.readFileSync(mec).subarray(0, 50), 'Mech file refused', /^Bad\.mec: offset \d+|^Offset \d+/, /offset \d+/, false],
  ];
  for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
  const page = await b.openPage(browser, t);
  await b.openFiles(page, files.map(([name]) => path.join(dir, name)));
  const summary = '11 files: 2 converted, 1 with unrecognised lines, 2 incomplete, 3 not text, 1 not written, ' +
    '1 mech file shown, 1 mech file refused';
  assert.equal(await page.locator('#results .summary').textContent(), summary);
  assert.equal(await page.locator('#status').textContent(), summary + '.');
  const rows = page.locator('#results tr.row');
  const cells = await rows.evaluateAll((all) => all.map((r) => [r.cells[2].textContent, r.cells[3].textContent]));
  files.forEach(([name, , outcome, problem], i) => {
    assert.equal(cells[i][0], outcome, name);
    if (problem instanceof RegExp) assert.match(cells[i][1], problem, name);
    else assert.equal(cells[i][1], problem, name);
  });
  // Each row opens to the whole result, whose first line says the same; a
  // file that is no sheet has no record sheet and no picture to download.
  for (let i = 0; i < files.length; ++i) {
    const [name, , outcome, , first, picture] = files[i];
    await rows.nth(i).locator('button.open').click();
    const detail = page.locator('#results tr.detail').last();
    if (first) {
      assert.equal(await detail.locator('.outcome .verdict').textContent(), outcome + ':', name);
      assert.match(await detail.locator('.outcome .said').textContent(), first, name);
    }
    assert.equal(await detail.locator('.record svg').count(), picture ? 1 : 0, name);
    assert.equal(await detail.getByRole('button', { name: /Download the picture/ }).count(), picture ? 1 : 0, name);
    await rows.nth(i).locator('button.open').click();
  }
  // The problems filter keeps every file not plainly converted.
  await page.getByLabel('Show only files with problems').check();
  assert.deepEqual(await rows.evaluateAll((all) => all.filter((r) => r.offsetParent !== null).map((r) => r.cells[0].textContent)),
    ['empty.mep', 'bin.mep', 'cut.mep', 'typos.mep', 'nocode.mep', 'noise.mep', 'png.mep', 'bad.mec']);
  await page.getByLabel('Show only files with problems').uncheck();

  // The zip: the files plainly converted; the others only when asked, as its label says.
  const zipped = async () => {
    const zip = await b.downloaded(page, () => page.getByRole('button', { name: /as mec\.zip/ }).click());
    return Object.keys(require('fflate').unzipSync(new Uint8Array(zip.bytes))).sort();
  };
  assert.equal(await page.getByRole('button', { name: /as mec\.zip/ }).textContent(),
    'Download 2 files as mec.zip (leaves out 4 files not plainly converted)');
  assert.deepEqual(await zipped(), ['KTR-5S.mec', 'SHT-1.mec']);
  await page.getByLabel(/Include the 4 files not plainly converted/).check();
  assert.equal(await page.getByRole('button', { name: /as mec\.zip/ }).textContent(), 'Download 6 files as mec.zip');
  // The noise's line 2 gives it a code of its own, and so a file.
  const noiseFile = (await rows.nth(6).locator('button.mec').textContent()).replace(/^Download /, '');
  assert.deepEqual(await zipped(), ['BIN-1.mec', 'CUT-1.mec', 'KTR-5S.mec', 'SHT-1.mec', 'TYP-1.mec', noiseFile].sort());

  // Alone, each says the same in the result's first line, beside its download.
  for (const [name, , outcome, , first, picture] of files.filter((f) => f[4])) {
    await b.openFiles(page, path.join(dir, name));
    const result = page.locator('#results > article').last();
    assert.equal(await result.locator('.outcome .verdict').textContent(), outcome + ':', name);
    const [words, button] = await result.locator('.outcome').first().evaluate((p) => [
      p.querySelector('.said').textContent, p.querySelector('button') ? p.querySelector('button').textContent : null]);
    assert.match(words, first, name);
    // The download stands beside the words, when there is a file to save.
    assert.equal(button !== null, !/No file is saved/.test(words) && outcome !== 'Not written' && outcome !== 'Mech file refused', name);
    assert.equal(await result.locator('.record svg').count(), picture ? 1 : 0, name);
  }
  assert.deepEqual(page.problems, []);
});

// Tab goes through a result in the order it reads: top to bottom, and left
// to right within a line, on a wide screen as on a phone.
test('Tab follows the visual order of a result, wide and narrow', async (t) => {
  const page = await b.openPage(browser, t);
  await b.openFiles(page, path.join(b.example, 'kestrel.mep'));
  for (const width of [1600, 1024, 375]) {
    await page.setViewportSize({ width, height: 900 });
    // Tabbing from the result's heading: each element that takes the focus, where it stands.
    await page.evaluate(() => {
      const h = document.querySelector('#results article h3');
      h.tabIndex = -1;
      h.focus();
    });
    const order = [];
    for (let i = 0; i < 12; ++i) {
      await page.keyboard.press('Tab');
      const at = await page.evaluate(() => {
        const e = document.activeElement;
        if (!e.closest('#results article')) return null;
        const r = e.getBoundingClientRect();
        return { what: e.tagName + (e.className ? '.' + e.className : ''), x: r.left, y: r.top + window.scrollY };
      });
      if (!at) break;
      order.push(at);
    }
    assert.ok(order.length >= 5, width + ': ' + order.length);
    for (let i = 1; i < order.length; ++i) {
      const [a, c] = [order[i - 1], order[i]];
      const sameLine = Math.abs(c.y - a.y) < 8;
      assert.ok(sameLine ? c.x > a.x : c.y > a.y, width + ': ' + a.what + ' then ' + c.what);
    }
  }
  assert.deepEqual(page.problems, []);
});

// A large batch runs in slices: its progress shows while it runs, the page
// takes input, and clearing the results stops it.
test('a large batch shows its progress and stops when the results are cleared', async (t) => {
  const dir = b.tempDir(t, 'large');
  const files = [];
  for (let i = 0; i < 600; ++i) {
    const f = path.join(dir, 'l' + String(i).padStart(3, '0') + '.mep');
    fs.writeFileSync(f, b.sheetWith('LRG-' + i, 'Large ' + i));
    files.push(f);
  }
  const page = await b.openPage(browser, t);
  await page.setInputFiles('#files', files);
  // Seen in a frame while it runs, the progress; and at once, the clearing.
  const seen = await page.waitForFunction(() => {
    if (!/^Converting \d+ of 600 files/.test(document.getElementById('status').textContent)) return false;
    const progress = document.getElementById('progress');
    const at = [progress.hidden, progress.value, progress.max];
    document.getElementById('clear').click();
    return at;
  }, null, { polling: 'raf' });
  const [hidden, value, max] = await seen.jsonValue();
  assert.equal(hidden, false);
  assert.ok(value > 0 && value < 600 && max === 600, value + ' of ' + max);
  assert.equal(await page.locator('#status').textContent(), 'Results cleared.');
  // Given time to finish, the batch put nothing back.
  await page.waitForTimeout(1500);
  assert.equal(await page.locator('#results > article').count(), 0);
  assert.equal(await page.locator('#status').textContent(), 'Results cleared.');
  assert.equal(await page.locator('#progress').isVisible(), false);
  // The next opening runs as usual.
  await b.openFiles(page, files.slice(0, 3));
  assert.equal(await page.locator('#status').textContent(), '3 files: 3 converted.');
  assert.deepEqual(page.problems, []);
});

// Clearing while the files are still being read: the opening shows nothing,
// alone or as a batch, and leaves the status line as the clearing left it.
test('results cleared while the files are read: nothing of them appears', async (t) => {
  const page = await b.openPage(browser, t);
  const sheets = [0, 1, 2].map((i) => b.sheetWith('CLR-' + i, 'Cleared ' + i).toString('base64'));
  for (const count of [1, 3]) {
    const after = await page.evaluate(async ({ sheets, count }) => {
      let release;
      const gate = new Promise((r) => { release = r; });
      const list = sheets.slice(0, count).map((base64, i) => ({ name: 'c' + i + '.mep', file: { size: 10, type: 'text/plain',
        arrayBuffer: () => gate.then(() => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)).buffer) } }));
      const opening = window.mep2mecPage.openFiles(list);
      await new Promise((r) => setTimeout(r, 50));
      document.getElementById('clear').click();
      release();
      await opening;
      await new Promise((r) => setTimeout(r, 100));
      return { status: document.getElementById('status').textContent, results: document.querySelectorAll('#results > *').length };
    }, { sheets, count });
    assert.deepEqual(after, { status: 'Results cleared.', results: 0 }, count + ' files');
  }
  await b.openFiles(page, [{ name: 'next.mep', mimeType: 'text/plain', buffer: b.sheetWith('NXT', 'Next') }]);
  assert.equal(await page.locator('#status').textContent(), '1 file: 1 converted.');
  assert.deepEqual(page.problems, []);
});

// A core that stops in a batch (out of memory on a huge sheet, say) is
// thrown away: the files converted before it keep their rows and their zip,
// the one it stopped on says so, and every later file, a mech file too, has
// its row saying it was not converted. The next opening has a fresh core.
test('a core that stops in a batch: the rest of the batch has its rows, the files before it their zip', async (t) => {
  const context = await browser.newContext({ acceptDownloads: true });
  t.after(() => context.close());
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  // The core stands in for one that runs out of memory on the file named
  // HUGE.mep: that call aborts, and so does every call after it.
  await page.addInitScript(() => {
    let made;
    const stopping = (...args) => Promise.resolve(made(...args)).then((m) => m.ready || m).then((m) => {
      let stopped = false;
      for (const key of Object.keys(m).filter((k) => k.startsWith('_') && typeof m[k] === 'function')) {
        const fn = m[key];
        m[key] = (...a) => {
          if (!stopped && key === '_webBatchAdd' && m.UTF8ToString(a[0]) === 'HUGE.mep') stopped = true;
          if (stopped) throw new WebAssembly.RuntimeError('Aborted(OOM)');
          return fn(...a);
        };
      }
      return m;
    });
    Object.defineProperty(window, 'createCore', { configurable: true, get: () => made && stopping, set: (v) => { made = v; } });
  });
  await page.goto(b.pageUrl);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Ready'));
  const files = ['s0.mep', 's1.mep', 'HUGE.mep', 's3.mep', 'KTR-5S.mec', 's5.mep'].map((name, i) => ({
    name, mimeType: 'application/octet-stream',
    buffer: i === 4 ? fs.readFileSync(path.join(b.example, 'KTR-5S.mec')) : b.sheetWith('ST-' + i, 'Stop ' + i) }));
  await b.openFiles(page, files);
  const batch = page.locator('#results > article').last();
  assert.equal(await page.locator('#status').textContent(), '6 files: 2 converted, 3 not written, 1 mech file refused.');
  assert.equal(await batch.locator('p.error').count(), 0);
  const rows = await batch.locator('tr.row').evaluateAll((trs) => trs.map((r) => [r.cells[0].textContent, r.cells[2].textContent, r.cells[3].textContent]));
  assert.deepEqual(rows.map((r) => r.slice(0, 2)), [['s0.mep', 'Converted'], ['s1.mep', 'Converted'], ['HUGE.mep', 'Not written'],
    ['s3.mep', 'Not written'], ['KTR-5S.mec', 'Mech file refused'], ['s5.mep', 'Not written']]);
  assert.match(rows[2][2], /^The converter stopped on this file: Aborted\(OOM\)/);
  for (const i of [3, 4, 5]) assert.match(rows[i][2], /^The converter stopped on an earlier file of the batch/, rows[i][0]);
  assert.equal(await batch.locator('p.actions button').textContent(), 'Download 2 files as mec.zip');
  await b.openFiles(page, [{ name: 'after.mep', mimeType: 'text/plain', buffer: b.sheetWith('AFT', 'After') }]);
  assert.equal(await page.locator('#status').textContent(), '1 file: 1 converted.');
  assert.deepEqual(problems, []);
});

// The page converts each hundred files while the browser reads the next: a
// file that cannot be read, anywhere in a batch, has its row in its place,
// and the rest are converted as they came. Alone, it is a batch of one.
test('a file that cannot be read keeps its place in a batch of several hundred, and alone', async (t) => {
  const page = await b.openPage(browser, t);
  const opened = (gone, count) => page.evaluate(async ({ gone, sheets }) => {
    const list = sheets.map((base64, i) => {
      const name = 'r' + String(i).padStart(3, '0') + '.mep';
      return gone.includes(i)
        ? { name, file: { size: 10, type: 'text/plain', arrayBuffer: () => Promise.reject(new Error('the file changed')) } }
        : { name, file: new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name) };
    });
    await window.mep2mecPage.openFiles(list);
    const last = document.querySelector('#results > article:last-child');
    return {
      status: document.getElementById('status').textContent,
      rows: Array.from(last.querySelectorAll('tr.row'), (r) => [r.cells[0].textContent, r.cells[2].textContent]),
    };
  }, { gone, sheets: Array.from({ length: count }, (_, i) => b.sheetWith('RD-' + i, 'Read ' + i).toString('base64')) });
  const batch = await opened([0, 150, 249], 250);
  assert.equal(batch.status, '250 files: 247 converted, 3 could not be read.');
  assert.equal(batch.rows.length, 250);
  batch.rows.forEach(([name, outcome], i) => {
    assert.equal(name, 'r' + String(i).padStart(3, '0') + '.mep');
    assert.equal(outcome, [0, 150, 249].includes(i) ? 'Could not be read' : 'Converted', name);
  });
  const alone = await opened([0], 1);
  assert.equal(alone.status, '1 file: 1 could not be read.');
  assert.deepEqual(alone.rows, [['r000.mep', 'Could not be read']]);
  assert.deepEqual(page.problems, []);
});

// No slot text runs into what stands at its right (the rear badge, the
// shots, the size) or out of its box, however long the item's name: in the
// picture of a conversion and in that of a mech file with long names.
test('the record sheet\'s slot texts keep clear of the badges, shots and sizes beside them', async (t) => {
  const dir = b.tempDir(t, 'long');
  const long = Buffer.from(fs.readFileSync(mec));
  long[254] = 21;  // RA's Large Laser becomes the Pulse Large Laser, of 3 slots
  long[255] = 3;
  long[163] = 17;  // CT's rear Medium Laser an ER Large Laser, of 2 slots
  long[164] = 2;
  fs.writeFileSync(path.join(dir, 'LONG.mec'), long);
  const page = await b.openPage(browser, t);
  await b.openFiles(page, [path.join(b.example, 'kestrel.mep'), path.join(dir, 'LONG.mec')]);
  const rows = page.locator('#results tr.row button.open');
  await rows.nth(0).click();
  await rows.nth(1).click();
  const clashes = await page.locator('#results tr.detail .record svg').evaluateAll((svgs) => svgs.flatMap((svg, n) =>
    Array.from(svg.querySelectorAll('g.location')).flatMap((box) => {
      const edge = box.querySelector('rect').getBBox();
      return Array.from(box.querySelectorAll('g.slot')).flatMap((slot) => {
        const item = slot.querySelector('.item');
        if (!item) return [];
        const b = item.getBBox();
        const out = [];
        if (b.x + b.width > edge.x + edge.width) out.push('out of its box');
        for (const other of slot.querySelectorAll('.rear, .shots, .size')) {
          if (b.x + b.width > other.getBBox().x) out.push('into ' + other.getAttribute('class'));
        }
        return out.map((o) => n + ' ' + box.dataset.loc + ' ' + slot.dataset.slot + ' ' + item.textContent + ': ' + o);
      });
    })));
  assert.deepEqual(clashes, []);
  const sizes = await page.locator('#results tr.detail .record svg g.location[data-loc="RA"] .size').allTextContents();
  assert.deepEqual(sizes, ['3 slots']);
  assert.deepEqual(page.problems, []);
});
