// The npm package in Node, imported as its users import it: by its name,
// from a project it was installed into (web/tests/package_project.js).
// Its exports map, known answers through both engines, a duration, the
// abort of a derivation (before it starts, between runs, while it waits
// for its turn), the event loop between runs, and a worker_threads worker.
//
//   node --test node.test.mjs   (in the project; VARDHASH_WEB_TESTS: web/tests)
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import path from 'node:path';
import {describe, it} from 'node:test';
import {Worker} from 'node:worker_threads';
import {check, derive, engineTimes, loadEngine, simdSupported} from 'vardhash';

const require = createRequire(import.meta.url);
const {readKnownAnswers} = require(path.join(process.env.VARDHASH_WEB_TESTS, 'known_answers.js'));

const Engines = ['simd', 'portable'];
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const hex = (bytes) => Buffer.from(bytes).toString('hex');

describe('the exports map', () => {
  it('resolves the package to its ES module, and its manifest', () => {
    assert.match(import.meta.resolve('vardhash'), /\/node_modules\/vardhash\/index\.js$/);
    assert.equal(require('vardhash/package.json').name, 'vardhash');
  });

  it('exports nothing else', async () => {
    for (const inside of ['vardhash/index.js', 'vardhash/vardhash-engine-simd.js', 'vardhash/interface.js'])
      await assert.rejects(import(inside), {code: 'ERR_PACKAGE_PATH_NOT_EXPORTED'}, inside);
  });
});

describe('derive', () => {
  for (const engine of Engines) {
    it(`gives the known answers through the ${engine} engine`, async () => {
      const cases = readKnownAnswers().filter((c) => c.runs <= 10);
      assert.ok(cases.length >= 20, `${cases.length} cases`);
      for (const c of cases) {
        const result = await derive({password: c.password, salt: c.salt, iterations: c.runs, engine});
        assert.ok(result.key instanceof Uint8Array && result.key.length === 32);
        assert.equal(hex(result.key), c.key, `${c.runs} runs, password ${hex(c.password)}`);
        assert.equal(result.iterations, c.runs);
        assert.equal(result.engine, engine);
      }
    });
  }

  it('takes a password as text, and chooses its engine', async () => {
    const result = await derive({password: 'hunter2', iterations: 2});
    assert.equal(hex(result.key), HunterKey);
    assert.equal(result.engine, await loadEngine());
    assert.ok(simdSupported());
    const times = engineTimes();
    assert.ok(times.simd > 0 && times.portable > 0, JSON.stringify(times));
  });

  it('runs for a duration, reporting every run', async () => {
    const progress = [];
    const result = await derive({password: 'x', seconds: 1, onProgress: (p) => progress.push(p)});
    assert.ok(result.iterations >= 1);
    assert.ok(result.elapsedMs >= 1000, `${result.elapsedMs} ms`);
    assert.deepEqual(progress.map((p) => p.runs), Array.from({length: result.iterations}, (_, i) => i + 1));
    assert.match(result.report, /^\r\n  Password: x\r\n      Salt: <null>\r\n  Duration: 1 seconds\r\n/);
  });

  it('refuses what the program\'s command line could not carry', async () => {
    assert.equal(await check({password: '5s', iterations: 1}),
                 'the program reads this password as a duration: digits, then s');
    await assert.rejects(derive({password: 'x'.repeat(285), iterations: 1}),
                         {name: 'RangeError', message: 'a command line holds at most 300 bytes: this password makes it 301'});
    await assert.rejects(derive({password: 'p', iterations: 1, signal: {aborted: false}}),
                         {name: 'TypeError', message: 'signal must be an AbortSignal'});
  });

  it('derives in a worker_threads worker', async () => {
    const worker = new Worker(new URL('./thread.mjs', import.meta.url),
                              {workerData: {password: 'hunter2', iterations: 2}});
    const [answer] = await Promise.all([
      new Promise((resolve, reject) => worker.once('message', resolve).once('error', reject)),
      new Promise((resolve) => worker.once('exit', resolve)),
    ]);
    assert.deepEqual({key: hex(answer.key), iterations: answer.iterations}, {key: HunterKey, iterations: 2});
  });

  it('returns to the event loop between runs', async () => {
    // A callback queued again and again: it must run between every two
    // runs, and between the timings with which "auto" chooses its engine.
    let ticks = 0;
    let ticking = true;
    const tick = () => {
      ++ticks;
      if (ticking) setImmediate(tick);
    };
    tick();
    try {
      const seen = [];
      await derive({password: 'p', iterations: 4, onProgress: () => seen.push(ticks)});
      assert.ok(seen.every((t, i) => i === 0 || t > seen[i - 1]), `ticks at each run: ${seen}`);
      // A fresh instance of the package's module chooses its engine afresh.
      const fresh = await import(`${import.meta.resolve('vardhash')}?fresh`);
      const before = ticks;
      await fresh.loadEngine('auto');
      assert.ok(ticks - before >= 8, `${ticks - before} ticks while choosing the engine`);
    } finally {
      ticking = false;
    }
  });
});

describe('an abort', () => {
  // A progress callback that fails the derivation if it runs on after the
  // signal was aborted.
  const watching = (signal, progress, also = () => {}) => ({runs}) => {
    if (signal.aborted) throw new Error(`run ${runs} came after the abort`);
    progress.push(runs);
    also(runs);
  };

  it('of a signal aborted before the call rejects at once, with no run', async () => {
    const progress = [];
    const signal = AbortSignal.abort();
    await assert.rejects(derive({password: 'p', iterations: 2, signal, onProgress: watching(signal, progress)}),
                         (e) => e === signal.reason && e instanceof DOMException && e.name === 'AbortError');
    assert.deepEqual(progress, []);
  });

  it('between two runs stops the derivation there, and rejects with an AbortError', async () => {
    const controller = new AbortController();
    const progress = [];
    await assert.rejects(
        derive({password: 'p', iterations: 1000, signal: controller.signal,
                onProgress: watching(controller.signal, progress, (runs) => runs === 2 && controller.abort())}),
        (e) => e instanceof DOMException && e.name === 'AbortError');
    assert.deepEqual(progress, [1, 2]);
  });

  it('from a timer stops after the run in progress, with the reason given', async () => {
    const controller = new AbortController();
    const reason = new Error('no longer needed');
    const progress = [];
    const running = derive({password: 'p', iterations: 100000, signal: controller.signal,
                            onProgress: watching(controller.signal, progress)});
    setTimeout(() => controller.abort(reason), 200);
    await assert.rejects(running, (e) => e === reason);
  });

  it('while waiting for its turn rejects at once, and the derivation before it goes on', async () => {
    const controller = new AbortController();
    const progress = [];
    const first = derive({password: 'hunter2', iterations: 2, engine: 'portable'});
    const second = derive({password: 'p', iterations: 2, engine: 'portable', signal: controller.signal,
                           onProgress: watching(controller.signal, progress)});
    controller.abort();
    await assert.rejects(second, {name: 'AbortError'});
    assert.equal(hex((await first).key), HunterKey);
    assert.deepEqual(progress, []);
  });

  it('leaves the engine ready for the next derivation', async () => {
    for (const engine of Engines)
      assert.equal(hex((await derive({password: 'hunter2', iterations: 2, engine})).key), HunterKey);
  });
});
