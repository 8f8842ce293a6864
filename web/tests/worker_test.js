// The page as one file and its worker, in headless Chromium: vardhash.html
// alone in a folder, opened from file://, loads and derives under its own
// Content-Security-Policy, which allows its inline elements by hash and
// nothing else (no file beside it); the worker speaks the page's messages
// (load with the timing of both engines, check, derive with progress, a
// check answered between runs); the page's Cancel stops the derivation's
// use of the processor within half a second; and the arrays that carried
// the password, in the page and in its worker, are zeroed after use, and
// the worker's JavaScript heap (a heap snapshot of it, taken over the
// DevTools protocol) holds no string with the password or the key.
//
//   node --test web/tests/worker_test.js   (VARDHASH_WEB_DIR: the built web folder)
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {pathToFileURL} = require('node:url');
const {launchChromium} = require('./chromium.js');
const {assertFasterKept} = require('./engine_choice.js');
const {setFields} = require('./in_page.js');
const {processesWith, processorMsBetween, threadTimes} = require('./processor_time.js');

const webDir = process.env.VARDHASH_WEB_DIR ||
               path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'web');
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const hex = (b) => Buffer.from(b).toString('hex');
const sleep = (ms) => new Promise((go) => setTimeout(go, ms));

// The processor time so far of the threads of the browser's renderer
// processes, and the seconds of it between two such readings.
const rendererTimes = (browserPid) => threadTimes(processesWith(browserPid, '--type=renderer'));
const secondsBetween = (before, after) => processorMsBetween(before, after) / 1000;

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

// The page's policy: directive name to its sources.
function policyOf(html) {
  const content = /<meta http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html);
  assert.ok(content, 'the page has a Content-Security-Policy');
  return Object.fromEntries(content[1].split(';').map((d) => d.trim()).filter((d) => d !== '')
                                      .map((d) => d.split(/\s+/)).map(([name, ...sources]) => [name, sources]));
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

  it('allows its inline elements by hash, and no file beside it', async () => {
    const html = fs.readFileSync(path.join(folder, 'vardhash.html'), 'utf8');
    const policy = policyOf(html);
    const hashes = {script: [], style: []};
    for (const [, kind, text] of html.matchAll(/<(script|style)>([^]*?)<\/\1>/g))
      hashes[kind].push(`'sha256-${crypto.createHash('sha256').update(text).digest('base64')}'`);
    assert.deepEqual(policy['script-src'], [...hashes.script, "'wasm-unsafe-eval'"]);
    assert.deepEqual(policy['style-src'], hashes.style);
    // Every other directive as index.html has it.
    const original = policyOf(fs.readFileSync(path.join(webDir, 'index.html'), 'utf8'));
    for (const [name, sources] of Object.entries(original))
      if (!['script-src', 'style-src'].includes(name)) assert.deepEqual(policy[name], sources, name);

    // A script and a stylesheet put beside the page are refused.
    fs.writeFileSync(path.join(folder, 'probe.js'), 'window.probeRan = true;\n');
    fs.writeFileSync(path.join(folder, 'probe.css'), 'html { --probe: applied; }\n');
    const probe = await page.evaluate(async () => {
      const loaded = (element) => new Promise((resolve) => {
        element.onload = () => resolve('loaded');
        element.onerror = () => resolve('refused');
        document.head.append(element);
      });
      const script = document.createElement('script');
      script.src = 'probe.js';
      const style = document.createElement('link');
      style.rel = 'stylesheet';
      style.href = 'probe.css';
      const results = {script: await loaded(script), style: await loaded(style)};
      results.scriptRan = Boolean(window.probeRan);
      results.styleApplied = getComputedStyle(document.documentElement).getPropertyValue('--probe') !== '';
      script.remove();
      style.remove();
      return results;
    });
    assert.deepEqual(probe, {script: 'refused', style: 'refused', scriptRan: false, styleApplied: false});
    problems.length = 0;  // the refusals, reported as policy violations
  });

  it('has a worker that times both engines, checks and derives', async () => {
    await page.evaluate(startTestWorker);
    await post(page, {type: 'load', engine: 'auto'});
    const ready = await nextMessage(page, 'ready');
    console.log(`engine times: ${JSON.stringify(ready.times)}, chosen: ${ready.engine}`);
    assert.ok(ready.times.portable > 0 && ready.times.simd > 0, JSON.stringify(ready.times));
    assertFasterKept(ready.engine, ready.times);

    const checks = [
      {password: '5s', iterations: 1, problem: /as a duration/},
      {password: 'x'.repeat(400), problem: /at most 300 bytes: this password makes it 413$/},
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

    // The worker refuses to derive what the program could not take, with
    // the check's message, though the interface would derive it.
    const refusedAt = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'derive', password: '5s', salt: null, iterations: 1});
    const refusal = await nextMessage(page, 'error', refusedAt);
    assert.equal(refusal.message, 'the program reads this password as a duration: digits, then s');
    assert.deepEqual(await page.evaluate((n) => window.testMessages.slice(n).filter((m) => m.type !== 'error')
                                                    .map((m) => m.type), refusedAt), []);
  });

  it('answers a check between the runs of a derivation', async () => {
    // A derivation that cannot end while the test runs: the check's answer
    // must come between its runs (within a few of them), and a run must
    // follow the answer. Decided by the order of the messages alone.
    const before = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'derive', password: 'p', salt: null, iterations: 1000000});
    await nextMessage(page, 'progress', before);
    const asked = await page.evaluate(() => window.testMessages.length);
    await post(page, {type: 'check', id: 'during', password: '7i', salt: null, iterations: 1});
    await page.waitForFunction((n) => {
      const since = window.testMessages.slice(n);
      return since.some((m) => m.type === 'checked') || since.filter((m) => m.type === 'progress').length > 20;
    }, {timeout: 60000}, asked);
    const checked = await page.evaluate((n) => window.testMessages.slice(n).findIndex((m) => m.type === 'checked'),
                                        asked);
    assert.ok(checked >= 0, 'no answer within 20 runs');
    assert.match((await nextMessage(page, 'checked', asked)).problem, /as an iteration count/);
    await nextMessage(page, 'progress', asked + checked + 1);
    const order = await page.evaluate((n) => window.testMessages.slice(n).map((m) => m.type), before);
    assert.ok(!order.includes('result'), order.join(' '));
    await page.evaluate(() => window.testWorker.terminate());
  });

  it('stops using the processor within 0.5 s of Cancel', async () => {
    const browserPid = chromium.browser.process().pid;
    const now = () => rendererTimes(browserPid);
    assert.ok(now().size > 0, 'no renderer process found');
    await page.evaluate(setFields, {password: 'p', mode: 'seconds', seconds: '600'});
    await page.waitForFunction(() => !document.getElementById('derive').disabled, {timeout: 30000});
    await page.click('#derive');
    // Running: a few runs in, and using the processor.
    await page.waitForFunction(() => /seconds, ([3-9]|[1-9][0-9,]+) runs\./.test(
        document.getElementById('progress-text').textContent), {timeout: 60000});
    const running = now();
    await sleep(1000);
    const busy = secondsBetween(running, now());

    await page.click('#cancel');
    const cancelled = now();
    // The fresh worker of the page loads its engine meanwhile.
    await page.waitForFunction(() => !document.getElementById('derive').disabled, {timeout: 30000});
    await sleep(500);
    const settled = now();
    await sleep(1000);
    const idle = secondsBetween(settled, now());
    console.log(`renderer processor time: ${busy.toFixed(2)} s in 1 s while running, ` +
                `${secondsBetween(cancelled, settled).toFixed(2)} s from Cancel to 0.5 s after the page was ready again, ` +
                `${idle.toFixed(2)} s in the 1 s after that`);
    // A shared machine may give the worker little of a core, but some.
    assert.ok(busy >= 0.1, `the derivation was not running (${busy} s)`);
    assert.ok(idle < 0.15, `the cancelled derivation still ran: ${idle} s of processor time in 1 s`);
  });
});

// Every string a heap snapshot of a worker shows, through its DevTools
// session.
async function workerHeapStrings(worker) {
  const chunks = [];
  const collect = ({chunk}) => chunks.push(chunk);
  worker.client.on('HeapProfiler.addHeapSnapshotChunk', collect);
  try {
    await worker.client.send('HeapProfiler.enable');
    await worker.client.send('HeapProfiler.collectGarbage');
    await worker.client.send('HeapProfiler.takeHeapSnapshot', {reportProgress: false});
  } finally {
    worker.client.off('HeapProfiler.addHeapSnapshotChunk', collect);
  }
  return JSON.parse(chunks.join('')).strings;
}

// The arrays that carried the password: the page's (encoded from the field,
// posted to the worker) and the worker's (the messages' arrays, and any it
// encoded), each seen as it is made, must all be zero after a check and a
// derivation. The page's own copy of the worker's code is given a prologue
// that records them and answers {type: 'inspect'}. Then the worker's
// heap: no string of it may hold the password or the key.
describe('the arrays that carried the password', () => {
  const Password = 'Zq8!vR3@wX';

  function recordArrays() {
    window.recorded = [];
    const encode = TextEncoder.prototype.encode;
    TextEncoder.prototype.encode = function (text) {
      const bytes = encode.call(this, text);
      window.recorded.push({text, bytes});
      return bytes;
    };
    window.pageWorkers = [];
    const Original = window.Worker;
    window.Worker = function (url) {
      const worker = new Original(url);
      window.pageWorkers.push(worker);
      return worker;
    };
    // The worker's code, as vardhash.html defines it, with the prologue first.
    let source;
    Object.defineProperty(window, 'VardhashWorkerSource', {
      configurable: true,
      get: () => source,
      set: (text) => { source = `(${workerPrologue})();\n${text}`; },
    });
  }

  // In the worker, before its own code.
  function workerPrologue() {
    const recorded = [];
    const encode = TextEncoder.prototype.encode;
    TextEncoder.prototype.encode = function (text) {
      const bytes = encode.call(this, text);
      recorded.push({text, bytes});
      return bytes;
    };
    self.addEventListener('message', (event) => {
      const message = event.data;
      if (message && message.password instanceof Uint8Array)
        recorded.push({text: 'a message\'s password', bytes: message.password});
      if (message && message.type === 'inspect')
        self.postMessage({type: 'inspected', arrays: recorded.map((r) => ({text: r.text, bytes: Array.from(r.bytes)}))});
    });
  }

  it('are zeroed in the page and in its worker', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-arrays-'));
    fs.copyFileSync(path.join(webDir, 'vardhash.html'), path.join(folder, 'vardhash.html'));
    const chromium = await launchChromium();
    try {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(`(${recordArrays})(); var workerPrologue = ${workerPrologue};`);
      await page.goto(pathToFileURL(path.join(folder, 'vardhash.html')).href);
      await page.waitForSelector('html[data-ready]', {timeout: 30000});
      await page.evaluate(setFields, {password: Password, mode: 'iterations', iterations: '1'});
      await page.waitForFunction(() => !document.getElementById('derive').disabled, {timeout: 30000});
      await page.click('#derive');
      await page.waitForFunction(() => !document.getElementById('result').hidden, {timeout: 60000});

      const inPage = await page.evaluate((text) => window.recorded.filter((r) => r.text === text)
                                              .map((r) => Array.from(r.bytes)), Password);
      const inWorker = await page.evaluate(() => new Promise((resolve) => {
        const worker = window.pageWorkers.at(-1);
        worker.addEventListener('message', (event) => {
          if (event.data.type === 'inspected') resolve(event.data.arrays);
        });
        worker.postMessage({type: 'inspect'});
      }));
      const passwords = inWorker.filter((r) => r.text === Password || r.text === 'a message\'s password');
      assert.ok(inPage.length >= 2, `the page encoded the password ${inPage.length} times`);
      assert.ok(passwords.length >= 2, `the worker got the password ${passwords.length} times`);
      for (const bytes of inPage) assert.ok(bytes.every((b) => b === 0), `in the page: ${bytes}`);
      for (const {text, bytes} of passwords) assert.ok(bytes.every((b) => b === 0), `in the worker, ${text}: ${bytes}`);

      // The page holds the report; its worker, once it has posted it, holds
      // no string with the password or the key.
      const key = /Output Key: ([0-9a-f]{64})/.exec(await page.$eval('#report', (e) => e.dataset.report))[1];
      const [worker] = page.workers().slice(-1);
      const strings = await workerHeapStrings(worker);
      assert.ok(strings.length > 1000, `${strings.length} strings in the worker's heap`);
      for (const [name, secret] of [['the password', Password], ['the key', key],
                                    ['half of the key', key.slice(0, 32)], ['half of the key', key.slice(32)]])
        assert.ok(!strings.some((text) => text.includes(secret)), `${name} in a string of the worker's heap`);
    } finally {
      await chromium.close();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});
