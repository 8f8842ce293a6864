// The npm package in Node, imported as its users import it: by its name,
// from a project it was installed into (web/tests/package_project.js).
// Its exports map, known answers through both engines, any password, a
// duration and its deadline, the abort of a derivation (before it starts,
// between runs, while it waits for its turn behind one under way, under
// way with no progress callback), the pool of worker threads on which
// every run takes place (its order, size, idle time and close), errors
// of every class from its threads, a result that prints no secret, the
// one-liners of node -e and standard input, and a worker_threads worker.
//
//   node --test node.test.mjs   (in the project; VARDHASH_WEB_TESTS: web/tests)
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {after, describe, it} from 'node:test';
import workerThreads, {Worker} from 'node:worker_threads';
import * as vardhash from 'vardhash';
import util from 'node:util';
import {check, closePool, derive, engineTimes, loadEngine, poolIdleTime, poolSize, setPoolIdleTime, setPoolSize,
        simdSupported} from 'vardhash';

const require = createRequire(import.meta.url);
const {readKnownAnswers} = require(path.join(process.env.VARDHASH_WEB_TESTS, 'known_answers.js'));
const {assertNoRunAfterDeadline} = require(path.join(process.env.VARDHASH_WEB_TESTS, 'duration_deadline.js'));

const Engines = ['simd', 'portable'];
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const hex = (bytes) => Buffer.from(bytes).toString('hex');
// The pool's size by default: a processor left to the calling thread.
const DefaultPoolSize = Math.max(1, os.availableParallelism() - 1);
const sleep = (ms) => new Promise((go) => setTimeout(go, ms));

// work, or a failure after ms: a test that would wait for a derivation
// of an hour fails in seconds, naming what did not come.
function within(ms, work, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

// A script in a process of its own, written into the project: its status
// and output. Without this runner's own variable, with which a node in
// the project would run as a test.
function runScript(text, file, args = [], input = undefined) {
  if (file !== null) fs.writeFileSync(file, text);
  const {NODE_TEST_CONTEXT, ...environment} = process.env;
  return spawnSync(process.execPath, file === null ? args : [...args, file],
                   {encoding: 'utf8', timeout: 120000, env: environment, input});
}

// Whatever a failed test left running ends with the pool, so that the
// file ends at once.
after(() => closePool());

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
    for (const inside of ['vardhash/index.js', 'vardhash/index.cjs', 'vardhash/node.cjs',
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

// The pool's worker threads, as node.cjs makes them from now on: each
// Worker made, and whether it has ended. (node.cjs takes Node's module
// when it starts a thread, as this test replaces its Worker.)
function watchThreads() {
  const threads = [];
  const Original = workerThreads.Worker;
  workerThreads.Worker = class extends Original {
    constructor(...args) {
      super(...args);
      const thread = {worker: this, ended: false, messages: []};
      this.on('exit', () => { thread.ended = true; });
      this.on('message', (message) => thread.messages.push(message));
      threads.push(thread);
    }
  };
  return {threads, stop: () => { workerThreads.Worker = Original; }};
}

// use() with the pool at size threads; the pool as it was by default
// afterwards.
async function withPoolSize(size, use) {
  setPoolSize(size);
  try {
    return await use();
  } finally {
    setPoolSize(DefaultPoolSize);
  }
}

// use(watched) on a new pool of size threads, watched; the pool as it was
// by default afterwards.
async function withWatchedPool(size, use) {
  await closePool();
  const watched = watchThreads();
  setPoolSize(size);
  try {
    return await use(watched);
  } finally {
    watched.stop();
    setPoolSize(DefaultPoolSize);
  }
}

describe('the pool of worker threads', () => {
  it('leaves the calling thread a processor by default, and can be set', () => {
    assert.equal(poolSize(), DefaultPoolSize);
    try {
      setPoolSize(1);
      assert.equal(poolSize(), 1);
    } finally {
      setPoolSize(DefaultPoolSize);
    }
    assert.throws(() => setPoolSize(0), {name: 'RangeError', message: 'the pool size must be a whole number from 1 to 256, not 0'});
    assert.throws(() => setPoolSize('2'), {name: 'TypeError', message: 'the pool size must be a number, not "2"'});
  });

  it('runs derivations at once, each giving its own result', () =>
    withPoolSize(2, async () => {
      const results = await Promise.all(['hunter2', 'other', 'hunter2'].map((password, i) =>
        derive({password, iterations: i === 1 ? 1 : 2})));
      assert.deepEqual(results.map((r) => hex(r.key)),
                       [HunterKey, scryptChainKey('other', null, 1), HunterKey]);
      assert.match(results[1].report, /^\r\n  Password: other\r\n/);
    }));

  it('gives a thread to the derivations waiting for one in the order they came', () =>
    withPoolSize(1, async () => {
      const started = [];
      const first = derive({password: 'p', iterations: 3, engine: 'portable'});
      const waiting = ['second', 'third', 'fourth', 'fifth'].map((name) =>
        derive({password: name, iterations: 1, engine: 'portable',
                onProgress: () => started.push(name)}));
      await Promise.all([first, ...waiting]);
      assert.deepEqual(started, ['second', 'third', 'fourth', 'fifth']);
    }));

  it('keeps an idle thread for the time set, and no longer', async () => {
    assert.equal(poolIdleTime(), 10000);
    setPoolIdleTime(200);
    try {
      assert.equal(poolIdleTime(), 200);
      await withWatchedPool(DefaultPoolSize, async (watched) => {
        await derive({password: 'p', iterations: 1, engine: 'portable'});
        assert.equal(watched.threads.length, 1);
        await sleep(100);
        assert.equal(watched.threads[0].ended, false, 'ended before its idle time');
        await within(5000, (async () => {
          while (!watched.threads[0].ended) await sleep(20);
        })(), 'the idle thread\'s end');
      });
    } finally {
      setPoolIdleTime(10000);
    }
    assert.throws(() => setPoolIdleTime(-1), {
      name: 'RangeError',
      message: 'the idle time must be a whole number of milliseconds from 0 to 2147483647, not -1'});
    assert.throws(() => setPoolIdleTime('1s'), {
      name: 'TypeError', message: 'the idle time must be a number of milliseconds, not "1s"'});
  });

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
      const run = runScript(text, kind === 'CommonJS' ? 'ends-by-itself.cjs' : 'ends-by-itself.mjs');
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout, HunterKey + '\n');
      // Idle threads end after 10 s; the process did not wait for them.
      assert.ok(Date.now() - started < 10000, `${Date.now() - started} ms`);
    });
  }
});

describe('closePool', () => {
  it('rejects the derivations under way and waiting with an AbortError, ends the threads, and opens anew', () =>
    withWatchedPool(1, async (watched) => {
      let runs = 0;
      const running = derive({password: 'p', iterations: 100000, onProgress: (p) => { runs = p.runs; }});
      const waiting = derive({password: 'q', iterations: 100000});
      while (runs < 1) await sleep(5);
      const closed = closePool();
      await assert.rejects(within(10000, waiting, 'the waiting derivation\'s end'),
                           (e) => e instanceof DOMException && e.name === 'AbortError');
      await assert.rejects(within(10000, running, 'the running derivation\'s end'),
                           (e) => e instanceof DOMException && e.name === 'AbortError' &&
                                  e.message === 'The pool was closed.');
      assert.equal(await within(10000, closed, 'the close'), undefined);
      assert.ok(watched.threads.length > 0 && watched.threads.every((t) => t.ended), 'every thread ended');
      assert.ok(runs < 100, `${runs} runs`);
      // A later derivation starts a new pool.
      assert.equal(hex((await derive({password: 'hunter2', iterations: 2})).key), HunterKey);
      assert.ok(watched.threads.some((t) => !t.ended), 'a new thread');
    }));

  it('ends the idle threads at once', () =>
    withWatchedPool(2, async (watched) => {
      await Promise.all(['p', 'q'].map((password) => derive({password, iterations: 1, engine: 'portable'})));
      assert.equal(watched.threads.length, 2);
      await within(5000, closePool(), 'the close');
      assert.ok(watched.threads.every((t) => t.ended), 'every thread ended');
    }));

  it('lets a process that closes the pool during a long derivation exit at once', () => {
    const text = "import {closePool, derive} from 'vardhash';\n" +
                 "let begun;\n" +
                 "const running = new Promise((go) => { begun = go; });\n" +
                 "derive({password: 'p', iterations: 100000, onProgress: begun}).catch((e) => console.log(e.name));\n" +
                 "await running;\n" +
                 "await closePool();\n" +
                 "console.log('closed');\n";
    const started = Date.now();
    const run = runScript(text, 'closes-the-pool.mjs');
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(run.stdout.trim().split('\n').sort(), ['AbortError', 'closed']);
    assert.ok(Date.now() - started < 20000, `${Date.now() - started} ms`);
  });

  it('zeroes a result that arrives after its derivation was stopped', () =>
    withWatchedPool(1, async (watched) => {
      // The thread ends its one run while this thread is held: the result
      // is on its way when the abort comes. (Tried again where the machine
      // was too slow for the run to end meanwhile.)
      await derive({password: 'warm-up', iterations: 1});
      const results = () => watched.threads[0].messages.filter((m) => m.type === 'done' && m.value.key);
      const taken = results()[0].value;
      let late = null;
      for (let attempt = 0; attempt < 3 && late === null; ++attempt) {
        const before = results().length;
        const controller = new AbortController();
        const stopped = derive({password: 'hunter2', iterations: 1, signal: controller.signal});
        await sleep(10);  // posted to the thread
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2000 * (attempt + 1));
        controller.abort();
        await assert.rejects(stopped, {name: 'AbortError'});
        if (results().length > before) late = results().at(-1).value;
      }
      assert.ok(late !== null, 'no result came after an abort');
      assert.equal(late.key.length, 32);
      assert.ok(late.key.every((b) => b === 0), `the key: ${hex(late.key)}`);
      assert.ok(late.reportBytes.every((b) => b === 0), 'the report\'s bytes');
      assert.notEqual(hex(taken.key), '0'.repeat(64), 'a result taken is not zeroed');
    }));
});

describe('from the command line', () => {
  const Derive = "import {derive} from 'vardhash';\n" +
                 "const {key} = await derive({password: 'hunter2', iterations: 2});\n" +
                 "console.log(Buffer.from(key).toString('hex'));\n";
  // Flags that a worker thread refuses when given them by name (the
  // process's own), and one that makes a file an ES module.
  const Flags = ['--max-old-space-size=512', '--title=vardhash-test', '--expose-gc', '--stack-size=2000'];
  for (const [name, args, input] of [
    ['node --input-type=module -e', ['--input-type=module', '-e', Derive], undefined],
    ['node --input-type=module on standard input', ['--input-type=module'], Derive],
    ['node --input-type=module -e, with flags of the process\'s own', [...Flags, '--input-type=module', '-e', Derive],
     undefined],
    ['node --experimental-default-type=module on standard input', ['--experimental-default-type=module', ...Flags],
     Derive],
    ['node -e with require', ['-e', "require('vardhash').derive({password: 'hunter2', iterations: 2})" +
                                    ".then(({key}) => console.log(Buffer.from(key).toString('hex')))"], undefined],
    ['node under the permission model, allowed worker threads',
     ['--experimental-permission', '--allow-fs-read=*', '--allow-worker', '--input-type=module'], Derive],
  ]) {
    it(`derives from ${name}`, () => {
      const run = runScript(null, null, args, input);
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout, HunterKey + '\n');
    });
  }
});

describe('a runtime without what the package needs only to derive', () => {
  // Preloaded: the globals a test environment or a small runtime may lack.
  const without = (names) => {
    const file = `without-${names.join('-')}.cjs`;
    fs.writeFileSync(file, names.map((name) => `delete globalThis.${name};\n`).join(''));
    return ['--require', `./${file}`];
  };
  const Loaded = "console.log(typeof require('vardhash').derive);\n";

  it('loads every entry with no TextEncoder, TextDecoder, MessageChannel, setImmediate or WebAssembly', () => {
    const bare = without(['TextEncoder', 'TextDecoder', 'MessageChannel', 'setImmediate', 'WebAssembly']);
    for (const [entry, args] of [['node.cjs', ['-e', Loaded]], ['index.cjs', ['--conditions=browser', '-e', Loaded]],
                                 ['index.js', ['--conditions=browser', '--input-type=module', '-e',
                                               "import {derive} from 'vardhash';\nconsole.log(typeof derive);\n"]]]) {
      const run = runScript(null, null, [...bare, ...args]);
      assert.equal(run.status, 0, `${entry}: ${run.stderr}`);
      assert.equal(run.stdout, 'function\n', entry);
    }
  });

  it('derives on the calling thread with no TextEncoder, TextDecoder, MessageChannel or setImmediate', () => {
    const text = "const {derive} = require('vardhash');\n" +
                 "derive({password: 'pâté', iterations: 1}).then(({key, report}) =>\n" +
                 "  console.log(JSON.stringify({key: Buffer.from(key).toString('hex'), report})));\n";
    const run = runScript(null, null, [...without(['TextEncoder', 'TextDecoder', 'MessageChannel', 'setImmediate']),
                                       '--conditions=browser', '-e', text]);
    assert.equal(run.status, 0, run.stderr);
    const {key, report} = JSON.parse(run.stdout);
    assert.equal(key, scryptChainKey('pâté', null, 1));
    assert.match(report, /^\r\n  Password: pâté\r\n/);
  });

  it('says so when asked to derive with no WebAssembly', () => {
    const text = "require('vardhash').derive({password: 'p', iterations: 1}).catch((e) => console.log(e.message));\n";
    const run = runScript(null, null, [...without(['WebAssembly']), '--conditions=browser', '-e', text]);
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout, 'this JavaScript engine runs no WebAssembly\n');
  });
});

describe('the result', () => {
  it('prints and serialises without the password or the key', async () => {
    const result = await derive({password: 'hunter2', iterations: 2});
    assert.equal(hex(result.key), HunterKey);
    const shown = [util.inspect(result), util.inspect(result, {depth: Infinity}), util.format('%o', result),
                   util.format('%s %j', result, result), JSON.stringify(result), JSON.stringify({result})];
    for (const text of shown) {
      assert.doesNotMatch(text, /hunter2|91620b1c|145, 98, 11/, text);
      assert.match(text, /"?iterations"?: ?2/, text);
    }
    assert.equal(util.inspect(result), `{ key: [not shown], iterations: 2, elapsedMs: ${result.elapsedMs}, ` +
                                       "report: [not shown], reportBytes: [not shown], engine: '" + result.engine + "' }");
    assert.deepEqual(JSON.parse(JSON.stringify(result)),
                     {iterations: 2, elapsedMs: result.elapsedMs, engine: result.engine});
    // console.log, in a process of its own.
    const run = runScript("import {derive} from 'vardhash';\n" +
                          "const result = await derive({password: 'hunter2', iterations: 2});\n" +
                          "console.log(result);\nconsole.log('%o', [result]);\nconsole.info({result});\n" +
                          "console.log(JSON.stringify(result));\n", 'logs-a-result.mjs');
    assert.equal(run.status, 0, run.stderr);
    assert.doesNotMatch(run.stdout, /hunter2|91620b1c/);
    assert.equal(run.stdout.match(/key: \[not shown\]/g).length, 3);
  });

  it('gives its key and report to whoever reads them, and to a copy', async () => {
    const result = await derive({password: 'hunter2', iterations: 2});
    assert.match(result.report, /^\r\n  Password: hunter2\r\n/);
    assert.ok(result.report.includes(`Output Key: ${HunterKey}`));
    const {key, report, ...rest} = result;
    assert.equal(hex(key), HunterKey);
    assert.equal(report, result.report);
    assert.deepEqual(Object.keys(rest).sort(), ['elapsedMs', 'engine', 'iterations', 'reportBytes']);
    const copy = structuredClone(result);
    assert.equal(hex(copy.key), HunterKey);
    assert.equal(copy.report, result.report);
  });
});

describe('errors from the worker threads', () => {
  it('keep their class: a RangeError when the engine cannot grow its memory', () => {
    // Preloaded into every thread: the engine's memory cannot grow beyond
    // its first 32 MiB, as on a machine with no memory to give it.
    fs.writeFileSync('memory-bound.cjs',
                     "WebAssembly.Memory.prototype.grow = function () { throw new RangeError('no memory'); };\n");
    const text = "import {derive} from 'vardhash';\n" +
                 "const answers = [];\n" +
                 "for (const options of [{password: new Uint8Array(64 << 20), iterations: 1}, {password: 'p', iterations: 1}]) {\n" +
                 "  try {\n" +
                 "    const {key} = await derive(options);\n" +
                 "    answers.push(Buffer.from(key).toString('hex'));\n" +
                 "  } catch (e) {\n" +
                 "    answers.push([Object.getPrototypeOf(e).constructor.name, e.name, e.message]);\n" +
                 "  }\n" +
                 "}\n" +
                 "console.log(JSON.stringify(answers));\n";
    const run = runScript(text, 'memory-bound.mjs', ['--require', './memory-bound.cjs']);
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(JSON.parse(run.stdout), [
      ['RangeError', 'RangeError', `the engine has no memory for a password of ${64 << 20} bytes`],
      scryptChainKey('p', null, 1),
    ]);
  });
});

describe('a duration', () => {
  it('starts no run once it has passed, the progress callback\'s time included', () =>
    assertNoRunAfterDeadline(derive));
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
      setPoolSize(DefaultPoolSize);
    }
  });

  it('of a derivation waiting for its turn takes it out of the queue: it never runs', () =>
    withPoolSize(1, async () => {
      const first = derive({password: 'p', iterations: 3, engine: 'portable'});
      // 100,000 runs would hold the one thread for about an hour, before
      // the derivation asked for after it.
      const controller = new AbortController();
      const aborted = derive({password: 'q', iterations: 100000, engine: 'portable', signal: controller.signal});
      await sleep(50);  // in the queue, before the next
      const later = derive({password: 'hunter2', iterations: 2, engine: 'portable'});
      await sleep(50);
      controller.abort();
      await assert.rejects(aborted, {name: 'AbortError'});
      await first;
      assert.equal(hex((await within(20000, later, 'the derivation after the aborted one')).key), HunterKey);
    }));

  it('of a derivation under way with no progress callback reaches its thread, which stops', () =>
    withPoolSize(1, async () => {
      const controller = new AbortController();
      const started = Date.now();
      const long = derive({password: 'p', iterations: 100000, engine: 'portable', signal: controller.signal});
      setTimeout(() => controller.abort(), 500);
      await assert.rejects(within(20000, long, 'the aborted derivation\'s end'), {name: 'AbortError'});
      console.log(`aborted 500 ms in, rejected after ${Date.now() - started} ms`);
      const next = await within(20000, derive({password: 'hunter2', iterations: 2, engine: 'portable'}),
                                'the next derivation');
      assert.equal(hex(next.key), HunterKey);
    }));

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
      setPoolSize(DefaultPoolSize);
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
