// Speed of the page's engines beside the fastest scrypt implementations for
// the web, side by side in one headless Chromium page: each contender
// computes the same chained derivation (the program's key) of ITERATIONS
// runs, the keys are checked to agree, and the rounds alternate between the
// contenders. Prints per-iteration milliseconds (least and median over the
// rounds), the start-up of the page (load to ready for the first run) and,
// when the native program is given, its per-iteration time measured now.
//
//   node speed.js WEB_DIR [NATIVE_PROGRAM] [ROUNDS] [ITERATIONS]
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');
const {launchChromium} = require('./chromium.js');

const webDir = path.resolve(process.argv[2] || '');
const nativeProgram = process.argv[3];
const rounds = Number(process.argv[4] || 7);
const iterations = Number(process.argv[5] || 5);
const modules = path.join(__dirname, 'node_modules');

const password = 'correct horse battery staple';
const saltHex = '00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff';

// The benchmark page: the engines, the interface and the peers as classic
// scripts from their files, and the chained derivation for every peer.
function benchPage() {
  const scripts = [
    path.join(webDir, 'vardhash-engines.js'),
    path.join(webDir, 'vardhash.js'),
    path.join(modules, 'hash-wasm/dist/scrypt.umd.min.js'),
    path.join(modules, 'scrypt-js/scrypt.js'),
    path.join(modules, 'libsodium-sumo/dist/modules-sumo/libsodium-sumo.js'),
    path.join(modules, 'libsodium-wrappers-sumo/dist/modules-sumo/libsodium-wrappers.js'),
  ].map((file) => `<script src="${pathToFileURL(file)}"></script>`).join('\n');
  const file = path.join(webDir, '..', 'speed', 'speed.html');
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, `<!DOCTYPE html><meta charset="utf-8"><title>speed</title>\n${scripts}\n`);
  return pathToFileURL(file).href;
}

// Runs in the page: one contender's chained key over n runs, and its time.
async function inPage(name, passwordText, saltHexText, n) {
  const bytes = (hex) => new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16)));
  const toHex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  const P = new TextEncoder().encode(passwordText);
  const S = bytes(saltHexText);
  const N = 512, r = 256, p = 1;
  const peers = {
    'hash-wasm': (salt) => hashwasm.scrypt({password: P, salt, costFactor: N, blockSize: r,
                                            parallelism: p, hashLength: 32, outputType: 'binary'}),
    'scrypt-js': (salt) => scrypt.scrypt(P, salt, N, r, p, 32),
    'libsodium-wrappers-sumo': async (salt) =>
        sodium.crypto_pwhash_scryptsalsa208sha256_ll(P, salt, N, r, p, 32),
  };
  if (name === 'simd' || name === 'portable') {
    await Vardhash.loadEngine(name);
    const start = performance.now();
    const result = await Vardhash.derive({password: passwordText, salt: S, iterations: n, engine: name});
    return {ms: performance.now() - start, key: toHex(result.key)};
  }
  if (name === 'libsodium-wrappers-sumo') await sodium.ready;
  const run = peers[name];
  const start = performance.now();
  const key = new Uint8Array(32);
  let salt = S;
  for (let i = 0; i < n; ++i) {
    salt = new Uint8Array(await run(salt));
    for (let k = 0; k < 32; ++k) key[k] ^= salt[k];
  }
  return {ms: performance.now() - start, key: toHex(key)};
}

const least = (xs) => Math.min(...xs);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The native program's per iteration: (time of 1 + iterations runs - time
// of 1 run) / iterations, so that start-up and self-test cancel out.
function nativePerIteration(program, runs) {
  const elapsed = (n) => {
    const start = process.hrtime.bigint();
    execFileSync(program, [password, saltHex, `${n}i`]);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  const samples = [];
  for (let i = 0; i < rounds; ++i) samples.push((elapsed(1 + runs) - elapsed(1)) / runs);
  return samples;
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
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (new RegExp(`^${name}\\s*: (.*)$`, 'm').exec(cpu) || [])[1];
  console.log(`processor: ${field('model name')} (family ${field('cpu family')}, model ${field('model')})`);

  const {browser, close} = await launchChromium();
  try {
    console.log(`browser: ${await browser.version()}`);
    const page = await browser.newPage();
    await page.goto(benchPage());
    const names = ['simd', 'portable', 'hash-wasm', 'scrypt-js', 'libsodium-wrappers-sumo'];
    const times = Object.fromEntries(names.map((n) => [n, []]));
    const keys = new Set();
    // A first pass lets every engine compile and settle; it is not counted.
    for (const name of names) keys.add((await page.evaluate(inPage, name, password, saltHex, 1)).key);
    for (let round = 0; round < rounds; ++round) {
      for (const name of names) {
        const {ms, key} = await page.evaluate(inPage, name, password, saltHex, iterations);
        times[name].push(ms / iterations);
        keys.add(`${iterations}:${key}`);
      }
    }
    const chained = [...keys].filter((k) => k.startsWith(`${iterations}:`));
    if (chained.length !== 1) throw new Error(`the contenders' keys disagree: ${[...keys].join(' ')}`);
    console.log(`all keys agree: ${chained[0].slice(String(iterations).length + 1)} (${iterations} runs)`);

    const fastestPeer = Math.min(...['hash-wasm', 'scrypt-js', 'libsodium-wrappers-sumo'].map((n) => least(times[n])));
    const native = nativeProgram ? nativePerIteration(nativeProgram, 20) : null;
    console.log(`\n${rounds} rounds of ${iterations} chained runs, milliseconds per iteration:\n`);
    console.log('| Contender | least | median | fastest peer / this | this / native |');
    console.log('|---|---|---|---|---|');
    const label = {simd: 'Vardhash page, WebAssembly SIMD', portable: 'Vardhash page, portable WebAssembly',
                   'hash-wasm': '`hash-wasm` scrypt', 'scrypt-js': '`scrypt-js`',
                   'libsodium-wrappers-sumo': '`libsodium-wrappers-sumo` `crypto_pwhash_scryptsalsa208sha256_ll`'};
    for (const name of names) {
      const l = least(times[name]);
      const ratioNative = native ? (l / least(native)).toFixed(2) : '';
      console.log(`| ${label[name]} | ${l.toFixed(1)} | ${median(times[name]).toFixed(1)} | ` +
                  `${(fastestPeer / l).toFixed(2)} | ${ratioNative} |`);
    }
    if (native)
      console.log(`| native \`vardhash\` (same machine, now) | ${least(native).toFixed(1)} | ` +
                  `${median(native).toFixed(1)} | | 1.00 |`);
    const ready = await startUp(browser);
    console.log(`\nstart-up, page load to engine ready (self-test passed), ms: ` +
                `${ready.join(', ')}`);
  } finally {
    await close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
