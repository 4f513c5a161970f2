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

// Calls the glue function `fn` of a fresh core in the page with a file name
// and its bytes; gives its JSON answer.
async function callCore(page, fn, name, bytes) {
  return page.evaluate(async ({ fn, name, data }) => {
    const m = await Promise.resolve(createCore()).then((c) => c.ready || c);
    const nameLen = m.lengthBytesUTF8(name) + 1;
    const namePtr = m._malloc(nameLen);
    const dataPtr = m._malloc(Math.max(data.length, 1));
    m.stringToUTF8(name, namePtr, nameLen);
    m.HEAPU8.set(data, dataPtr);
    if (fn === 'webBatchAdd') m._webBatchBegin();
    const answer = JSON.parse(m.UTF8ToString(m['_' + fn](namePtr, dataPtr, data.length)));
    m._free(namePtr);
    m._free(dataPtr);
    return answer;
  }, { fn, name, data: Array.from(bytes) });
}

const fromHex = (hex) => Buffer.from(hex, 'hex');

test('an MTF unit: its sheet and report as mtf2mep gives them, its file as mepbatch writes it', async (t) => {
  const page = await b.openPage(browser, t);
  for (const name of ['comma', 'quad']) {
    const unit = fs.readFileSync(path.join(fixtures, name + '.mtf'));
    const native = b.native('mtf2mep', [name + '.mtf'], fixtures);
    const answer = await callCore(page, 'webUnit', name + '.mtf', unit);
    assert.equal(answer.status, native.status, name);
    assert.equal(fromHex(answer.sheet).toString('latin1'), fs.readFileSync(path.join(fixtures, name + '.mep'), 'latin1'));
    assert.deepEqual(answer.stderr, native.stderr.split('\n').filter((l) => l !== ''), name);
    const batch = await callCore(page, 'webBatchAdd', name + '.mtf', unit);
    assert.equal(batch.written, true, name);
    const dir = b.tempDir(t, 'mtf-' + name);
    fs.copyFileSync(path.join(fixtures, name + '.mep'), path.join(dir, 's.mep'));
    assert.equal(b.native('mep2mec', ['s'], dir).status, 0);
    assert.deepEqual(fromHex(batch.mec), fs.readFileSync(path.join(dir, batch.file)), name);
  }
  const bad = await callCore(page, 'webUnit', 'bad.mtf', Buffer.from('not a unit\n'));
  assert.equal(bad.status, 1);
  assert.deepEqual(bad.stderr, ["mtf2mep: bad.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)"]);
  assert.equal(bad.sheet, undefined);
  assert.deepEqual(page.problems, []);
});

test('a mech file: its MTF unit as mec2mtf writes it', async (t) => {
  const page = await b.openPage(browser, t);
  const mec = fs.readFileSync(path.join(b.example, 'KTR-5S.mec'));
  const native = b.native('mec2mtf', ['KTR-5S.mec'], b.example);
  const answer = await callCore(page, 'webMtf', 'KTR-5S.mec', mec);
  assert.equal(answer.status, 0);
  assert.equal(answer.unit, native.stdout);
  const cut = await callCore(page, 'webMtf', 'cut.mec', mec.subarray(0, 30));
  assert.equal(cut.status, 1);
  assert.equal(cut.unit, undefined);
  assert.match(cut.stderr[0], /^mec2mtf: cut\.mec: offset \d+: /);
});

// The page's file names are its own UTF-8 text: every line naming one shows
// it as given, while the rest of the line is read as DOS text.
test('MTF and mech file names from 128 on stay as given in every line', async (t) => {
  const page = await b.openPage(browser, t);
  const bad = await callCore(page, 'webUnit', 'Straße.mtf', Buffer.from('not a unit\n'));
  assert.equal(bad.stderr[0], "mtf2mep: Straße.mtf: line 1: expected 'chassis:' or 'Version:' (the first line of an MTF unit)");
  const clan = fs.readFileSync(path.join(fixtures, 'clan.mtf'));  // a unit with lines of what is lost
  const reports = b.native('mtf2mep', ['clan.mtf'], fixtures).stderr.split('\n').filter((l) => l !== '');
  assert.ok(reports.length > 0);
  const unit = await callCore(page, 'webUnit', 'Ünï.mtf', clan);
  assert.deepEqual(unit.stderr, reports.map((l) => l.replace('clan.mtf', 'Ünï.mtf')));
  const batch = await callCore(page, 'webBatchAdd', 'Ünï.mtf', clan);
  assert.ok(batch.line.startsWith('Ünï.mtf -> '), batch.line);
  const mec = fs.readFileSync(path.join(b.example, 'KTR-5S.mec'));
  const cut = await callCore(page, 'webMtf', 'naïve.mec', mec.subarray(0, 30));
  assert.match(cut.stderr[0], /^mec2mtf: naïve\.mec: offset \d+: /);
  assert.deepEqual(page.problems, []);
});
