// What looks wrong with a sheet reaches the page as the core's data: each
// field of the report and the warning line that the native programs print.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { after, before, test } = require('node:test');
const b = require('./browser');

let browser;
before(async () => { browser = await b.launch(); });
after(() => browser && browser.close());

test('a sheet\'s flaws: the page gets each as data and the warning mep2mec prints', async (t) => {
  const dir = b.tempDir(t, 'flaws');
  const example = fs.readFileSync(path.join(b.example, 'kestrel.mep'));
  const lowerCase = Buffer.from(example.toString('latin1').replace(/^( 1 )RA/m, '$1ra'), 'latin1');
  const cases = [
    // name, bytes, the fields that must hold
    ['kestrel.mep', example, { flawed: false, cut: false, notText: false, lines: 118 }],
    ['cut.mep', example.subarray(0, 1200), { flawed: true, cut: true, lines: 66, firstCrit: 41, lastCrit: 118 }],
    ['empty.mep', Buffer.alloc(0), { flawed: true, empty: true, emptyCode: true, lines: 0 }],
    ['png.mep', Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'),
      { flawed: true, notText: true, nulAfterCtrlZ: true, ctrlZLine: 2, afterCtrlZ: true }],
    ['KTR-5S.mep', fs.readFileSync(path.join(b.example, 'KTR-5S.mec')), { flawed: true, notText: true, mechFile: true }],
    ['ctrlz.mep', Buffer.concat([example.subarray(0, 2000), Buffer.from('\x1a'), example.subarray(2000)]),
      { flawed: true, afterCtrlZ: true, nulAfterCtrlZ: false, notText: false }],
    ['lower.mep', lowerCase, { flawed: true, cut: false }],
    ['typos.mep', fs.readFileSync(path.join(b.root, 'tests', 'fixtures', 'typos.mep')), { flawed: false }],
  ];
  const page = await b.openPage(browser, t);
  for (const [name, bytes, fields] of cases) {
    const own = fs.mkdtempSync(path.join(dir, 'case-'));
    fs.writeFileSync(path.join(own, name), bytes);
    const run = b.native('mep2mec', [name.slice(0, -4)], own);
    assert.notEqual(run.status, 1, name);
    const prefix = 'mep2mec: ' + name + ': ';
    const said = run.stderr.split('\n').filter((l) => l.startsWith(prefix) && !/: line \d+ (holds|is too)/.test(l));
    const conv = await b.coreAnswer(page, 'webConvert', name, bytes);
    for (const [key, value] of Object.entries(fields)) assert.deepEqual(conv.flaws[key], value, name + ' ' + key);
    // The file is written either way; status 2 where it may be missing something.
    assert.equal(run.status, conv.flaws.flawed || conv.check.unrecognised ? 2 : 0, name);
    // The warning is the native line, word for word, and stands among the run's warnings.
    assert.deepEqual(conv.flaws.warning ? [prefix + conv.flaws.warning] : [], said, name);
    if (said.length) assert.ok(conv.stderr.includes(said[0]), name);
    // mepcheck's status comes with the check.
    const check = b.native('mepcheck', [name.slice(0, -4)], own);
    assert.equal(conv.check.status, check.status, name);
    // A batch of one gives the same report.
    const one = await b.coreAnswer(page, 'webBatchAdd', name, bytes);
    assert.deepEqual(one.flaws, conv.flaws, name);
  }

  // Which lines: the unrecognised ones and those not placed, with their texts.
  const typos = await b.coreAnswer(page, 'webConvert', 'typos.mep', cases[7][1]);
  assert.deepEqual(typos.flaws.unrecognised.map((l) => l.sheetLine), [39, 40, 41, 42]);
  assert.equal(typos.flaws.unrecognised[1].item, 'medium laser');
  const lower = await b.coreAnswer(page, 'webConvert', 'lower.mep', lowerCase);
  assert.deepEqual(lower.flaws.notPlaced, [{ sheetLine: 83, item: 'Shoulder' }]);
  assert.equal(lower.check.notPlaced, 1);
  assert.deepEqual(page.problems, []);
});
