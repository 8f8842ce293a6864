// The page as one file and its worker, in headless Chromium: vardhash.html
// alone in a folder, opened from file://, loads and derives under its own
// Content-Security-Policy; the worker speaks the page's messages (load with
// the timing of both engines, check, derive with progress, a check answered
// between runs); and a cancelled derivation stops using the processor
// within half a second.
//
//   node --test web/tests/worker_test.js   (VARDHASH_WEB_DIR: the built web folder)
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {pathToFileURL} = require('node:url');
const {launchChromium} = require('./chromium.js');

const webDir = process.env.VARDHASH_WEB_DIR ||
               path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'web');
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const hex = (b) => Buffer.from(b).toString('hex');
const sleep = (ms) => new Promise((go) => setTimeout(go, ms));

// --- The processor time of Chromium's renderers, from /proc -----------------

const ClockTicks = 100;  // USER_HZ: the unit of utime and stime on Linux

function childrenOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) children.push(Number(entry));
    } catch (e) {
      // The process ended while the folder was read.
    }
  }
  return children;
}

// Every renderer process under the browser's process.
function renderersOf(browserPid) {
  const found = [];
  const walk = (pid) => {
    for (const child of childrenOf(pid)) {
      const cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
      if (cmdline.includes('--type=renderer')) found.push(child);
      walk(child);
    }
  };
  walk(browserPid);
  return found;
}

// Seconds of processor time (user and system) the processes have used.
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
  }
  return ticks / ClockTicks;
}

// --- In the page: a worker of the test's own, from the page's worker code ---

function startTestWorker() {
  const url = URL.createObjectURL(new Blob([VardhashWorkerSource], {type: 'text/javascript'}));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  window.testMessages = [];
  worker.onmessage = (event) => window.testMessages.push(event.data);
  worker.onerror = (event) => window.testMessages.push({type: 'worker-error', text: event.message});
  window.testWorker = worker;
}

async function nextMessage(page, type, after = 0) {
  await page.waitForFunction((t, n) => window.testMessages.slice(n).some((m) => m.type === t),
                             {timeout: 60000}, type, after);
  return page.evaluate((t, n) => window.testMessages.slice(n).find((m) => m.type === t), type, after);
}

const post = (page, message) => page.evaluate((m) => {
  if (m.password !== undefined) m.password = new TextEncoder().encode(m.password);
  window.testWorker.postMessage(m);
}, message);

describe('vardhash.html alone, from file://', () => {
  let chromium;
  let page;
  const problems = [];
  const requests = [];
  let folder;

  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-single-'));
    fs.copyFileSync(path.join(webDir, 'vardhash.html'), path.join(folder, 'vardhash.html'));
    chromium = await launchChromium();
    page = await chromium.browser.newPage();
    page.on('console', (message) => {
      if (/Content Security Policy|Refused/i.test(message.text())) problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(pathToFileURL(path.join(folder, 'vardhash.html')).href);
    await page.waitForSelector('html[data-ready]', {timeout: 30000});
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (folder) fs.rmSync(folder, {recursive: true, force: true});
  });

  it('loads with nothing beside it, under its own policy', async () => {
    const ready = await page.$eval('html', (e) => Number(e.dataset.ready));
    console.log(`vardhash.html ready ${ready} ms after navigation`);
    assert.deepEqual(problems, []);
    assert.deepEqual(requests.filter((url) => !/^(blob|data):/.test(url)),
                     [pathToFileURL(path.join(folder, 'vardhash.html')).href]);
  });

  it('has a worker that times both engines, checks and derives', async () => {
    await page.evaluate(startTestWorker);
    await post(page, {type: 'load', engine: 'auto'});
    const ready = await nextMessage(page, 'ready');
    console.log(`engine times: ${JSON.stringify(ready.times)}, chosen: ${ready.engine}`);
    assert.ok(ready.times.portable > 0 && ready.times.simd > 0, JSON.stringify(ready.times));
    assert.equal(ready.engine, ready.times.simd < ready.times.portable ? 'simd' : 'portable');

    const checks = [
      {password: '5s', iterations: 1, problem: /as a duration/},
      {password: 'x'.repeat(400), problem: /at most 300 bytes: this password makes it 409$/},
      {password: 'a b"\'', seconds: 2, problem: /space and both kinds of quote/},
      {password: 'hunter2', iterations: 2, problem: null},
    ];
    for (const [id, c] of checks.entries()) {
      await post(page, {type: 'check', id, password: c.password, salt: null,
                        iterations: c.iterations, seconds: c.seconds});
      const answer = await page.waitForFunction(
          (n) => window.testMessages.find((m) => m.type === 'checked' && m.id === n), {}, id)
          .then((handle) => handle.jsonValue());
      if (c.problem === null) assert.equal(answer.problem, null);
      else assert.match(answer.problem, c.problem);
    }

    const before = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'derive', password: 'hunter2', salt: null, iterations: 2});
    const result = (await nextMessage(page, 'result', before)).result;
    assert.equal(hex(Object.values(result.key)), HunterKey);
    assert.equal(result.iterations, 2);
    const progress = await page.evaluate((n) => window.testMessages.slice(n)
                                             .filter((m) => m.type === 'progress'), before);
    assert.deepEqual(progress.map((p) => p.runs), [1, 2]);
  });

  it('answers a check between the runs of a derivation', async () => {
    const before = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'derive', password: 'p', salt: null, iterations: 4});
    await nextMessage(page, 'progress', before);
    await post(page, {type: 'check', id: 'during', password: '7i', salt: null, iterations: 1});
    await nextMessage(page, 'result', before);
    const order = await page.evaluate((n) => window.testMessages.slice(n).map((m) => m.type), before);
    const checked = order.indexOf('checked');
    assert.ok(checked > 0 && checked < order.indexOf('result'), order.join(' '));
  });

  it('stops using the processor within 0.5 s of the end of a running worker', async () => {
    const renderers = renderersOf(chromium.browser.process().pid);
    assert.ok(renderers.length > 0, 'no renderer process found');
    const before = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'derive', password: 'p', salt: null, iterations: 1000000});
    // Running: a few runs in, and using the processor.
    await page.waitForFunction(
        (n) => window.testMessages.slice(n).filter((m) => m.type === 'progress').length >= 3,
        {timeout: 60000}, before);
    const busy0 = cpuSeconds(renderers);
    await sleep(1000);
    const busy = cpuSeconds(renderers) - busy0;

    await page.evaluate(() => window.testWorker.terminate());
    const stopped = cpuSeconds(renderers);
    await sleep(500);
    const settle = cpuSeconds(renderers);
    await sleep(1000);
    const idle = cpuSeconds(renderers) - settle;
    console.log(`renderer processor time: ${busy.toFixed(2)} s in 1 s while running, ` +
                `${(settle - stopped).toFixed(2)} s in the 0.5 s after the end, ` +
                `${idle.toFixed(2)} s in the 1 s after that`);
    // A shared machine may give the worker little of a core, but some.
    assert.ok(busy >= 0.1, `the derivation was not running (${busy} s)`);
    assert.ok(idle < 0.15, `the ended worker still ran: ${idle} s of processor time in 1 s`);
  });
});
