// The npm package as JavaScript developers bundle it, from the tarball the
// build packed (VARDHASH_PACKAGE), installed offline into a small app
// (bundle-app/): esbuild, webpack 5, rollup 4 with
// @rollup/plugin-node-resolve, vite, Parcel 2 (its command line, its
// default configuration) and bun build each build it with no
// configuration of the package's (no plugin, external, alias or copied
// file) and no warning, leaving the app's package.json as it was; each
// bundle, and the app under vite's dev server, is opened over a server on
// 127.0.0.1 in Chromium and Firefox, where it derives known answers and a
// password the program could not take, on the page's main thread and in a
// Worker. The bytes a browser downloads are printed.
//
//   VARDHASH_PACKAGE=TARBALL node --test web/tests/bundlers.test.js
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {spawnSync} = require('node:child_process');
const {after, before, describe, it} = require('node:test');
const {launchChromium} = require('./chromium.js');
const {launchFirefox} = require('./firefox.js');
const {serveFolder} = require('./static_server.js');
const {installProject} = require('./package_project.js');
const {readKnownAnswers} = require('./known_answers.js');

const tarball = process.env.VARDHASH_PACKAGE;
const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-bundle-app-'));
const dist = path.join(project, 'dist');
const hex = (b) => Buffer.from(b).toString('hex');

// The cases: short known answers, and a password the program would read
// as a run count, whose key comes from Node's scrypt (OpenSSL).
function scryptChainKey(password, runs) {
  const key = Buffer.alloc(32);
  let salt = Buffer.alloc(0);
  for (let run = 0; run < runs; ++run) {
    salt = crypto.scryptSync(password, salt, 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20});
    for (let i = 0; i < 32; ++i) key[i] ^= salt[i];
  }
  return key.toString('hex');
}
const Cases = [
  ...readKnownAnswers().filter((c) => c.runs <= 2).slice(0, 4)
      .map((c) => ({runs: c.runs, password: hex(c.password), salt: c.salt && hex(c.salt), key: c.key, reported: true})),
  {runs: 2, password: hex('2024i'), salt: null, key: scryptChainKey('2024i', 2), reported: false},
];
const Expected = Cases.map(({key, reported}) => ({key, reported}));

// --- The bundlers, each with what it warned of ----------------------------

// The tests' own copies of the bundlers (web/tests/node_modules).
const modules = (name) => require(name);
const entry = (name) => path.join(project, 'src', name);

async function esbuild(out) {
  const result = await modules('esbuild').build({
    entryPoints: [entry('entry-url.js'), entry('worker.js')], bundle: true, format: 'esm',
    splitting: true, outdir: out, entryNames: '[name]', minify: true, logLevel: 'silent',
    absWorkingDir: project});
  fs.renameSync(path.join(out, 'entry-url.js'), path.join(out, 'main.js'));
  return result.warnings.map((w) => w.text);
}

function webpack(out) {
  return new Promise((resolve, reject) => {
    modules('webpack')({
      mode: 'production', context: project, entry: {main: entry('entry-url-classic.js')},
      output: {path: out, filename: '[name].js'}, target: 'web',
    }, (error, stats) => {
      if (error) return reject(error);
      if (stats.hasErrors()) return reject(new Error(stats.toString('errors-only')));
      resolve(stats.toJson({all: false, warnings: true}).warnings.map((w) => w.message));
    });
  });
}

async function rollup(out) {
  const warnings = [];
  const {nodeResolve} = modules('@rollup/plugin-node-resolve');
  const bundle = await modules('rollup').rollup({
    input: {main: entry('entry-url.js'), worker: entry('worker.js')}, plugins: [nodeResolve()],
    onwarn: (warning) => warnings.push(warning.message)});
  await bundle.write({dir: out, format: 'es', entryFileNames: '[name].js'});
  await bundle.close();
  return warnings;
}

// vite, an ES module only.
const loadVite = () => import('vite');

// vite's logger, keeping what it warns of.
function viteLogger(vite, warnings) {
  const logger = vite.createLogger('warn');
  return {...logger, warn: (message) => warnings.push(message), warnOnce: (message) => warnings.push(message),
          info: () => {}};
}

async function vite(out) {
  const warnings = [];
  const vite = await loadVite();
  await vite.build({root: project, configFile: false, logLevel: 'warn',
                               customLogger: viteLogger(vite, warnings),
                               build: {outDir: out, emptyOutDir: true}});
  return warnings;
}

// The page of a bundle that is not vite's: its main script, as a module.
const Page = '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>bundle</title>' +
             '<link rel="icon" href="data:,"><script type="module" src="./main.js"></script></head>' +
             '<body></body></html>\n';

// Parcel's command line, as a project runs it with nothing configured:
// Parcel's default configuration, found beside its command line, with
// whatever it would install by itself left on. Its warnings are the lines
// it marks as such.
function parcel(out) {
  const cli = path.join(__dirname, 'node_modules', 'parcel', 'lib', 'bin.js');
  const run = spawnSync(process.execPath, [cli, 'build', 'index.html', '--dist-dir', out, '--no-cache'],
                        {cwd: project, encoding: 'utf8', timeout: 240000, env: {...process.env, NO_COLOR: '1'}});
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return (run.stdout + run.stderr).split('\n').filter((line) => /⚠|warn/i.test(line));
}

// bun build, as esbuild: the app and its worker as two entries, split.
function bun(out) {
  const bunBinary = path.join(__dirname, 'node_modules', '@oven', 'bun-linux-x64', 'bin', 'bun');
  const run = spawnSync(bunBinary, ['build', entry('entry-url.js'), entry('worker.js'), '--outdir', out,
                                    '--splitting', '--target', 'browser', '--minify'],
                        {cwd: project, encoding: 'utf8', timeout: 240000, env: {...process.env, NO_COLOR: '1'}});
  assert.equal(run.status, 0, run.stdout + run.stderr);
  fs.renameSync(path.join(out, 'entry-url.js'), path.join(out, 'main.js'));
  return run.stderr.split('\n').filter((line) => /warn/i.test(line));
}

const Bundlers = {esbuild, webpack, rollup, vite, parcel, bun};

// --- Opening ---------------------------------------------------------------------

// Opens url in the browser; resolves to what the app left, and the
// problems the page reported.
async function openApp(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.vardhashResults !== undefined, {timeout: 240000, polling: 200});
    return {results: await page.evaluate(() => window.vardhashResults), problems};
  } finally {
    await page.close();
  }
}

// The bytes, and gzip bytes, of the files asked for.
function downloaded(root, requested) {
  let raw = 0;
  let gzip = 0;
  for (const name of new Set(requested)) {
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!fs.existsSync(file)) continue;
    const data = fs.readFileSync(file);
    raw += data.length;
    gzip += zlib.gzipSync(data, {level: 9}).length;
  }
  return {raw, gzip};
}

const Browsers = {chromium: launchChromium, firefox: launchFirefox};
const browsers = {};

before(async () => {
  assert.ok(tarball, 'VARDHASH_PACKAGE names the tarball');
  installProject(tarball, project, path.join(__dirname, 'bundle-app'));
  fs.writeFileSync(path.join(project, 'src', 'cases.js'),
                   `// The cases, written by bundlers.test.js.\nexport const cases = ${JSON.stringify(Cases)};\n`);
  for (const [name, launch] of Object.entries(Browsers)) browsers[name] = await launch();
});

after(async () => {
  for (const browser of Object.values(browsers)) await browser.close();
  fs.rmSync(project, {recursive: true, force: true});
});

function checkResults({results, problems}) {
  assert.equal(results.error, undefined, results.error);
  assert.deepEqual(results.main, Expected, 'on the main thread');
  assert.deepEqual(results.worker, Expected, 'in the worker');
  assert.deepEqual(problems, []);
}

for (const [bundler, build] of Object.entries(Bundlers)) {
  describe(`a bundle by ${bundler}`, () => {
    const out = path.join(dist, bundler);

    it('builds with no configuration and no warning', async () => {
      const manifest = fs.readFileSync(path.join(project, 'package.json'));
      const warnings = await build(out);
      if (!fs.existsSync(path.join(out, 'index.html'))) fs.writeFileSync(path.join(out, 'index.html'), Page);
      assert.deepEqual(warnings, []);
      assert.deepEqual(fs.readFileSync(path.join(project, 'package.json')), manifest, 'the app\'s package.json');
    });

    for (const browser of Object.keys(Browsers)) {
      it(`derives the keys in ${browser}, on the page and in a Worker`, async () => {
        const requested = [];
        const server = await serveFolder(out, requested);
        try {
          checkResults(await openApp(browsers[browser].browser,
                                     `http://127.0.0.1:${server.address().port}/index.html`));
          const {raw, gzip} = downloaded(out, requested);
          console.log(`${bundler} in ${browser}: ${new Set(requested).size} files, ${raw} bytes, ` +
                      `${gzip} bytes gzip'd, for the page, its worker and both engine forms`);
          assert.ok(requested.every((name) => !name.endsWith('.wasm')), 'no WebAssembly file is fetched');
        } finally {
          server.close();
        }
      });
    }
  });
}

describe('the app under vite\'s dev server', () => {
  for (const browser of Object.keys(Browsers)) {
    it(`derives the keys in ${browser}, on the page and in a Worker`, async () => {
      const warnings = [];
      const vite = await loadVite();
      const server = await vite.createServer({
        root: project, configFile: false, logLevel: 'warn', customLogger: viteLogger(vite, warnings),
        server: {host: '127.0.0.1', port: 0, strictPort: false, hmr: false}});
      await server.listen();
      try {
        const {port} = server.httpServer.address();
        checkResults(await openApp(browsers[browser].browser, `http://127.0.0.1:${port}/index.html`));
        assert.deepEqual(warnings, []);
      } finally {
        await server.close();
      }
    });
  }
});
