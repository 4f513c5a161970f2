// The page's figures for `make bench`: its size, the time from opening it to
// the example's result on screen, sheets converted per second in the page
// beside the native mepbatch, and the longest frame while a batch runs. Run from bench/run.sh after `make web`.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const b = require('../web/test/browser');

const median = (xs) => xs.slice().sort((x, y) => x - y)[Math.floor((xs.length - 1) / 2)];

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mep2mec-webbench-'));
  const browser = await b.launch();
  let shm = null;
  try {
    console.log('   page build-web/index.html                ' + fs.statSync(b.pagePath).size + ' bytes (one file)');

    // Opening: a fresh page each time, the example given to it as soon as
    // the page has loaded. The page's own clock counts from the start of
    // opening it: when the core was ready, and when the example's result was
    // shown, less the driver's time between the load and giving the file.
    const ready = [], shown = [];
    for (let i = 0; i < 11; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(b.pageUrl, { waitUntil: 'load' });
      await page.waitForFunction(() => performance.getEntriesByName('core-ready').length > 0);
      await page.setInputFiles('#files', path.join(b.example, 'kestrel.mep'));
      await page.waitForFunction(() => performance.getEntriesByName('open-shown').length > 0);
      const m = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((e) => [e.name, e.startTime])));
      ready.push(m['core-ready']);
      shown.push(m['core-ready'] + m['open-shown'] - m['open-start']);
      await context.close();
    }
    console.log(`   open the page, the example on screen     ${median(shown).toFixed(0)} ms (median of 11; the core ready at ${median(ready).toFixed(0)} ms)`);

    // 1000 distinct sheets, in the page and with the native mepbatch.
    const n = 1000;
    const files = [];
    for (let i = 0; i < n; ++i) {
      const f = path.join(work, 'sheet' + String(i).padStart(4, '0') + '.mep');
      fs.writeFileSync(f, b.sheetWith('B-' + i, 'Bench ' + i, 20 + (i % 17) * 5));
      files.push(f);
    }
    // The native files go to memory where it can, as the page's do: a disk's
    // cost of making a file durable is not the converter's.
    shm = fs.existsSync('/dev/shm') ? fs.mkdtempSync('/dev/shm/mep2mec-webbench-') : null;
    const out = shm || fs.mkdtempSync(path.join(work, 'out-'));
    const native = [];
    const where = shm ? 'files in memory' : 'files on disk';
    for (let i = 0; i < 5; ++i) {
      const t0 = process.hrtime.bigint();
      const r = spawnSync(path.join(b.nativeDir, 'mepbatch'), ['-o', out, ...files], { encoding: 'utf8' });
      native.push(Number(process.hrtime.bigint() - t0) / 1e9);
      if (r.status !== 0) throw new Error('mepbatch failed: ' + r.stderr);
    }
    // In the page: from the files chosen to all shown (reading them from
    // disk, the batch, one result each, the table laid out), as the page
    // marks them; the batch alone (from its start to every file and line
    // ready, less its waits for the browser's reading: the page converts
    // each hundred files as they come, while the browser reads the next);
    // and of the batch, the page's own work (converting and making the
    // rows: the slices' time summed, without the moments between them).
    const page = await b.openPage(browser);
    const whole = [], conversion = [], frames = [], reading = [], script = [];
    for (let i = 0; i < 5; ++i) {
      await page.click('#clear');
      await page.evaluate(() => { performance.clearMarks(); performance.clearMeasures(); });
      // The longest frame while they run: the longest time between two
      // frames, from the page taking the files chosen to all rows shown.
      await page.evaluate(() => {
        window.benchFrames = { longest: 0, running: true };
        let last = performance.now();
        const tick = (t) => {
          const start = performance.getEntriesByName('open-start')[0];
          if (start) window.benchFrames.longest = Math.max(window.benchFrames.longest, t - Math.max(last, start.startTime));
          last = t;
          if (window.benchFrames.running) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      await b.openFiles(page, files);
      await page.waitForFunction(() => performance.getEntriesByName('open-shown').length > 0);
      const m = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((e) => [e.name, e.startTime])));
      frames.push(await page.evaluate(() => { window.benchFrames.running = false; return window.benchFrames.longest; }));
      whole.push((m['open-shown'] - m['open-start']) / 1000);
      const waits = await page.evaluate(() => performance.getEntriesByName('batch-wait')
        .reduce((sum, e) => sum + e.duration, 0));
      conversion.push((m['open-converted'] - m['batch-start'] - waits) / 1000);
      reading.push((m['open-read'] - m['open-start']) / 1000);
      // The page's own work in the batch: its slices summed, without the
      // browser's layout and painting of the rows between them.
      script.push(await page.evaluate(() => performance.getEntriesByName('batch-slice')
        .reduce((sum, e) => sum + e.duration, 0)) / 1000);
    }
    const summary = await page.locator('#status').textContent();
    const rateNative = n / median(native);
    const line = (label, secs) => console.log(`   ${label.padEnd(40)} ${secs.toFixed(3)} s: ${(n / secs).toFixed(0).padStart(5)} sheets per second, ratio ${(n / secs / rateNative).toFixed(2)}`);
    console.log(`   ${(n + ' sheets, native mepbatch (' + where + ')').padEnd(40)} ${median(native).toFixed(3)} s: ${rateNative.toFixed(0).padStart(5)} sheets per second`);
    console.log(`   ${(n + ' files read by the browser').padEnd(40)} ${median(reading).toFixed(3)} s`);
    line(n + ' sheets, the batch in the page', median(conversion));
    line('  of which the page\'s script (slices)', median(script));
    line(n + ' sheets opened in the page, all shown', median(whole));
    console.log(`   ${'longest frame while they run'.padEnd(40)} ${median(frames).toFixed(0)} ms (median of 5; at most ${Math.max(...frames).toFixed(0)} ms)`);
    console.log('   (' + summary + ')');
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
    if (shm) fs.rmSync(shm, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error('bench/web.js: ' + (e && e.stack || e)); process.exit(1); });
