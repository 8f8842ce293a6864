// The npm package beyond Node, from the tarball the build packed
// (VARDHASH_PACKAGE) installed offline into an empty project: Deno with no
// permission flag (its bare import through the project's node_modules, and
// an npm: specifier) and Bun, each from its npm package in the tests' own
// node_modules, give known keys, a password the program could not take
// among them, and start no run once a duration has passed, the progress
// callback's time included; and the tarball as @arethetypeswrong/cli
// (every profile) and publint --strict see it.
//
//   VARDHASH_PACKAGE=TARBALL node --test web/tests/runtimes.test.js
'use strict';
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {installProject} = require('./package_project.js');

const tarball = process.env.VARDHASH_PACKAGE;
const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-runtimes-'));
const modules = path.join(__dirname, 'node_modules');
const Deno = path.join(modules, '@deno', 'linux-x64-glibc', 'deno');
const Bun = path.join(modules, '@oven', 'bun-linux-x64', 'bin', 'bun');

const HunterKey = '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2';
// "2024i", which the program reads as a run count, one run, by Node's scrypt.
const Key2024i = '25d6b85f5bccb0434b357e1d3a514b6a207a6617e37c8a5936db7631a938fd89';

// A script for any runtime: the keys, whether each came with a report,
// check's sentence, a duration whose progress callback holds the thread
// past it after the first run (no second run may start), a result as the
// runtime prints it and as JSON (neither may show the password or the
// key), and the pool's functions, which every entry has.
const script = (specifier) => `
import * as vardhash from '${specifier}';
const hex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
const known = await vardhash.derive({password: 'hunter2', iterations: 2});
const any = await vardhash.derive({password: new TextEncoder().encode('2024i'), iterations: 1});
const progress = [];
const timed = await vardhash.derive({password: '2024i', seconds: 1, onProgress: ({runs}) => {
  progress.push(runs);
  const until = performance.now() + 1500;
  if (runs === 1) while (performance.now() < until);
}});
await vardhash.closePool();
// The runtime's own printing of a result, and JSON, show no secret.
const inspect = globalThis.Deno ? Deno.inspect : Bun.inspect;
const printed = [inspect(known), JSON.stringify(known)];
console.log(JSON.stringify({known: hex(known.key), reported: known.report !== null, any: hex(any.key),
                            hidden: printed.every((text) => !/hunter2|91620b1c/.test(text) && /iterations/.test(text)),
                            anyReport: any.report, check: await vardhash.check({password: '2024i'}),
                            deadline: {progress, iterations: timed.iterations, key: hex(timed.key)},
                            pool: ['closePool', 'setPoolSize', 'poolSize', 'setPoolIdleTime', 'poolIdleTime']
                                .every((name) => typeof vardhash[name] === 'function')}));
`;

const Expected = {known: HunterKey, reported: true, any: Key2024i, hidden: true, anyReport: null,
                  check: 'the program reads this password as an iteration count: digits, then i',
                  deadline: {progress: [1], iterations: 1, key: Key2024i}, pool: true};

// Runs a command in the project; its output, checked to have succeeded.
function run(command, args, env = {}) {
  const {NODE_TEST_CONTEXT, ...outside} = process.env;
  const result = spawnSync(command, args, {cwd: project, encoding: 'utf8', timeout: 240000,
                                           env: {...outside, NO_COLOR: '1', ...env}});
  assert.equal(result.status, 0, `${path.basename(command)} ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

before(() => {
  assert.ok(tarball, 'VARDHASH_PACKAGE names the tarball');
  installProject(tarball, project, path.join(__dirname, 'bundle-app'));
  fs.writeFileSync(path.join(project, 'bare.mjs'), script('vardhash'));
  fs.writeFileSync(path.join(project, 'npm-specifier.mjs'), script('npm:vardhash'));
});

after(() => fs.rmSync(project, {recursive: true, force: true}));

describe('Deno, with no permission flag', () => {
  // Deno's own cache in the project, and no check for a newer Deno.
  const env = {DENO_DIR: path.join(project, '.deno'), DENO_NO_UPDATE_CHECK: '1'};
  for (const file of ['bare.mjs', 'npm-specifier.mjs']) {
    it(`derives through ${file === 'bare.mjs' ? 'the bare name' : 'an npm: specifier'}, on the package's ES module`, () => {
      const printed = JSON.parse(run(Deno, ['run', '--no-lock', '--cached-only', file], env));
      assert.deepEqual(printed, Expected);
    });
  }
});

describe('Bun', () => {
  it('derives, on Node\'s entry and its worker threads', () => {
    const printed = JSON.parse(run(Bun, ['bare.mjs'], {BUN_INSTALL_CACHE_DIR: path.join(project, '.bun')}));
    assert.deepEqual(printed, Expected);
  });
});

describe('the tarball\'s form', () => {
  for (const profile of ['strict', 'node16', 'esm-only']) {
    it(`has no problem that @arethetypeswrong/cli finds (profile ${profile})`, () => {
      run(process.execPath, [path.join(modules, '@arethetypeswrong', 'cli', 'dist', 'index.js'),
                             '--profile', profile, '--format', 'ascii', tarball]);
    });
  }

  it('has no problem that publint --strict finds', () => {
    const printed = run(process.execPath, [path.join(modules, 'publint', 'src', 'cli.js'), tarball, '--strict']);
    // Its one suggestion, to declare the "browser" field's module in the
    // exports map instead, is what the map does: the field stays for the
    // bundlers that read no exports map (Parcel's default resolver).
    assert.doesNotMatch(printed, /Errors:|Warnings:/);
    const suggestions = printed.split('\n').filter((line) => /^[0-9]+\. /.test(line));
    assert.deepEqual(suggestions, suggestions.length === 0 ? [] : [
      '1. pkg.browser with a string value can be refactored to use pkg.exports and the "browser" condition ' +
      'to declare browser-specific exports. e.g. pkg.exports["."].browser: "./index.js". ' +
      '(This may be a breaking change)']);
  });
});
