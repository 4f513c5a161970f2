// The core's MTF entry points in the page's own WebAssembly core: a unit's
// sheet, its mech file through the batch, and the unit of a mech file, each
// as the native programs give them.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { after, before, test } = require('node:test');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

const fixtures = path.join(__dirname, '..', '..', 'tests', 'fixtures', 'mtf');

test('an MTF unit: its sheet and report as mtf2mep gives them, its file as mepbatch writes it', async (t) => {
  const page = await b.openPage(browser, t);
  for (const name of ['comma', 'quad']) {
    const unit = fs.readFileSync(path.join(fixtures, name + '.mtf'));
    const native = b.native('mtf2mep', [name + '.mtf'], fixtures);
    const answer = await b.coreAnswer(page, 'webUnit', name + '.mtf', unit);
    assert.equal(answer.status, native.status, name);
    assert.equal(answer.sheet, true, name);
    assert.equal(Buffer.from(answer.fileBytes).toString('latin1'), fs.readFileSync(path.join(fixtures, name + '.mep'), 'latin1'));
    assert.deepEqual(answer.stderr, native.stderr.split('\n').filter((l) => l !== ''), name);
    const batch = await b.coreAnswer(page, 'webBatchAdd', name + '.mtf', unit);
    assert.equal(batch.written, true, name);
    const dir = b.tempDir(t, 'mtf-' + name);
    fs.copyFileSync(path.join(fixtures, name + '.mep'), path.join(dir, 's.mep'));
    assert.equal(b.native('mep2mec', ['s'], dir).status, 0);
    assert.deepEqual(Buffer.from(batch.fileBytes), fs.readFileSync(path.join(dir, batch.file)), name);
  }
  const bad = await b.coreAnswer(page, 'webUnit', 'bad.mtf', Buffer.from('not a unit\n'));
  assert.equal(bad.status, 1);
  assert.deepEqual(bad.stderr, ["mtf2mep: bad.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)"]);
  assert.equal(bad.sheet, undefined);
  assert.deepEqual(bad.fileBytes, []);
  assert.deepEqual(page.problems, []);
});

test('a mech file: its MTF unit as mec2mtf writes it', async (t) => {
  const page = await b.openPage(browser, t);
  const mec = fs.readFileSync(path.join(b.example, 'KTR-5S.mec'));
  const native = b.native('mec2mtf', ['KTR-5S.mec'], b.example);
  const answer = await b.coreAnswer(page, 'webMtf', 'KTR-5S.mec', mec);
  assert.equal(answer.status, 0);
  assert.equal(answer.unit, native.stdout);
  const cut = await b.coreAnswer(page, 'webMtf', 'cut.mec', mec.subarray(0, 30));
  assert.equal(cut.status, 1);
  assert.equal(cut.unit, undefined);
  assert.match(cut.stderr[0], /^mec2mtf: cut\.mec: offset \d+: /);
});

// A mech file whose unit cannot come back exactly (a sheet's blank critical
// line leaves its location a slot short, which a unit fills with an Empty
// entry): the page lists what differs, as mec2mtf does, in the core's answer
// and beside the unit's download.
test('a mech file whose unit does not come back: the differences as mec2mtf names them', async (t) => {
  const dir = b.tempDir(t, 'mtf-back');
  const lines = fs.readFileSync(path.join(b.example, 'kestrel.mep'), 'latin1').split('\n');
  assert.equal(lines[43], ' 4 HD  Small Laser      \r');
  lines[43] = '\r';
  fs.writeFileSync(path.join(dir, 'blank.mep'), Buffer.from(lines.join('\n'), 'latin1'));
  assert.equal(b.native('mep2mec', ['blank'], dir).status, 0);
  fs.renameSync(path.join(dir, 'KTR-5S.mec'), path.join(dir, 'blank.mec'));
  const native = b.native('mec2mtf', ['blank.mec'], dir);
  assert.equal(native.status, 2);
  const differences = native.stderr.split('\n').filter((l) => l !== '');
  assert.ok(differences.length > 0);
  const mec = fs.readFileSync(path.join(dir, 'blank.mec'));

  const page = await b.openPage(browser, t);
  // Twice: after a sheet of the same design, too, the answer is the same.
  for (let pass = 0; pass < 2; ++pass) {
    const answer = await b.coreAnswer(page, 'webMtf', 'blank.mec', mec);
    assert.equal(answer.status, 2);
    assert.equal(answer.unit, native.stdout);
    assert.deepEqual(answer.stderr, differences);
    await b.coreAnswer(page, 'webConvert', 'blank.mep', fs.readFileSync(path.join(dir, 'blank.mep')));
  }
  await b.openFiles(page, path.join(dir, 'blank.mec'));
  const result = page.locator('#results > article').last();
  assert.deepEqual(await result.locator('.unit-back .refusals li').allTextContents(), differences);
  const unit = await b.downloaded(page, () => result.getByRole('button', { name: 'Download the MTF unit blank.mtf' }).click());
  assert.equal(unit.bytes.toString('utf8'), native.stdout);
  assert.deepEqual(page.problems, []);
});

// The page's file names are its own UTF-8 text: every line naming one shows
// it as given, while the rest of the line is read as DOS text.
test('MTF and mech file names from 128 on stay as given in every line', async (t) => {
  const page = await b.openPage(browser, t);
  const bad = await b.coreAnswer(page, 'webUnit', 'Straße.mtf', Buffer.from('not a unit\n'));
  assert.equal(bad.stderr[0], "mtf2mep: Straße.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)");
  const clan = fs.readFileSync(path.join(fixtures, 'clan.mtf'));  // a unit with lines of what is lost
  const reports = b.native('mtf2mep', ['clan.mtf'], fixtures).stderr.split('\n').filter((l) => l !== '');
  assert.ok(reports.length > 0);
  const unit = await b.coreAnswer(page, 'webUnit', 'Ünï.mtf', clan);
  assert.deepEqual(unit.stderr, reports.map((l) => l.replace('clan.mtf', 'Ünï.mtf')));
  const batch = await b.coreAnswer(page, 'webBatchAdd', 'Ünï.mtf', clan);
  assert.ok(batch.line.startsWith('Ünï.mtf -> '), batch.line);
  const mec = fs.readFileSync(path.join(b.example, 'KTR-5S.mec'));
  const cut = await b.coreAnswer(page, 'webMtf', 'naïve.mec', mec.subarray(0, 30));
  assert.match(cut.stderr[0], /^mec2mtf: naïve\.mec: offset \d+: /);
  assert.deepEqual(page.problems, []);
});

test('the page takes MTF units: the sheet, the report and the mech file; a mech file offers its unit', async (t) => {
  const page = await b.openPage(browser, t);
  // The bundled unit: its sheet to download, and the example's mech file.
  await b.openFiles(page, path.join(b.example, 'kestrel.mtf'));
  let result = page.locator('#results > article').last();
  assert.equal(await result.locator('h3').textContent(), 'kestrel.mtf');
  assert.equal(await result.locator('.unit-report').count(), 0);
  const sheet = await b.downloaded(page, () => result.getByRole('button', { name: 'Download the design sheet kestrel.mep' }).click());
  assert.deepEqual(sheet.bytes, Buffer.from(b.native('mtf2mep', ['kestrel.mtf'], b.example).stdout, 'latin1'));
  const mec = await b.downloaded(page, () => result.getByRole('button', { name: 'Download KTR-5S.mec' }).click());
  assert.deepEqual(mec.bytes, fs.readFileSync(path.join(b.example, 'KTR-5S.mec')));
  assert.equal(await result.locator('.record svg').count(), 1);

  // A Clan unit: mtf2mep's lines of what cannot reach the game, one an item.
  await b.openFiles(page, path.join(fixtures, 'clan.mtf'));
  result = page.locator('#results > article').last();
  const native = b.native('mtf2mep', ['clan.mtf'], fixtures);
  assert.deepEqual(await result.locator('.unit-report li').allTextContents(),
    native.stderr.split('\n').filter((l) => l !== '').map((l) => l.replace('mtf2mep: clan.mtf: ', '')));

  // A file that is no unit: the reason with its line, nothing to download.
  await b.openFiles(page, { name: 'junk.mtf', mimeType: 'text/plain', buffer: Buffer.from('<b>junk</b>\n') });
  result = page.locator('#results > article').last();
  assert.match(await result.locator('.outcome').textContent(), /line 1: expected 'chassis:' or 'Version:'/);
  assert.equal(await result.locator('button.download').count(), 0);
  assert.equal(await result.locator('b').count(), 0);

  // A mech file: its MTF unit, as mec2mtf writes it.
  await b.openFiles(page, path.join(b.example, 'KTR-5S.mec'));
  result = page.locator('#results > article').last();
  const unit = await b.downloaded(page, () => result.getByRole('button', { name: 'Download the MTF unit KTR-5S.mtf' }).click());
  assert.equal(unit.bytes.toString('utf8'), b.native('mec2mtf', ['KTR-5S.mec'], b.example).stdout);

  // Units beside a sheet in one batch, as mepbatch converts them.
  await b.openFiles(page, [path.join(fixtures, 'quad.mtf'), path.join(b.example, 'kestrel.mep'), path.join(fixtures, 'comma.mtf')]);
  result = page.locator('#results > article').last();
  const rows = result.locator('tbody tr');
  assert.equal(await rows.count(), 3);
  assert.deepEqual(await result.locator('tbody td.code').allTextContents(), ['PCR-2Q', 'KTR-5S', 'LRF-1C']);
  // A unit's row unfolds to its whole result, report included.
  await rows.nth(2).getByRole('button').first().click();
  assert.equal(await result.locator('.unit-report li').count(), 4);
  assert.deepEqual(page.problems, []);
});

// A file that is no unit, converted right after a sheet with lines not
// recognised: its result holds nothing of that sheet (no check, no fixes,
// no flaws), in the core's answer and on the page.
test('a file that is no unit after a sheet: nothing of the sheet before it', async (t) => {
  const page = await b.openPage(browser, t);
  const typos = path.join(__dirname, '..', '..', 'tests', 'fixtures', 'typos.mep');
  const junk = Buffer.from('chassis:X\n');
  await b.coreAnswer(page, 'webConvert', 'typos.mep', fs.readFileSync(typos));
  const answer = await b.coreAnswer(page, 'webConvert', 'junk.mtf', junk);
  assert.equal(answer.outcome.kind, 'failed');
  assert.equal(answer.check, undefined);
  assert.equal(answer.flaws, undefined);

  await b.openFiles(page, typos);
  await b.openFiles(page, { name: 'junk.mtf', mimeType: 'text/plain', buffer: junk });
  const result = page.locator('#results > article').last();
  assert.equal(await result.locator('h3').textContent(), 'junk.mtf');
  assert.match(await result.locator('.outcome').textContent(), /line 1: the file ends without a 'model:' line/);
  assert.equal(await result.locator('.fixes').count(), 0);
  assert.equal(await result.locator('details.check').count(), 0);
  assert.doesNotMatch(await result.textContent(), /Medium·Laser|not recognised/);
  assert.deepEqual(page.problems, []);
});
