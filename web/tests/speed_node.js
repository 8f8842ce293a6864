// Speed of the npm package in Node beside Node's own scrypt: every
// contender computes the same chained derivation (the program's key: N=512,
// r=256, p=1, 32-byte outputs, each run salted with the previous run's
// output, the outputs XOR-ed) of ITERATIONS runs, in this process. One
// untimed round warms every contender up (the engines' code is compiled and
// optimised while it runs); the keys are checked to agree; the rounds
// alternate between the contenders, one running at a time. Prints per
// iteration the least and median processor time of the process (every
// thread: crypto.scrypt runs in libuv's thread pool) and the least wall
// clock, and each contender's least set against crypto.scrypt's.
//
// Ratios are formed on the least processor times, as compare_scrypt forms
// them natively: on a shared machine other work only ever adds time.
//
//   node speed_node.js [PACKAGE] [ROUNDS] [ITERATIONS]
//
// PACKAGE: a project the package is installed in, or the package's folder
// (default: build/wasm/web/npm/package, what the build packs).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');
const {processorName} = require('./processor_time.js');

const given = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'npm', 'package'));
const rounds = Number(process.argv[3] || 9);
const iterations = Number(process.argv[4] || 5);

const password = Buffer.from('correct horse battery staple');
const salt = Buffer.from('00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff', 'hex');
const Cost = {N: 512, r: 256, p: 1, maxmem: 64 << 20};

const least = (xs) => Math.min(...xs);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const hex = (bytes) => Buffer.from(bytes).toString('hex');

// The package's entry for Node: through the project's exports map, or in
// the folder (Node's entry, whose runs take place on its worker threads;
// the process's processor time counts them).
function packageEntry() {
  if (fs.existsSync(path.join(given, 'node_modules', 'vardhash')))
    return require.resolve('vardhash', {paths: [given]});
  return path.join(given, 'node.cjs');
}

// Node's scrypt, chained the program's way: its key of n runs.
async function nodeChain(scrypt, n) {
  const key = Buffer.alloc(32);
  let runSalt = salt;
  for (let i = 0; i < n; ++i) {
    runSalt = await scrypt(password, runSalt);
    for (let k = 0; k < 32; ++k) key[k] ^= runSalt[k];
  }
  return hex(key);
}

const scryptAsync = (p, s) => new Promise((resolve, reject) =>
  crypto.scrypt(p, s, 32, Cost, (error, key) => (error ? reject(error) : resolve(key))));
const scryptSync = async (p, s) => crypto.scryptSync(p, s, 32, Cost);

// One timed run of a contender: its key, and its processor and wall-clock
// milliseconds per iteration.
async function timed(run) {
  const cpuBefore = process.cpuUsage();
  const wallBefore = performance.now();
  const key = await run();
  const wall = performance.now() - wallBefore;
  const cpu = process.cpuUsage(cpuBefore);
  return {key, cpu: (cpu.user + cpu.system) / 1000 / iterations, wall: wall / iterations};
}

(async () => {
  const entry = packageEntry();
  const vardhash = await import(pathToFileURL(entry));
  console.log(`processor: ${processorName()}`);
  console.log(`node ${process.version}, OpenSSL ${process.versions.openssl}; package: ${entry}`);
  const chosen = await vardhash.loadEngine('auto');
  const engineTimes = vardhash.engineTimes();
  console.log(`the package's "auto" choice: ${chosen} (a run's ROMix timed at SIMD ` +
              `${engineTimes.simd?.toFixed(1)} ms, portable ${engineTimes.portable?.toFixed(1)} ms)`);

  const derive = (engine) => async () =>
    hex((await vardhash.derive({password, salt, iterations, engine})).key);
  const contenders = {
    'the package, WebAssembly SIMD': derive('simd'),
    'the package, portable WebAssembly': derive('portable'),
    'Node `crypto.scrypt` (thread pool)': () => nodeChain(scryptAsync, iterations),
    'Node `crypto.scryptSync`': () => nodeChain(scryptSync, iterations),
  };
  const names = Object.keys(contenders);
  const reference = names[2];

  const keys = new Set();
  for (const name of names) keys.add(await contenders[name]());
  const times = Object.fromEntries(names.map((n) => [n, {cpu: [], wall: []}]));
  for (let round = 0; round < rounds; ++round) {
    for (const name of names) {
      const {key, cpu, wall} = await timed(contenders[name]);
      keys.add(key);
      times[name].cpu.push(cpu);
      times[name].wall.push(wall);
    }
  }
  if (keys.size !== 1) throw new Error(`the contenders' keys disagree: ${[...keys].join(' ')}`);
  console.log(`all keys agree: ${[...keys][0]} (${iterations} runs)`);

  console.log(`\n${rounds} rounds of ${iterations} chained runs, milliseconds per iteration ` +
              '(processor time of the process):\n');
  console.log('| Contender | least | median | least wall clock | crypto.scrypt / this |');
  console.log('|---|---|---|---|---|');
  const referenceLeast = least(times[reference].cpu);
  for (const name of names) {
    const {cpu, wall} = times[name];
    console.log(`| ${name} | ${least(cpu).toFixed(1)} | ${median(cpu).toFixed(1)} | ` +
                `${least(wall).toFixed(1)} | ${(referenceLeast / least(cpu)).toFixed(2)} |`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
