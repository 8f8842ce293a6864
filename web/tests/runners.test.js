// The npm package in a project's tests, as test runners run them with no
// configuration: the app in runner-app/, with the tarball the build
// packed (VARDHASH_PACKAGE) installed offline and the runners beside it
// as the project's own (linked from the tests' node_modules). Jest in
// its node and jsdom environments, CommonJS and ES modules (the latter
// with Node's --experimental-vm-modules, as Jest asks), and Vitest in its
// node, jsdom and happy-dom environments derive the keys of passwords of
// every kind a test makes (text, a Buffer, another realm's array, the
// environment's own TextEncoder's; their keys by Node's scrypt, here,
// outside the runners), and each runner ends by
// itself, with no open handle left: Jest in band with
// --detectOpenHandles, neither forced to exit.
//
//   VARDHASH_PACKAGE=TARBALL node --test web/tests/runners.test.js
'use strict';
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {installProject} = require('./package_project.js');

const tarball = process.env.VARDHASH_PACKAGE;
const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-runner-app-'));
const Runners = ['jest', 'jest-environment-jsdom', 'vitest', 'jsdom', 'happy-dom'];

// A runner's command in one of the project's folders: its status and
// output, or null for a runner that did not end within 3 minutes.
function run(folder, args, env = {}) {
  const {NODE_TEST_CONTEXT, ...outside} = process.env;
  const result = spawnSync(process.execPath, args, {
    cwd: path.join(project, folder), encoding: 'utf8', timeout: 180000,
    env: {...outside, NO_COLOR: '1', FORCE_COLOR: '0', CI: '1', ...env}});
  return {status: result.status, output: result.stdout + result.stderr};
}

// The key of one run, no salt, by Node's scrypt (OpenSSL), of each
// password the cases take.
function writeKeys() {
  const keyOf = (password) => crypto.scryptSync(Buffer.from(password), Buffer.alloc(0), 32,
                                                {N: 512, r: 256, p: 1, maxmem: 64 << 20}).toString('hex');
  const keys = Object.fromEntries(['hunter2', 'hunt', 'pâté'].map((password) => [password, keyOf(password)]));
  fs.writeFileSync(path.join(project, 'keys.json'), JSON.stringify(keys));
}

before(() => {
  assert.ok(tarball, 'VARDHASH_PACKAGE names the tarball');
  installProject(tarball, project, path.join(__dirname, 'runner-app'));
  writeKeys();
  for (const name of Runners)
    fs.symlinkSync(path.join(__dirname, 'node_modules', name), path.join(project, 'node_modules', name));
});

after(() => fs.rmSync(project, {recursive: true, force: true}));

describe('Jest', () => {
  it('derives in its node and jsdom environments, CommonJS and ES modules, and ends with no open handle', () => {
    const jest = path.join('..', 'node_modules', 'jest', 'bin', 'jest.js');
    const {status, output} = run('jest', [jest, '--runInBand', '--detectOpenHandles'],
                                 {NODE_OPTIONS: '--experimental-vm-modules'});
    console.log(output);
    assert.equal(status, 0, 'Jest ended with a failure, or did not end');
    for (const file of ['derive.node.test.cjs', 'derive.jsdom.test.cjs', 'derive.node.test.mjs',
                        'derive.jsdom.test.mjs'])
      assert.match(output, new RegExp(`^PASS \\./${file.replace('.', '\\.')}$`, 'm'));
    assert.match(output, /^Tests: +([0-9]+) passed, \1 total$/m);
    assert.doesNotMatch(output, /open handle|did not exit|failed to exit/i);
  });
});

describe('Vitest', () => {
  it('derives in its node, jsdom and happy-dom environments, and ends by itself', () => {
    const vitest = path.join('..', 'node_modules', 'vitest', 'vitest.mjs');
    const {status, output} = run('vitest', [vitest, 'run']);
    console.log(output);
    assert.equal(status, 0, 'Vitest ended with a failure, or did not end');
    for (const environment of ['node', 'jsdom', 'happy-dom'])
      assert.match(output, new RegExp(`✓ derive\\.${environment}\\.test\\.js \\(4 tests\\)`));
    assert.match(output, /Test Files +3 passed \(3\)/);
    assert.doesNotMatch(output, /hanging|close timed out|prevents Vite server from exiting/i);
  });
});
