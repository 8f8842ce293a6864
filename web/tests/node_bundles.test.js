// The npm package in a server bundled for Node, as a server is shipped:
// the app in server-app/ (an HTTP server over the package, its entry in
// CommonJS and as an ES module), with the tarball the build packed
// (VARDHASH_PACKAGE) installed offline, bundled with no configuration of
// the package's by esbuild (--platform=node, CommonJS and ES module
// output), webpack 5 (--target node) and @vercel/ncc (CommonJS and ES
// module), each with no warning. Each bundle is copied alone into an
// empty folder, where no node_modules can be found, and run there: it
// derives a known key over HTTP, answers its health check while a long
// derivation runs, and on SIGTERM closes the package's pool, the long
// derivation answering 503, and ends by itself.
//
//   VARDHASH_PACKAGE=TARBALL node --test web/tests/node_bundles.test.js
'use strict';
const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {installProject} = require('./package_project.js');

const tarball = process.env.VARDHASH_PACKAGE;
const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-server-app-'));
const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
const entry = (name) => path.join(project, 'src', name);

// --- The bundlers, each resolving to what it warned of -----------------------

async function esbuild(source, format, out) {
  const result = await require('esbuild').build({
    entryPoints: [entry(source)], bundle: true, platform: 'node', format,
    outfile: path.join(out, format === 'esm' ? 'server.mjs' : 'server.cjs'), logLevel: 'silent',
    absWorkingDir: project});
  return result.warnings.map((w) => w.text);
}

function webpack(source, out) {
  return new Promise((resolve, reject) => {
    require('webpack')({
      mode: 'production', context: project, entry: entry(source), target: 'node',
      output: {path: out, filename: 'server.js'},
    }, (error, stats) => {
      if (error) return reject(error);
      if (stats.hasErrors()) return reject(new Error(stats.toString('errors-only')));
      resolve(stats.toJson({all: false, warnings: true}).warnings.map((w) => w.message));
    });
  });
}

// ncc's command line, which writes index.cjs or index.mjs as its entry is.
function ncc(source, out) {
  const cli = path.join(__dirname, 'node_modules', '@vercel', 'ncc', 'dist', 'ncc', 'cli.js');
  const run = spawnSync(process.execPath, [cli, 'build', entry(source), '-o', out, '--no-cache'],
                        {cwd: project, encoding: 'utf8', timeout: 240000});
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return run.stderr.split('\n').filter((line) => /warn/i.test(line));
}

// Each bundle: how it is built, and its entry among the files it writes.
const Bundles = [
  ['esbuild, CommonJS output', (out) => esbuild('server.cjs', 'cjs', out), 'server.cjs'],
  ['esbuild, ES module output', (out) => esbuild('server.mjs', 'esm', out), 'server.mjs'],
  ['webpack 5, target node, from CommonJS', (out) => webpack('server.cjs', out), 'server.js'],
  ['webpack 5, target node, from an ES module', (out) => webpack('server.mjs', out), 'server.js'],
  ['@vercel/ncc, CommonJS', (out) => ncc('server.cjs', out), 'index.cjs'],
  ['@vercel/ncc, ES module', (out) => ncc('server.mjs', out), 'index.mjs'],
];

// --- The server, run --------------------------------------------------------------

// Starts node FILE in folder; resolves to the process, its output so far
// and its port once it listens.
function startServer(folder, file) {
  const {NODE_TEST_CONTEXT, ...environment} = process.env;
  const server = spawn(process.execPath, [file], {cwd: folder, env: environment, stdio: ['ignore', 'pipe', 'pipe']});
  const output = {stdout: '', stderr: ''};
  server.stdout.on('data', (data) => { output.stdout += data; });
  server.stderr.on('data', (data) => { output.stderr += data; });
  const exited = new Promise((resolve) => server.on('exit', (code, signal) => resolve({code, signal})));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no port in 60 s: ${output.stdout}${output.stderr}`)), 60000);
    const look = () => {
      const port = /listening on ([0-9]+)/.exec(output.stdout);
      if (!port) return;
      clearTimeout(timer);
      server.stdout.off('data', look);
      resolve({server, output, exited, origin: `http://127.0.0.1:${port[1]}`});
    };
    server.stdout.on('data', look);
    exited.then(() => reject(new Error(`the server ended: ${output.stdout}${output.stderr}`)));
  });
}

async function get(url) {
  const response = await fetch(url);
  return {status: response.status, text: (await response.text()).trim()};
}

// A folder with nothing but the bundle's files, below no node_modules.
function aloneCopy(out) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-bundled-server-'));
  fs.cpSync(out, folder, {recursive: true});
  for (let up = folder; up !== path.dirname(up); up = path.dirname(up))
    assert.ok(!fs.existsSync(path.join(up, 'node_modules')), `${up} has a node_modules`);
  return folder;
}

before(() => {
  assert.ok(tarball, 'VARDHASH_PACKAGE names the tarball');
  installProject(tarball, project, path.join(__dirname, 'server-app'));
});

after(() => fs.rmSync(project, {recursive: true, force: true}));

for (const [name, build, file] of Bundles) {
  describe(`a server bundled by ${name}`, () => {
    const out = path.join(project, 'dist', name.replace(/[^a-z0-9]+/gi, '-'));

    it('builds with no configuration and no warning', async () => {
      assert.deepEqual(await build(out), []);
      assert.ok(fs.existsSync(path.join(out, file)), `${file} written`);
    });

    it('derives, alone in a folder, and ends by itself once its pool is closed', async () => {
      const folder = aloneCopy(out);
      const {server, output, exited, origin} = await startServer(folder, file);
      try {
        assert.deepEqual(await get(`${origin}/key?password=hunter2&iterations=2`), {status: 200, text: HunterKey});
        // A derivation of about an hour, under way.
        const long = get(`${origin}/key?password=p&iterations=100000`);
        await new Promise((go) => setTimeout(go, 500));
        assert.deepEqual(await get(`${origin}/health`), {status: 200, text: 'ok'});
        server.kill('SIGTERM');
        assert.deepEqual(await long, {status: 503, text: 'AbortError: The pool was closed.'});
        const timer = setTimeout(() => server.kill('SIGKILL'), 20000);
        const {code, signal} = await exited;
        clearTimeout(timer);
        assert.deepEqual({code, signal}, {code: 0, signal: null}, output.stderr);
        assert.match(output.stdout, /^closed$/m);
      } finally {
        server.kill('SIGKILL');
        fs.rmSync(folder, {recursive: true, force: true});
      }
    });
  });
}
