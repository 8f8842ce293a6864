// The npm package as its users get it, from the tarball the build packed
// (VARDHASH_PACKAGE) installed offline into an empty project
// (VARDHASH_PACKAGE_PROJECT, made by package_project.js install): the
// tarball's form and manifest, the package's files against the sources
// they come from, the package in Node (package/node.test.mjs, run in the
// project), its declarations under a strict TypeScript check of two
// consumers, and the README's example.
//
//   VARDHASH_PACKAGE=TARBALL VARDHASH_PACKAGE_PROJECT=DIR VARDHASH_WEB_DIR=DIR \
//     node --test web/tests/package.test.js
'use strict';
const assert = require('node:assert/strict');
const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it} = require('node:test');
const {checkTarball, tarEntries} = require('./package_project.js');

const source = path.join(__dirname, '..', '..');
const tarball = process.env.VARDHASH_PACKAGE;
const project = process.env.VARDHASH_PACKAGE_PROJECT;
const webDir = process.env.VARDHASH_WEB_DIR || path.join(source, 'build', 'wasm', 'web', 'web');
const version = /v([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+), published/.exec(
    fs.readFileSync(path.join(source, 'resources', 'usage.txt'), 'latin1'))[1];
const installed = path.join(project, 'node_modules', 'vardhash');
const read = (file) => fs.readFileSync(file);

describe('the tarball', () => {
  it('is named by the program\'s version, in npm pack\'s form, with its manifest', () => {
    assert.equal(path.basename(tarball), `vardhash-${version}.tgz`);
    checkTarball(tarball, version);
  });

  it('holds the page\'s engines, the interface and the license as they are', () => {
    const file = Object.fromEntries(tarEntries(tarball).map((e) => [e.name.replace(/^package\//, ''), e.data]));
    for (const form of ['simd', 'portable']) {
      assert.deepEqual(file[`vardhash-engine-${form}.wasm`], read(path.join(webDir, `vardhash-engine-${form}.wasm`)));
      assert.ok(file[`vardhash-engine-${form}.js`].includes(read(path.join(webDir, `vardhash-engine-${form}.js`))));
    }
    assert.ok(file['index.js'].includes(read(path.join(source, 'web', 'interface.js'))));
    assert.deepEqual(file['LICENSE'], read(path.join(source, 'LICENSE')));
    assert.deepEqual(file['index.d.ts'], read(path.join(source, 'web', 'package', 'index.d.ts')));
  });

  it('is what the project installed', () => {
    const lock = JSON.parse(fs.readFileSync(path.join(project, 'package-lock.json'), 'utf8'));
    assert.deepEqual(Object.keys(lock.packages).sort(), ['', 'node_modules/vardhash'], 'nothing but the package');
    for (const e of tarEntries(tarball))
      assert.deepEqual(read(path.join(installed, e.name.replace(/^package\//, ''))), e.data, e.name);
  });
});

// A command in the project; its output shown, its exit status returned.
// Without this test runner's own variable, with which a `node --test` in
// the project would run no test and pass.
function inProject(command, args, env = {}) {
  const {NODE_TEST_CONTEXT, ...outside} = process.env;
  const run = spawnSync(command, args, {cwd: project, env: {...outside, ...env}, encoding: 'utf8'});
  process.stdout.write(run.stdout);
  process.stderr.write(run.stderr);
  return run;
}

describe('in Node', () => {
  it('passes its tests, imported by its name', () => {
    const run = inProject(process.execPath, ['--test', 'node.test.mjs'], {VARDHASH_WEB_TESTS: __dirname});
    assert.equal(run.status, 0, 'node --test node.test.mjs failed');
    assert.match(run.stdout, /^# pass [1-9][0-9]*$/m, 'node.test.mjs ran no test');
  });

  it('runs the README\'s example, which prints what the README says', () => {
    const readme = fs.readFileSync(path.join(source, 'README.md'), 'utf8');
    const section = /^## Using it from JavaScript\n([^]*?)^## /m.exec(readme)[1];
    // The first JavaScript block, and the next block without a language.
    const [, example, printed] = /```js\n([^]*?)```\n[^]*?\n```\n([^]*?)```/.exec(section);
    fs.writeFileSync(path.join(project, 'readme-example.mjs'), example);
    assert.equal(execFileSync(process.execPath, ['readme-example.mjs'], {cwd: project}).toString(), printed);
  });
});

describe('in TypeScript', () => {
  const tsc = path.join(__dirname, 'node_modules', 'typescript', 'bin', 'tsc');
  for (const [name, config] of [['a consumer with the DOM\'s types', 'tsconfig.json'],
                                ['a consumer with no platform\'s types', 'tsconfig.without-dom.json']]) {
    it(`checks ${name} with --strict`, () => {
      const run = inProject(process.execPath, [tsc, '--noEmit', '--strict', '--project', config]);
      assert.equal(run.status, 0, `tsc --project ${config} failed`);
    });
  }
});
