// The npm package in Node, imported as its users import it: by its name,
// from a project it was installed into (web/tests/package_project.js).
// Its exports map, known answers through both engines, any password, a
// duration, the abort of a derivation (before it starts, between runs,
// while it waits for its turn behind one under way), the pool of worker
// threads on which every run takes place, and a worker_threads worker.
//
//   node --test node.test.mjs   (in the project; VARDHASH_WEB_TESTS: web/tests)
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {describe, it} from 'node:test';
import {Worker} from 'node:worker_threads';
import * as vardhash from 'vardhash';
import {check, derive, engineTimes, loadEngine, poolSize, setPoolSize, simdSupported} from 'vardhash';

const require = createRequire(import.meta.url);
const {readKnownAnswers} = require(path.join(process.env.VARDHASH_WEB_TESTS, 'known_answers.js'));

const Engines = ['simd', 'portable'];
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const hex = (bytes) => Buffer.from(bytes).toString('hex');

describe('the exports map', () => {
  it('resolves the package to Node\'s entries, one module for import and require, and its manifest', () => {
    assert.match(import.meta.resolve('vardhash'), /\/node_modules\/vardhash\/node\.mjs$/);
    assert.match(require.resolve('vardhash'), /\/node_modules\/vardhash\/node\.cjs$/);
    const required = require('vardhash');
    assert.deepEqual(Object.keys(required).sort(), Object.keys(vardhash).sort());
    for (const name of Object.keys(vardhash)) assert.equal(required[name], vardhash[name], name);
    assert.equal(require('vardhash/package.json').name, 'vardhash');
  });

  it('exports nothing else', async () => {
    for (const inside of ['vardhash/index.js', 'vardhash/node.cjs', 'vardhash/node-worker.js',
                          'vardhash/vardhash-engine-simd.js', 'vardhash/interface.js'])
      await assert.rejects(import(inside), {code: 'ERR_PACKAGE_PATH_NOT_EXPORTED'}, inside);
  });
});

// The key by Node's scrypt (OpenSSL): each run salted with the previous
// run's output, all outputs xor-ed.
function scryptChainKey(password, salt, runs) {
  const key = Buffer.alloc(32);
  let next = salt ? Buffer.from(salt) : Buffer.alloc(0);
  for (let run = 0; run < runs; ++run) {
    next = crypto.scryptSync(Buffer.from(password), next, 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20});
    for (let i = 0; i < 32; ++i) key[i] ^= next[i];
  }
  return key.toString('hex');
}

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

  it('derives any password, and says which the program\'s command line could not carry', async () => {
    const cases = [
      ['2024i', null, 'the program reads this password as an iteration count: digits, then i'],
      ['a'.repeat(64), new Uint8Array(32).fill(7), 'the program reads this password as a salt: 64 hexadecimal digits'],
      ['x'.repeat(300), null, 'a command line holds at most 300 bytes: this password makes it 316'],
      [Uint8Array.from([0, 255, 0]), null, 'a password cannot hold a zero byte: a command line ends at one'],
    ];
    for (const [password, salt, problem] of cases) {
      assert.equal(await check({password, salt, iterations: 1}), problem);
      const result = await derive({password, salt, iterations: 2});
      assert.equal(hex(result.key), scryptChainKey(password, salt, 2));
      assert.deepEqual([result.iterations, result.report, result.reportBytes], [2, null, null]);
    }
  });

  it('refuses options of the wrong type or out of range, naming the value given', async () => {
    await assert.rejects(derive({password: 'p', iterations: '2'}),
                         {name: 'TypeError', message: 'iterations must be a number, not "2"'});
    await assert.rejects(derive({password: 'p', iterations: 0}),
                         {name: 'RangeError', message: 'iterations must be a whole number from 1 to 4294967295, not 0'});
    await assert.rejects(derive({password: 'p', iterations: 1, signal: {aborted: false}}),
                         {name: 'TypeError', message: 'signal must be an AbortSignal, not an object'});
    assert.equal(await check({salt: new Uint8Array(3)}), 'salt must be 32 bytes, not 3');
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

  it('takes no run on the calling thread, which loads no engine', async () => {
    // A callback queued again and again runs between every two runs.
    let ticks = 0;
    let ticking = true;
    const tick = () => {
      ++ticks;
      if (ticking) setImmediate(tick);
    };
    const instantiate = WebAssembly.instantiate;
    let instantiated = 0;
    WebAssembly.instantiate = (...args) => {
      ++instantiated;
      return instantiate.apply(WebAssembly, args);
    };
    tick();
    try {
      const seen = [];
      await derive({password: 'p', iterations: 4, engine: 'portable', onProgress: () => seen.push(ticks)});
      assert.ok(seen.every((t, i) => i === 0 || t > seen[i - 1]), `ticks at each run: ${seen}`);
      assert.equal(instantiated, 0, 'an engine was instantiated on the calling thread');
    } finally {
      ticking = false;
      WebAssembly.instantiate = instantiate;
    }
  });
});

describe('the pool of worker threads', () => {
  it('is as large as the machine, and can be set', () => {
    assert.equal(poolSize(), os.availableParallelism());
    try {
      setPoolSize(1);
      assert.equal(poolSize(), 1);
    } finally {
      setPoolSize(os.availableParallelism());
    }
    assert.throws(() => setPoolSize(0), {name: 'RangeError', message: 'the pool size must be a whole number from 1 to 256, not 0'});
    assert.throws(() => setPoolSize('2'), {name: 'TypeError', message: 'the pool size must be a number, not "2"'});
  });

  it('runs derivations at once, each giving its own result', async () => {
    const results = await Promise.all(['hunter2', 'other', 'hunter2'].map((password, i) =>
      derive({password, iterations: i === 1 ? 1 : 2})));
    assert.deepEqual(results.map((r) => hex(r.key)),
                     [HunterKey, scryptChainKey('other', null, 1), HunterKey]);
    assert.match(results[1].report, /^\r\n  Password: other\r\n/);
  });

  // A script that derives and does nothing more, in a process of its own,
  // written into the project: its status and output. Without this
  // runner's own variable, with which a node in the project would run as
  // a test.
  const script = (text, file) => {
    fs.writeFileSync(file, text);
    const {NODE_TEST_CONTEXT, ...environment} = process.env;
    return spawnSync(process.execPath, [file], {encoding: 'utf8', timeout: 120000, env: environment});
  };

  for (const [kind, text] of [
    ['an ES module', "import {derive} from 'vardhash';\n" +
                     "const {key} = await derive({password: 'hunter2', iterations: 2});\n" +
                     "console.log(Buffer.from(key).toString('hex'));\n"],
    ['CommonJS', "const {derive} = require('vardhash');\n" +
                 "derive({password: 'hunter2', iterations: 2})\n" +
                 "  .then(({key}) => console.log(Buffer.from(key).toString('hex')));\n"],
  ]) {
    it(`lets ${kind} that derived end by itself, before its idle threads are ended`, () => {
      const started = Date.now();
      const run = script(text, kind === 'CommonJS' ? 'ends-by-itself.cjs' : 'ends-by-itself.mjs');
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout, HunterKey + '\n');
      // Idle threads end after 10 s; the process did not wait for them.
      assert.ok(Date.now() - started < 10000, `${Date.now() - started} ms`);
    });
  }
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

  it('while waiting for its turn rejects at once, while the derivation before it still runs', async () => {
    setPoolSize(1);
    try {
      const first = {runs: 0, done: false};
      const running = derive({password: 'hunter2', iterations: 40, engine: 'portable',
                              onProgress: ({runs}) => { first.runs = runs; }});
      running.then(() => { first.done = true; });
      const controller = new AbortController();
      const progress = [];
      const second = derive({password: 'p', iterations: 2, engine: 'portable', signal: controller.signal,
                             onProgress: watching(controller.signal, progress)});
      // Aborted once the first has made a run, while it goes on.
      while (first.runs < 1) await new Promise((go) => setTimeout(go, 5));
      controller.abort();
      await assert.rejects(second, {name: 'AbortError'});
      assert.ok(!first.done && first.runs < 40, `the first had made ${first.runs} runs`);
      assert.deepEqual(progress, []);
      assert.equal((await running).iterations, 40);
    } finally {
      setPoolSize(os.availableParallelism());
    }
  });

  it('stops its thread within the run under way: the next request goes on at once', async () => {
    setPoolSize(1);
    try {
      const controller = new AbortController();
      // 100,000 runs would hold the one thread for about an hour.
      const long = derive({password: 'p', iterations: 100000, signal: controller.signal,
                           onProgress: ({runs}) => runs === 2 && controller.abort()});
      await assert.rejects(long, {name: 'AbortError'});
      const next = await derive({password: 'hunter2', iterations: 2});
      assert.equal(hex(next.key), HunterKey);
    } finally {
      setPoolSize(os.availableParallelism());
    }
  });

  it('by a progress callback that throws rejects with its error, once', async () => {
    let calls = 0;
    await assert.rejects(derive({password: 'p', iterations: 100000, onProgress: () => {
      ++calls;
      throw new Error('observer failed');
    }}), /observer failed/);
    assert.equal(calls, 1);
  });

  it('leaves the engine ready for the next derivation', async () => {
    for (const engine of Engines)
      assert.equal(hex((await derive({password: 'hunter2', iterations: 2, engine})).key), HunterKey);
  });
});
