// Every file's one outcome, told alike in its row, its first line, the
// summary, the problems filter and the zip: MTF units that lost something
// on their way, and the fix of an unrecognised line right where the result
// begins.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { unzipSync } = require('fflate');
const { after, before, test } = require('node:test');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

const fixtures = path.join(b.root, 'tests', 'fixtures');
const units = path.join(fixtures, 'mtf');

test('MTF units that lose something are converted with losses: in the row, the first line, the summary, the filter and the zip', async (t) => {
  const dir = b.tempDir(t, 'losses');
  fs.writeFileSync(path.join(dir, 'plain.mep'), b.sheetWith('PLN-1', 'Plain'));
  const given = [path.join(b.example, 'kestrel.mtf'), path.join(units, 'clan.mtf'), path.join(units, 'comma.mtf'),
    path.join(dir, 'plain.mep'), path.join(fixtures, 'typos.mep')];
  // What mtf2mep says each unit loses.
  const lost = (name) => b.native('mtf2mep', [name], units).stderr.split('\n').filter((l) => l)
    .map((l) => l.replace('mtf2mep: ' + name + ': ', ''));
  const clan = lost('clan.mtf'), comma = lost('comma.mtf');
  assert.equal(clan.length, 6);
  assert.equal(comma.length, 4);

  const page = await b.openPage(browser, t);
  await b.openFiles(page, given);
  const batch = page.locator('#results > article').last();
  const rows = batch.locator('tr.row');
  const cells = () => rows.evaluateAll((all) => all.filter((r) => r.offsetParent !== null)
    .map((r) => [r.cells[0].textContent, r.cells[2].textContent, r.cells[3].textContent]));
  assert.deepEqual(await cells(), [
    ['kestrel.mtf', 'Converted', ''],
    // How many items and kinds each lost, and what else, as the core counts them.
    ['clan.mtf', 'Converted with losses', '2 items lost, 1 kind lost, 3 Clan items on Inner Sphere rows: ' + clan[0]],
    ['comma.mtf', 'Converted with losses', '2 items lost, 2 weapons block lines that disagree: ' + comma[0]],
    ['plain.mep', 'Converted', ''],
    ['typos.mep', 'Converted with unrecognised lines', '4 lines not recognised: Medium Laser, medium laser, Lower Amr, Plasma Cannon'],
  ]);
  const summary = '5 files: 2 converted, 1 with unrecognised lines, 2 with losses';
  assert.equal(await batch.locator('.summary').textContent(), summary);
  assert.equal(await page.locator('#status').textContent(), summary + '.');

  // Opened, the unit's first line says the same, and its lines follow.
  await rows.nth(1).locator('button.open').click();
  const detail = batch.locator('tr.detail');
  assert.equal(await detail.locator('.outcome').textContent(),
    'Converted with losses: 2 items lost, 1 kind lost, 3 Clan items on Inner Sphere rows: ' +
    await rows.nth(1).locator('td.code').textContent() + '.mec does not hold the unit as it is.');
  assert.deepEqual(await detail.locator('.unit-report li').allTextContents(), clan);

  // The problems filter keeps every file not plainly converted.
  await batch.getByLabel('Show only files with problems').check();
  assert.deepEqual((await cells()).map((c) => c[0]), ['clan.mtf', 'comma.mtf', 'typos.mep']);
  await batch.getByLabel('Show only files with problems').uncheck();

  // The zip takes the plainly converted files, and says what it leaves out
  // until the checkbox takes those too.
  const zip = batch.getByRole('button', { name: /as mec\.zip/ });
  const zipped = async () => Object.keys(unzipSync(new Uint8Array((await b.downloaded(page, () => zip.click())).bytes))).sort();
  assert.equal(await zip.textContent(), 'Download 2 files as mec.zip (leaves out 3 files not plainly converted)');
  assert.deepEqual(await zipped(), ['KTR-5S.mec', 'PLN-1.mec']);
  await batch.getByLabel(/Include the 3 files not plainly converted/).check();
  assert.equal(await zip.textContent(), 'Download 5 files as mec.zip');
  assert.equal((await zipped()).length, 5);

  // Alone, the same outcome.
  await b.openFiles(page, path.join(units, 'clan.mtf'));
  assert.equal(await page.locator('#status').textContent(), '1 file: 1 with losses.');
  assert.equal(await page.locator('#results > article').last().locator('.outcome .verdict').textContent(), 'Converted with losses:');
  assert.deepEqual(page.problems, []);
});

test('an unrecognised line: its sheet line and the fix the check suggests stand right under the first line', async (t) => {
  const page = await b.openPage(browser, t);
  const typos = path.join(fixtures, 'typos.mep');
  const expected = [
    'Sheet line 39, "RA" "Medium·Laser·": only blanks differ; the catalogue holds "Medium·Laser·····" or "Medium·Laser"',
    'Sheet line 40, "LA" "medium·laser": only letter case differs from "Medium·Laser"',
    'Sheet line 41, "LA" "Lower·Amr": nearest is the actuator text "Lower·Arm" (2 characters differ)',
    'Sheet line 42, "LT" "Plasma·Cannon": no catalogue text is close',
  ];
  const check = async (box) => {
    assert.deepEqual(await box.locator('.fixes li').allTextContents(), expected);
    // Next to the first line, above the record sheet, on a laptop's first screen.
    const [outcome, fixes, record] = await Promise.all([box.locator('.outcome').boundingBox(),
      box.locator('.fixes').boundingBox(), box.locator('.record svg').boundingBox()]);
    assert.ok(fixes.y - (outcome.y + outcome.height) < 20, 'right under the first line: ' + (fixes.y - outcome.y - outcome.height));
    assert.ok(fixes.y < record.y);
    assert.ok(fixes.y + fixes.height < 768, 'on the first screen: ' + (fixes.y + fixes.height));
  };
  await page.setViewportSize({ width: 1366, height: 768 });
  await b.openFiles(page, typos);
  await check(page.locator('#results > article').last());
  // In a batch, in the opened row.
  await page.click('#clear');
  await b.openFiles(page, [typos, path.join(b.example, 'kestrel.mep')]);
  await page.locator('#results tr.row button.open').first().click();
  await check(page.locator('#results tr.detail'));
  assert.deepEqual(page.problems, []);
});

// An MTF unit under a sheet's name: the page says what it is and which
// program reads it, as mep2mec's one line does, not its lines read as a
// sheet's.
test('an MTF unit under a sheet\'s name: said to be one, in its row and its first line', async (t) => {
  const dir = b.tempDir(t, 'unit-as-sheet');
  fs.copyFileSync(path.join(b.example, 'kestrel.mtf'), path.join(dir, 'unit.mep'));
  const said = b.native('mep2mec', ['unit'], dir).stderr.split('\n').filter((l) => l);
  assert.ok(said.includes('mep2mec: unit.mep: it is an MTF unit, not a design sheet: mtf2mep converts it'), said.join('\n'));
  const page = await b.openPage(browser, t);
  await b.openFiles(page, [path.join(dir, 'unit.mep'), path.join(b.example, 'kestrel.mep')]);
  const row = page.locator('#results > article').last().locator('tr.row').first();
  assert.deepEqual(await row.evaluate((r) => [r.cells[2].textContent, r.cells[3].textContent]),
    ['Converted with warnings', 'It is an MTF unit, not a design sheet: mtf2mep converts it']);
  await b.openFiles(page, path.join(dir, 'unit.mep'));
  assert.match(await page.locator('#results > article').last().locator('.outcome').textContent(),
    /^Converted with warnings: it is an MTF unit, not a design sheet: mtf2mep converts it\.Download /);
  assert.deepEqual(page.problems, []);
});
