// The npm package's pool of worker threads in Node, as a benchmark (not a
// test: its figures depend on the machine and on other work on it):
//
// - the event loop: with COUNT derivations of RUNS runs in flight, the
//   longest gap between two calls of a 5 ms interval (the calling thread
//   only posts and receives);
// - concurrency: the wall-clock time of 2 derivations at once against that
//   of one alone, and the throughput (derivations a second) of 1, 2 and
//   COUNT in flight, each against one at a time.
//
// Each figure is the best of ROUNDS, after an untimed round that starts
// the threads and loads their engines.
//
//   node pool_node.js [PACKAGE] [ROUNDS] [RUNS] [COUNT]
//
// PACKAGE: a project the package is installed in, or the package's folder
// (default: build/wasm/web/npm/package, what the build packs).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {processorName} = require('./processor_time.js');

const given = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'npm', 'package'));
const rounds = Number(process.argv[3] || 3);
const runs = Number(process.argv[4] || 10);
const count = Number(process.argv[5] || 4);

const vardhash = require(fs.existsSync(path.join(given, 'node_modules', 'vardhash'))
  ? require.resolve('vardhash', {paths: [given]}) : path.join(given, 'node.cjs'));

const derive = (i) => vardhash.derive({password: `password ${i}`, iterations: runs});

// n derivations at once: the wall-clock milliseconds until all are done,
// and the longest gap of a 5 ms interval meanwhile.
async function inFlight(n) {
  let longest = 0;
  let last = performance.now();
  const interval = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 5);
  const started = performance.now();
  await Promise.all(Array.from({length: n}, (_, i) => derive(i)));
  const wall = performance.now() - started;
  clearInterval(interval);
  return {wall, gap: Math.max(longest, performance.now() - last)};
}

async function best(n) {
  let result = null;
  for (let round = 0; round < rounds; ++round) {
    const r = await inFlight(n);
    result = result === null ? r : {wall: Math.min(result.wall, r.wall), gap: Math.min(result.gap, r.gap)};
  }
  return result;
}

(async () => {
  console.log(`processor: ${processorName()}; ${os.availableParallelism()} processors, pool of ` +
              `${vardhash.poolSize()}; load average ${os.loadavg()[0].toFixed(1)}`);
  await inFlight(Math.max(count, vardhash.poolSize()));  // threads started, engines loaded
  const one = await best(1);
  const two = await best(2);
  const many = await best(count);
  console.log(`engine "${await vardhash.loadEngine()}", ${runs} runs a derivation, best of ${rounds}:`);
  console.log(`| derivations in flight | wall clock, ms | derivations a second | throughput / one | ` +
              'longest gap of a 5 ms interval, ms |');
  console.log('|---|---|---|---|---|');
  for (const [n, r] of [[1, one], [2, two], [count, many]]) {
    const rate = n / (r.wall / 1000);
    console.log(`| ${n} | ${r.wall.toFixed(0)} | ${rate.toFixed(2)} | ${(rate / (1 / (one.wall / 1000))).toFixed(2)} | ` +
                `${r.gap.toFixed(1)} |`);
  }
  console.log(`2 at once take ${(two.wall / one.wall).toFixed(2)} times the time of one`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
