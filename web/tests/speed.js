// Speed of the page's engines beside the fastest scrypt implementations for
// the web, in one headless Chromium: each contender computes the same
// chained derivation (the program's key) of ITERATIONS runs in a dedicated
// worker of its own (as the page runs its engine), started fresh and warmed
// up with one untimed round; the keys are checked to agree, and the rounds
// alternate between the contenders, one contender running at a time.
// Prints per-iteration milliseconds (least and median over the rounds) and
// the start-up of the page (load to ready for the first run).
//
// Times are processor time, as compare_scrypt takes them natively: the
// on-CPU time of every thread of the browser's processes over the run
// (Linux's schedstat), which only the running contender's worker adds to
// beyond a millisecond or so of messaging. On a machine shared with other
// work the wall clock also counts the time the worker waited for a core;
// its least is printed beside.
//
// Beside them, when they are built:
//   - the engines' floors and ROMix alone (build/wasm/bench/vardhash-bench,
//     from `emcmake cmake --preset wasm -DVARDHASH_BUILD_BENCH=ON`), each
//     timed in a worker of its own like the contenders;
//   - the native program's per-iteration time (NATIVE_PROGRAM), and the
//     native portable ROMix alone and its floor (bench/bench_engine next to
//     the program, from the release preset), measured in the same session.
// Ratios are formed on the least processor times: on a shared machine other
// work only ever adds time.
//
//   node speed.js WEB_DIR [NATIVE_PROGRAM] [ROUNDS] [ITERATIONS]
//
// The pages and workers are served from a loopback HTTP server of this
// script (a browser starts no worker from a file:// page); it serves exactly
// the files named below and nothing else.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {pathToFileURL} = require('url');
const {launchChromium} = require('./chromium.js');
const {processTree, processorMsBetween, processorName, threadTimes} = require('./processor_time.js');

const webDir = path.resolve(process.argv[2] || '');
const nativeProgram = process.argv[3] ? path.resolve(process.argv[3]) : null;
const rounds = Number(process.argv[4] || 9);
const iterations = Number(process.argv[5] || 5);
const modules = path.join(__dirname, 'node_modules');
const benchDir = path.join(webDir, '..', '..', 'bench');
const nativeBench = nativeProgram && path.join(path.dirname(nativeProgram), 'bench', 'bench_engine');

const password = 'correct horse battery staple';
const saltHex = '00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff';

// What the server serves: URL path to file. The contenders' scripts, the
// benchmark module when built, and the page and worker below.
const files = {
  '/vardhash-engines.js': path.join(webDir, 'vardhash-engines.js'),
  '/vardhash.js': path.join(webDir, 'vardhash.js'),
  '/hash-wasm.js': path.join(modules, 'hash-wasm/dist/scrypt.umd.min.js'),
  '/scrypt-js.js': path.join(modules, 'scrypt-js/scrypt.js'),
  '/libsodium-sumo.js': path.join(modules, 'libsodium-sumo/dist/modules-sumo/libsodium-sumo.js'),
  '/libsodium-wrappers.js':
      path.join(modules, 'libsodium-wrappers-sumo/dist/modules-sumo/libsodium-wrappers.js'),
  '/vardhash-bench.js': path.join(benchDir, 'vardhash-bench.js'),
  '/vardhash-bench.wasm': path.join(benchDir, 'vardhash-bench.wasm'),
};
const benchBuilt = fs.existsSync(files['/vardhash-bench.js']);

// The scripts each contender's worker loads.
const contenders = {
  simd: ['/vardhash-engines.js', '/vardhash.js'],
  portable: ['/vardhash-engines.js', '/vardhash.js'],
  'hash-wasm': ['/hash-wasm.js'],
  'scrypt-js': ['/scrypt-js.js'],
  'libsodium-wrappers-sumo': ['/libsodium-sumo.js', '/libsodium-wrappers.js'],
};
const peers = ['hash-wasm', 'scrypt-js', 'libsodium-wrappers-sumo'];
const label = {
  simd: 'Vardhash page, WebAssembly SIMD', portable: 'Vardhash page, portable WebAssembly',
  'hash-wasm': '`hash-wasm` scrypt', 'scrypt-js': '`scrypt-js`',
  'libsodium-wrappers-sumo': '`libsodium-wrappers-sumo` `crypto_pwhash_scryptsalsa208sha256_ll`',
};

// The worker: loads its contender ('load'), then computes one chained
// derivation of n runs a 'run' message and posts its time and key; the
// benchmark module's workers time one iteration of its floor and one ROMix.
function workerMain() {
  const bytes = (hex) => new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16)));
  const toHex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  let run;
  async function load({name, scripts, passwordText, saltHexText}) {
    importScripts(...scripts);
    const P = new TextEncoder().encode(passwordText);
    const S = bytes(saltHexText);
    const N = 512, r = 256, p = 1;
    if (name === 'simd' || name === 'portable') {
      await Vardhash.loadEngine(name);
      run = async (n) => {
        const start = performance.now();
        const result = await Vardhash.derive({password: passwordText, salt: S, iterations: n, engine: name});
        return {ms: performance.now() - start, key: toHex(result.key)};
      };
      return;
    }
    if (name.startsWith('bench-')) {
      const form = name === 'bench-simd' ? 1 : 0;
      const wasmBinary = new Uint8Array(await (await fetch('/vardhash-bench.wasm')).arrayBuffer());
      const bench = await VardhashBench({wasmBinary});
      const timed = (f) => {
        const start = performance.now();
        f();
        return performance.now() - start;
      };
      run = async (what) => ({ms: timed(() => (what === 'floor' ? bench._bench_floor(form, 1)
                                                                 : bench._bench_romix(form, 1)))});
      return;
    }
    if (name === 'libsodium-wrappers-sumo') await sodium.ready;
    const link = {
      'hash-wasm': (salt) => hashwasm.scrypt({password: P, salt, costFactor: N, blockSize: r,
                                              parallelism: p, hashLength: 32, outputType: 'binary'}),
      'scrypt-js': (salt) => scrypt.scrypt(P, salt, N, r, p, 32),
      'libsodium-wrappers-sumo': async (salt) =>
          sodium.crypto_pwhash_scryptsalsa208sha256_ll(P, salt, N, r, p, 32),
    }[name];
    run = async (n) => {
      const start = performance.now();
      const key = new Uint8Array(32);
      let salt = S;
      for (let i = 0; i < n; ++i) {
        salt = new Uint8Array(await link(salt));
        for (let k = 0; k < 32; ++k) key[k] ^= salt[k];
      }
      return {ms: performance.now() - start, key: toHex(key)};
    };
  }
  self.onmessage = async ({data}) => {
    try {
      if (data.type === 'load') {
        await load(data);
        self.postMessage({ok: true});
      } else {
        self.postMessage({ok: true, result: await run(data.n ?? data.what)});
      }
    } catch (e) {
      self.postMessage({ok: false, error: String(e && e.stack || e)});
    }
  };
}

// The page: one fresh worker per contender; ask(name, message) posts to it
// and waits for its answer.
const speedPage = `<!DOCTYPE html><meta charset="utf-8"><title>speed</title>
<script>
const workers = {};
function ask(name, message) {
  return new Promise((resolve, reject) => {
    const w = workers[name] || (workers[name] = new Worker('/speed-worker.js'));
    w.onmessage = ({data}) => data.ok ? resolve(data.result) : reject(new Error(name + ': ' + data.error));
    w.postMessage(message);
  });
}
</script>`;

function serve() {
  const pages = {'/speed.html': ['text/html', speedPage],
                 '/speed-worker.js': ['text/javascript', `'use strict';\n(${workerMain})();\n`]};
  const types = {'.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost').pathname;
    if (pages[url]) {
      response.writeHead(200, {'Content-Type': pages[url][0]});
      response.end(pages[url][1]);
    } else if (files[url] && fs.existsSync(files[url])) {
      response.writeHead(200, {'Content-Type': types[path.extname(url)]});
      response.end(fs.readFileSync(files[url]));
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const least = (xs) => Math.min(...xs);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The native program's per iteration: (time of 1 + iterations runs - time
// of 1 run) / iterations, so that start-up and self-test cancel out; its
// processor time from this process's children's (/proc/self/stat, in
// clock ticks of 10 ms: 1 in 50 at 20 runs of 30 ms).
function nativePerIteration(program, runs) {
  const childrenMs = () => {
    const stat = fs.readFileSync('/proc/self/stat', 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[13]) + Number(fields[14])) * 10;  // cutime + cstime, 100 Hz
  };
  const elapsed = (n) => {
    const start = process.hrtime.bigint(), cpu = childrenMs();
    execFileSync(program, [password, saltHex, `${n}i`]);
    return {cpu: childrenMs() - cpu, wall: Number(process.hrtime.bigint() - start) / 1e6};
  };
  const samples = {cpu: [], wall: []};
  for (let i = 0; i < rounds; ++i) {
    const long = elapsed(1 + runs), short = elapsed(1);
    samples.cpu.push((long.cpu - short.cpu) / runs);
    samples.wall.push((long.wall - short.wall) / runs);
  }
  return samples;
}

// The native portable ROMix alone and its floor (one iteration's cores),
// processor-time milliseconds, least over the rounds: bench_engine's
// BM_Romix/portable and BM_Salsa20_8Core/portable (1,024 cores a call).
function nativePortable(benchEngine) {
  const out = execFileSync(benchEngine, [
    '--benchmark_filter=^BM_(Romix|Salsa20_8Core)/portable$', `--benchmark_repetitions=${rounds}`,
    '--benchmark_format=json'], {stdio: ['ignore', 'pipe', 'ignore']});
  const runs = JSON.parse(out).benchmarks.filter((b) => b.run_type === 'iteration');
  const ms = (b) => b.cpu_time * {ns: 1e-6, us: 1e-3, ms: 1}[b.time_unit];
  const of = (name) => least(runs.filter((b) => b.run_name === name).map(ms));
  return {romix: of('BM_Romix/portable'), floor: of('BM_Salsa20_8Core/portable') * 512};
}

async function startUp(browser) {
  const samples = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(webDir, 'index.html')).href);
    await page.waitForSelector('html[data-ready]', {timeout: 30000});
    samples.push(Number(await page.$eval('html', (h) => h.dataset.ready)));
    await page.close();
  }
  return samples;
}

(async () => {
  console.log(`processor: ${processorName()}`);

  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const {browser, close} = await launchChromium();
  try {
    console.log(`browser: ${await browser.version()}`);
    const page = await browser.newPage();
    await page.goto(`${origin}/speed.html`);
    const ask = (name, message) => page.evaluate((n, m) => ask(n, m), name, message);

    const names = Object.keys(contenders);
    const benches = benchBuilt ? ['bench-portable', 'bench-simd'] : [];
    const scripts = {...contenders, 'bench-portable': ['/vardhash-bench.js'],
                     'bench-simd': ['/vardhash-bench.js']};
    for (const name of [...names, ...benches])
      await ask(name, {type: 'load', name, scripts: scripts[name], passwordText: password, saltHexText: saltHex});

    // One untimed round lets every engine compile, tier up and settle.
    const keys = new Set();
    for (const name of names) keys.add((await ask(name, {type: 'run', n: iterations})).key);
    for (const name of benches) await ask(name, {type: 'run'});

    // Every worker exists now; their threads are counted as they come.
    const pids = processTree(browser.process().pid);
    const timedAsk = async (name, message, per) => {
      const before = threadTimes(pids);
      const result = await ask(name, message);
      return {...result, cpu: processorMsBetween(before, threadTimes(pids)) / per, wall: result.ms / per};
    };
    const times = Object.fromEntries(names.map((n) => [n, {cpu: [], wall: []}]));
    const benchTimes = Object.fromEntries(benches.map((n) => [n, {
      floor: {cpu: [], wall: []}, romix: {cpu: [], wall: []}}]));
    const record = (into, {cpu, wall}) => {
      into.cpu.push(cpu);
      into.wall.push(wall);
    };
    for (let round = 0; round < rounds; ++round) {
      for (const name of names) {
        const result = await timedAsk(name, {type: 'run', n: iterations}, iterations);
        record(times[name], result);
        keys.add(result.key);
      }
      for (const name of benches) {
        record(benchTimes[name].floor, await timedAsk(name, {type: 'run', what: 'floor'}, 1));
        record(benchTimes[name].romix, await timedAsk(name, {type: 'run', what: 'romix'}, 1));
      }
    }
    if (keys.size !== 1) throw new Error(`the contenders' keys disagree: ${[...keys].join(' ')}`);
    console.log(`all keys agree: ${[...keys][0]} (${iterations} runs)`);

    const native = nativeProgram ? nativePerIteration(nativeProgram, 20) : null;
    const nativeRomix = nativeBench && fs.existsSync(nativeBench) ? nativePortable(nativeBench) : null;
    const fastestPeer = Math.min(...peers.map((n) => least(times[n].cpu)));
    const ratio = (a, b) => (b ? (a / b).toFixed(2) : '');

    console.log(`\n${rounds} rounds of ${iterations} chained runs, milliseconds per iteration ` +
                '(processor time; each contender in a worker of its own):\n');
    console.log('| Contender | least | median | least wall clock | fastest peer / this | ' +
                'this / native portable ROMix |');
    console.log('|---|---|---|---|---|---|');
    const row = (text, {cpu, wall}) => {
      const l = least(cpu);
      console.log(`| ${text} | ${l.toFixed(1)} | ${median(cpu).toFixed(1)} | ${least(wall).toFixed(1)} | ` +
                  `${ratio(fastestPeer, l)} | ${nativeRomix ? ratio(l, nativeRomix.romix) : ''} |`);
    };
    for (const name of names) row(label[name], times[name]);
    if (native) row('native `vardhash` (its own choice of ROMix)', native);

    if (benches.length || nativeRomix) {
      console.log('\nROMix alone against its floor (one iteration\'s Salsa20/8 cores alone), ' +
                  'milliseconds of processor time, least:\n');
      console.log('| ROMix | alone | floor | alone / floor | alone / native portable ROMix |');
      console.log('|---|---|---|---|---|');
      for (const name of benches) {
        const romix = least(benchTimes[name].romix.cpu), floor = least(benchTimes[name].floor.cpu);
        console.log(`| WebAssembly, ${name === 'bench-simd' ? 'SIMD' : 'portable'} module | ` +
                    `${romix.toFixed(2)} | ${floor.toFixed(2)} | ${ratio(romix, floor)} | ` +
                    `${nativeRomix ? ratio(romix, nativeRomix.romix) : ''} |`);
      }
      if (nativeRomix)
        console.log(`| native portable (bench_engine) | ${nativeRomix.romix.toFixed(2)} | ` +
                    `${nativeRomix.floor.toFixed(2)} | ${ratio(nativeRomix.romix, nativeRomix.floor)} | 1.00 |`);
    }
    if (!benchBuilt)
      console.log('\n(floors left out: build vardhash-bench with ' +
                  '`emcmake cmake --preset wasm -DVARDHASH_BUILD_BENCH=ON`)');
    const ready = await startUp(browser);
    console.log(`\nstart-up, page load to engine ready (self-test passed), ms: ${ready.join(', ')}`);
  } finally {
    await close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
