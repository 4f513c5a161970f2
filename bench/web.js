// The page's figures for `make bench`: its size, the time from opening it to
// the example's result on screen, sheets converted per second in the page
// beside the native mepbatch, 1,000 sheets shown beside a bare page that only
// reads them, and for 10,000 sheets the longest frame and the renderer's peak
// memory, each beside its target. Run from bench/run.sh after `make web`.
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

    // Sheets made distinct, in a folder of the bench's own.
    const sheetsIn = (dir, n) => {
      fs.mkdirSync(dir);
      return Array.from({ length: n }, (_, i) => {
        const f = path.join(dir, 'sheet' + String(i).padStart(5, '0') + '.mep');
        fs.writeFileSync(f, b.sheetWith('B-' + i, 'Bench ' + i, 20 + (i % 17) * 5));
        return f;
      });
    };
    const n = 1000;
    const files = sheetsIn(path.join(work, 'thousand'), n);
    // The native files go to memory where it can, as the page's do: a disk's
    // cost of making a file durable is not the converter's.
    shm = fs.existsSync('/dev/shm') ? fs.mkdtempSync('/dev/shm/mep2mec-webbench-') : null;
    const out = shm || fs.mkdtempSync(path.join(work, 'out-'));
    const where = shm ? 'files in memory' : 'files on disk';
    const nativeRun = (list) => {
      const t0 = process.hrtime.bigint();
      const r = spawnSync(path.join(b.nativeDir, 'mepbatch'), ['-o', out, ...list], { encoding: 'utf8', maxBuffer: 1 << 28 });
      if (r.status !== 0) throw new Error('mepbatch failed: ' + r.stderr);
      return Number(process.hrtime.bigint() - t0) / 1e9;
    };
    const native = Array.from({ length: 5 }, () => nativeRun(files));

    // The browser alone reading the same files: a bare page of its own that
    // reads every file chosen, all at once, and marks when it has them.
    const barePath = path.join(work, 'bare.html');
    fs.writeFileSync(barePath, '<!DOCTYPE html><meta charset="utf-8"><input type="file" id="files" multiple><p id="status">Ready</p>' +
      '<script>document.getElementById("files").addEventListener("change", (e) => { performance.mark("open-start");' +
      ' Promise.all(Array.from(e.target.files, (f) => f.arrayBuffer())).then(() => { performance.mark("open-read");' +
      ' requestAnimationFrame(() => setTimeout(() => performance.mark("open-shown"), 0)); }); e.target.value = ""; });</script>');
    const bareContext = await browser.newContext();
    const bare = await bareContext.newPage();
    await bare.goto('file://' + barePath);
    const bareRead = [];
    for (let i = 0; i < 5; ++i) {
      await bare.evaluate(() => performance.clearMarks());
      await bare.setInputFiles('#files', files);
      await bare.waitForFunction(() => performance.getEntriesByName('open-shown').length > 0, null, { timeout: 120000 });
      bareRead.push(await bare.evaluate(() => (performance.getEntriesByName('open-shown')[0].startTime -
        performance.getEntriesByName('open-start')[0].startTime) / 1000));
    }
    await bareContext.close();

    // In the page: from the files chosen to all shown (reading them from
    // disk, the batch, one row each, the rows laid out), as the page marks
    // them; the batch alone (from its start to every file and line ready,
    // less its waits for the browser's reading: the page converts each
    // hundred files as they come, while the browser reads the next); of the
    // batch, the page's own work (the slices' time summed); and the longest
    // frame, the longest time between two frames from the files taken to all
    // rows shown.
    const watchFrames = (page) => page.evaluate(() => {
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
    const marks = (page) => page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((e) => [e.name, e.startTime])));
    const measured = (page, name) => page.evaluate((name) => performance.getEntriesByName(name).reduce((sum, e) => sum + e.duration, 0), name);
    const page = await b.openPage(browser);
    const whole = [], conversion = [], frames = [], reading = [], script = [];
    for (let i = 0; i < 5; ++i) {
      await page.click('#clear');
      await page.evaluate(() => { performance.clearMarks(); performance.clearMeasures(); });
      await watchFrames(page);
      await b.openFiles(page, files);
      await page.waitForFunction(() => performance.getEntriesByName('open-shown').length > 0);
      const m = await marks(page);
      frames.push(await page.evaluate(() => { window.benchFrames.running = false; return window.benchFrames.longest; }));
      whole.push((m['open-shown'] - m['open-start']) / 1000);
      conversion.push((m['open-converted'] - m['batch-start'] - await measured(page, 'batch-wait')) / 1000);
      reading.push((m['open-read'] - m['open-start']) / 1000);
      script.push(await measured(page, 'batch-slice') / 1000);
    }
    const summary = await page.locator('#status').textContent();
    await page.context().close();
    const rateNative = n / median(native);
    const line = (label, secs) => console.log(`   ${label.padEnd(40)} ${secs.toFixed(3)} s: ${(n / secs).toFixed(0).padStart(5)} sheets per second, ratio ${(n / secs / rateNative).toFixed(2)}`);
    console.log(`   ${(n + ' sheets, native mepbatch (' + where + ')').padEnd(40)} ${median(native).toFixed(3)} s: ${rateNative.toFixed(0).padStart(5)} sheets per second`);
    console.log(`   ${(n + ' files read by a bare page').padEnd(40)} ${median(bareRead).toFixed(3)} s (the browser alone, every file at once)`);
    console.log(`   ${(n + ' files read by the page').padEnd(40)} ${median(reading).toFixed(3)} s`);
    line(n + ' sheets, the batch in the page', median(conversion));
    line('  of which the page\'s script (slices)', median(script));
    line(n + ' sheets opened in the page, all shown', median(whole));
    const shownRatio = median(whole) / median(bareRead);
    console.log(`   ${'  beside the bare page\'s reading'.padEnd(40)} ${shownRatio.toFixed(2)} x (target at most 1.5 x: ${shownRatio <= 1.5 ? 'met' : 'NOT MET'})`);
    console.log(`   ${'longest frame while they run'.padEnd(40)} ${median(frames).toFixed(0)} ms (median of 5; at most ${Math.max(...frames).toFixed(0)} ms)`);
    console.log('   (' + summary + ')');

    // 10,000 sheets: the longest frame from the files taken to all rows
    // shown, and the renderer's peak memory (its resident set's high-water
    // mark, from the system), each run in a page of its own.
    const big = 10000;
    const many = sheetsIn(path.join(work, 'many'), big);
    const nativeMany = nativeRun(many);
    const browserCdp = await browser.newBrowserCDPSession();
    const renderers = async () => (await browserCdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((p) => p.type === 'renderer').map((p) => p.id);
    const peakKiB = (pid) => {
      try {
        return Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync('/proc/' + pid + '/status', 'utf8'))[1]);
      } catch (e) {
        return 0;
      }
    };
    const bigFrames = [], bigShown = [], bigPeak = [];
    for (let i = 0; i < 3; ++i) {
      const before = new Set(await renderers());
      const one = await b.openPage(browser);
      const pids = (await renderers()).filter((p) => !before.has(p));
      await watchFrames(one);
      await b.openFiles(one, many);
      await one.waitForFunction(() => performance.getEntriesByName('open-shown').length > 0, null, { timeout: 300000 });
      const m = await marks(one);
      bigFrames.push(await one.evaluate(() => { window.benchFrames.running = false; return window.benchFrames.longest; }));
      bigShown.push((m['open-shown'] - m['open-start']) / 1000);
      bigPeak.push(Math.max(...pids.map(peakKiB)) / 1024);
      if (i === 0) console.log('   (' + await one.locator('#status').textContent() + ')');
      await one.context().close();
    }
    const frame = median(bigFrames), peak = median(bigPeak);
    console.log(`   ${(big + ' sheets, native mepbatch').padEnd(40)} ${nativeMany.toFixed(3)} s`);
    console.log(`   ${(big + ' sheets opened in the page, all shown').padEnd(40)} ${median(bigShown).toFixed(3)} s (median of 3)`);
    console.log(`   ${'  longest frame'.padEnd(40)} ${frame.toFixed(0)} ms (median of 3; at most ${Math.max(...bigFrames).toFixed(0)} ms; target under 100 ms: ${frame < 100 ? 'met' : 'NOT MET'})`);
    console.log(`   ${'  the renderer\'s peak memory'.padEnd(40)} ${peak.toFixed(0)} MB (median of 3; at most ${Math.max(...bigPeak).toFixed(0)} MB; target under 400 MB: ${peak < 400 ? 'met' : 'NOT MET'})`);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
    if (shm) fs.rmSync(shm, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error('bench/web.js: ' + (e && e.stack || e)); process.exit(1); });
