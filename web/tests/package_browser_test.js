// The npm package in headless Chromium, as a page uses it without a
// bundler: the project it was installed into (VARDHASH_PACKAGE_PROJECT,
// made by package_project.js install) served from a static server on the
// loopback interface, its index.html importing the package by name through
// an import map. In the page's main thread: known answers through both
// engines, an abort between runs, a duration's deadline that counts the
// progress callback's time, the pool closed, and the page's event loop
// turning between runs; in a module worker (package/worker.mjs), known
// answers.
// The browser asks for nothing beyond the server.
//
//   VARDHASH_PACKAGE_PROJECT=DIR node --test web/tests/package_browser_test.js
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const {after, before, describe, it} = require('node:test');
const {launchChromium} = require('./chromium.js');
const {serveFolder} = require('./static_server.js');
const {readKnownAnswers} = require('./known_answers.js');

const project = process.env.VARDHASH_PACKAGE_PROJECT;
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
// The key of the password "2i" (which the program reads as a run count), one run,
// by Node's scrypt.
const TwoIKey = '8ff8f12ef6c5bafbb41e963fd5a74c715e280f237208065e4ea27fad39513673';
const hex = (bytes) => Buffer.from(bytes).toString('hex');
// In the page: a derivation's key as hexadecimal, its run count and
// engine. A password or salt given as hexadecimal is passed as bytes.
async function deriveInPage(page, options) {
  return page.evaluate(async ({passwordHex, saltHex, ...rest}) => {
    const bytes = (hex) => new Uint8Array((hex.match(/../g) || []).map((h) => parseInt(h, 16)));
    const toHex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
    if (passwordHex !== undefined) rest.password = bytes(passwordHex);
    if (saltHex !== undefined) rest.salt = bytes(saltHex);
    const result = await window.vardhash.derive(rest);
    return {key: toHex(result.key), iterations: result.iterations, engine: result.engine,
            isBytes: result.key instanceof Uint8Array};
  }, options);
}

describe('the package in Chromium, through an import map', () => {
  let chromium;
  let server;
  let page;
  let origin;
  const problems = [];
  const requests = [];

  before(async () => {
    server = await serveFolder(project);
    origin = `http://127.0.0.1:${server.address().port}`;
    chromium = await launchChromium();
    page = await chromium.browser.newPage();
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    page.on('request', (request) => requests.push(request.url()));
    await page.goto(`${origin}/index.html`);
    await page.waitForSelector('html[data-ready]', {timeout: 30000});
  });

  after(async () => {
    if (chromium) await chromium.close();
    if (server) server.close();
  });

  it('derives the known answers in the main thread, through both engines', async () => {
    // Those of testdata/known-answers.txt with a salt and up to 3 runs.
    const cases = readKnownAnswers().filter((c) => c.salt !== null && c.runs <= 3);
    assert.ok(cases.length >= 5, `${cases.length} cases`);
    for (const engine of ['simd', 'portable']) {
      assert.deepEqual(await deriveInPage(page, {password: 'hunter2', iterations: 2, engine}),
                       {key: HunterKey, iterations: 2, engine, isBytes: true});
      for (const c of cases) {
        assert.deepEqual(await deriveInPage(page, {passwordHex: hex(c.password), saltHex: hex(c.salt),
                                                   iterations: c.runs, engine}),
                         {key: c.key, iterations: c.runs, engine, isBytes: true}, hex(c.password));
      }
    }
    assert.equal((await deriveInPage(page, {password: 'hunter2', iterations: 2})).key, HunterKey);
  });

  it('stops between runs when aborted, rejecting with an AbortError', async () => {
    const outcome = await page.evaluate(async () => {
      const controller = new AbortController();
      const progress = [];
      try {
        await window.vardhash.derive({password: 'p', iterations: 1000, signal: controller.signal,
                                      onProgress: ({runs}) => {
                                        if (controller.signal.aborted) throw new Error(`run ${runs} after the abort`);
                                        progress.push(runs);
                                        if (runs === 2) controller.abort();
                                      }});
        return {progress, resolved: true};
      } catch (e) {
        return {progress, name: e.name, isDOMException: e instanceof DOMException, same: e === controller.signal.reason};
      }
    });
    assert.deepEqual(outcome, {progress: [1, 2], name: 'AbortError', isDOMException: true, same: true});
  });

  it('starts no run once the duration has passed, the progress callback\'s time included', async () => {
    const outcome = await page.evaluate(async () => {
      const progress = [];
      const result = await window.vardhash.derive({password: 'x', seconds: 1, onProgress: ({runs}) => {
        progress.push(runs);
        // The page's thread held past the duration after the first run.
        const until = performance.now() + 1500;
        if (runs === 1) while (performance.now() < until);
      }});
      const toHex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
      return {progress, iterations: result.iterations, late: result.elapsedMs >= 1500, key: toHex(result.key)};
    });
    const key = crypto.scryptSync('x', Buffer.alloc(0), 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20}).toString('hex');
    assert.deepEqual(outcome, {progress: [1], iterations: 1, late: true, key});
  });

  it('closes its pool: derivations under way and waiting reject with an AbortError, and it derives again', async () => {
    const outcome = await page.evaluate(async () => {
      let runs = 0;
      const outcomes = [];
      const settled = (work) => work.then(() => 'resolved', (e) => `${e.name}: ${e.message}`);
      const running = settled(window.vardhash.derive({password: 'p', iterations: 100000,
                                                      onProgress: (p) => { runs = p.runs; }}));
      const waiting = settled(window.vardhash.derive({password: 'q', iterations: 2}));
      while (runs < 1) await new Promise((go) => setTimeout(go, 5));
      await window.vardhash.closePool();
      outcomes.push(await running, await waiting);
      const again = await window.vardhash.derive({password: 'hunter2', iterations: 2});
      return {outcomes, runs, again: Array.from(again.key, (x) => x.toString(16).padStart(2, '0')).join('')};
    });
    assert.deepEqual(outcome.outcomes, ['AbortError: The pool was closed.', 'AbortError: The pool was closed.']);
    assert.ok(outcome.runs < 10, `${outcome.runs} runs`);
    assert.equal(outcome.again, HunterKey);
  });

  it('lets the page\'s event loop turn between runs', async () => {
    // A timer callback queued again and again must run between every two
    // runs of a derivation in the main thread.
    const seen = await page.evaluate(async () => {
      let ticks = 0;
      let ticking = true;
      const tick = () => {
        ++ticks;
        if (ticking) setTimeout(tick, 0);
      };
      tick();
      const seen = [];
      await window.vardhash.derive({password: 'p', iterations: 5, onProgress: () => seen.push(ticks)});
      ticking = false;
      return seen;
    });
    assert.ok(seen.every((t, i) => i === 0 || t > seen[i - 1]), `ticks at each run: ${seen}`);
  });

  it('derives the known answer in a module worker', async () => {
    const results = await page.evaluate(async () => {
      const worker = new Worker('/worker.mjs', {type: 'module'});
      const ask = (options) => new Promise((resolve, reject) => {
        worker.onmessage = ({data}) => resolve(data);
        worker.onerror = (event) => reject(new Error(event.message));
        worker.postMessage(options);
      });
      const toHex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
      const results = [];
      for (const engine of ['simd', 'portable', 'auto']) {
        const answer = await ask({password: 'hunter2', iterations: 2, engine});
        results.push(answer.error ? answer : {key: toHex(answer.key), iterations: answer.iterations});
      }
      // A password the program would read as a duration, derived all the same.
      const any = await ask({password: '2i', iterations: 1, engine: 'portable'});
      results.push({key: toHex(any.key), iterations: any.iterations});
      results.push(await ask({password: 'p', iterations: '2'}));
      worker.terminate();
      return results;
    });
    assert.deepEqual(results.slice(0, 3), Array(3).fill({key: HunterKey, iterations: 2}));
    assert.deepEqual(results[3], {key: TwoIKey, iterations: 1});
    assert.deepEqual(results[4], {error: {name: 'TypeError', message: 'iterations must be a number, not "2"'}});
  });

  it('asks for nothing beyond the server, and reports no error', () => {
    assert.deepEqual(requests.filter((url) => !url.startsWith(`${origin}/`)), []);
    for (const file of ['index.js', 'vardhash-engine-simd.js', 'vardhash-engine-portable.js'])
      assert.ok(requests.includes(`${origin}/node_modules/vardhash/${file}`), `${file} was not fetched`);
    assert.deepEqual(problems, []);
  });
});
