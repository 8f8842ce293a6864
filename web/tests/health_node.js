// A server's health check beside the npm package's derivations, as a
// benchmark (not a test: its figures depend on the machine and on other
// work on it). The server of server-app/ (serve.cjs: GET /key derives,
// GET /health answers at once) runs in a process of its own, with the
// package's pool at its default size or at POOL threads; this process
// keeps IN_FLIGHT derivations of RUNS runs in flight against it for
// SECONDS, and meanwhile asks for /health one request after another,
// every 10 ms. Printed: the processor, the pool's size, the health
// check's latency (median, 90th and 99th percentile, most) and the
// derivations a second.
//
//   node health_node.js PROJECT [SECONDS] [RUNS] [IN_FLIGHT] [POOL]
//
// PROJECT: a project the package is installed in (such as
// build/wasm/web/package-project); POOL: a number, or "default".
'use strict';
const {spawn} = require('node:child_process');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {processorName} = require('./processor_time.js');

const project = path.resolve(process.argv[2] || '');
const seconds = Number(process.argv[3] || 20);
const runs = Number(process.argv[4] || 10);
const inFlight = Number(process.argv[5] || 8);
const pool = process.argv[6] || 'default';

// The server, with the package as the project resolves it.
function startServer() {
  const serve = path.join(__dirname, 'server-app', 'src', 'serve.cjs');
  const vardhash = require.resolve('vardhash', {paths: [project]});
  const code = `const vardhash = require(${JSON.stringify(vardhash)});\n` +
               (pool === 'default' ? '' : `vardhash.setPoolSize(${Number(pool)});\n`) +
               `console.log('pool ' + vardhash.poolSize());\n` +
               `require(${JSON.stringify(serve)})(vardhash, require('node:http'));\n`;
  const server = spawn(process.execPath, ['-e', code], {stdio: ['ignore', 'pipe', 'inherit']});
  let output = '';
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (data) => {
      output += data;
      const port = /listening on ([0-9]+)/.exec(output);
      if (port) resolve({server, port: Number(port[1]), poolSize: Number(/pool ([0-9]+)/.exec(output)[1])});
    });
    server.on('exit', () => reject(new Error(`the server ended: ${output}`)));
  });
}

function get(port, pathname) {
  return new Promise((resolve, reject) => {
    http.get({host: '127.0.0.1', port, path: pathname, agent: false}, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    }).on('error', reject);
  });
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

(async () => {
  const {server, port, poolSize} = await startServer();
  try {
    // Threads started and engines loaded before anything is measured.
    await Promise.all(Array.from({length: inFlight}, () => get(port, `/key?password=warm&iterations=1`)));
    const ends = Date.now() + seconds * 1000;
    let derived = 0;
    const worker = async (i) => {
      while (Date.now() < ends) {
        await get(port, `/key?password=p${i}&iterations=${runs}`);
        ++derived;
      }
    };
    const latencies = [];
    const probe = async () => {
      while (Date.now() < ends) {
        const started = performance.now();
        await get(port, '/health');
        latencies.push(performance.now() - started);
        await new Promise((go) => setTimeout(go, 10));
      }
    };
    const started = Date.now();
    await Promise.all([...Array.from({length: inFlight}, (_, i) => worker(i)), probe()]);
    const elapsed = (Date.now() - started) / 1000;
    latencies.sort((a, b) => a - b);
    console.log(`processor: ${processorName()}; ${os.availableParallelism()} processors; ` +
                `load average ${os.loadavg()[0].toFixed(1)}; Node ${process.version}`);
    console.log(`pool of ${poolSize} (${pool}), ${inFlight} derivations of ${runs} runs in flight, ${seconds} s:`);
    console.log(`/health: ${latencies.length} requests, median ${percentile(latencies, 0.5).toFixed(1)} ms, ` +
                `p90 ${percentile(latencies, 0.9).toFixed(1)} ms, p99 ${percentile(latencies, 0.99).toFixed(1)} ms, ` +
                `most ${latencies.at(-1).toFixed(1)} ms; ${(derived / elapsed).toFixed(2)} derivations a second`);
  } finally {
    server.kill('SIGTERM');
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
