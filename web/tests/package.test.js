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
      // The page's WebAssembly, embedded; no code for Node's file system.
      const engine = file[`vardhash-engine-${form}.js`].toString();
      const wasm = read(path.join(webDir, `vardhash-engine-${form}.wasm`)).toString('base64');
      assert.ok(engine.includes(`const base64 = '${wasm}';`), `the ${form} engine's WebAssembly`);
      assert.doesNotMatch(engine, /\brequire\s*\(/);
    }
    const interfaceText = read(path.join(source, 'web', 'interface.js'));
    for (const entry of ['index.js', 'index.cjs', 'node.cjs']) assert.ok(file[entry].includes(interfaceText), entry);
    // Node's worker threads' code, as text inside node.cjs, has the
    // interface and both engines' WebAssembly too.
    const workerText = JSON.parse(/^const vardhashWorkerSource = (".*");$/m.exec(file['node.cjs'])[1]);
    assert.ok(workerText.includes(interfaceText.toString()), 'the worker threads\' interface');
    for (const form of ['simd', 'portable']) {
      const wasm = read(path.join(webDir, `vardhash-engine-${form}.wasm`)).toString('base64');
      for (const [name, text] of [['index.cjs', file['index.cjs'].toString()], ['the worker threads', workerText]])
        assert.ok(text.includes(`wasm: '${wasm}'`), `the ${form} engine's WebAssembly in ${name}`);
    }
    assert.deepEqual(file['LICENSE'], read(path.join(source, 'LICENSE')));
    // One declaration file, for import and for require.
    const declarations = read(path.join(source, 'web', 'package', 'index.d.ts'));
    for (const entry of ['index.d.ts', 'index.d.cts']) assert.deepEqual(file[entry], declarations, entry);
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
    const run = inProject(process.execPath, ['--test', '--test-timeout=600000', 'node.test.mjs'],
                          {VARDHASH_WEB_TESTS: __dirname});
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

  it('runs the README\'s CommonJS example as pasted into a .cjs file', () => {
    const readme = fs.readFileSync(path.join(source, 'README.md'), 'utf8');
    const section = /^## Using it from JavaScript\n([^]*?)^## /m.exec(readme)[1];
    const [, example] = /```js\n(const \{derive\} = require\('vardhash'\);\n[^]*?)```/.exec(section);
    const [, printed] = /```\n([0-9a-f]{64}) 3\n```/.exec(section);
    fs.writeFileSync(path.join(project, 'readme-example.cjs'), example);
    assert.equal(execFileSync(process.execPath, ['readme-example.cjs'], {cwd: project}).toString(), printed + '\n');
  });
});

describe('in TypeScript', () => {
  const tsc = path.join(__dirname, 'node_modules', 'typescript', 'bin', 'tsc');
  for (const [name, config] of [['a consumer with the DOM\'s types (nodenext)', 'tsconfig.json'],
                                ['a consumer with the DOM\'s types (node16)', 'tsconfig.node16.json'],
                                ['a consumer through a bundler', 'tsconfig.bundler.json'],
                                ['a consumer with module preserve through a bundler', 'tsconfig.preserve.json'],
                                ['a consumer of the pool with the old node resolution (node10)', 'tsconfig.node10.json'],
                                ['a CommonJS consumer (node16)', 'tsconfig.commonjs.json'],
                                ['a consumer with no platform\'s types', 'tsconfig.without-dom.json']]) {
    it(`checks ${name} with --strict`, () => {
      const run = inProject(process.execPath, [tsc, '--noEmit', '--strict', '--project', config]);
      assert.equal(run.status, 0, `tsc --project ${config} failed`);
    });
  }

  // What the declarations say derive resolves to, property by property,
  // against what it resolves to when run: a request with the program's
  // report and one without.
  it('declares derive\'s result as it is', () => {
    const ts = require(path.join(__dirname, 'node_modules', 'typescript'));
    const declared = {};
    for (const file of ['index.d.ts', 'index.d.cts']) {
      const program = ts.createProgram([path.join(installed, file)], {strict: true, noEmit: true});
      const checker = program.getTypeChecker();
      const sourceFile = program.getSourceFile(path.join(installed, file));
      const symbol = checker.getSymbolAtLocation(sourceFile);
      const result = checker.getExportsOfModule(symbol).find((s) => s.name === 'DeriveResult');
      const type = checker.getDeclaredTypeOfSymbol(result);
      declared[file] = Object.fromEntries(checker.getPropertiesOfType(type).map((p) =>
        [p.name, checker.typeToString(checker.getTypeOfSymbolAtLocation(p, sourceFile))]));
    }
    assert.deepEqual(declared['index.d.cts'], declared['index.d.ts']);
    const script = `
      import {derive} from 'vardhash';
      const describe = (value) => value === null ? 'null' : value instanceof Uint8Array ? 'Uint8Array'
                                                  : typeof value === 'string' && /^(simd|portable)$/.test(value) ? 'EngineForm'
                                                  : typeof value;
      for (const password of ['hunter2', '2024i']) {
        const result = await derive({password, iterations: 1});
        console.log(JSON.stringify(Object.fromEntries(Object.entries(result).map(([k, v]) => [k, describe(v)]))));
      }`;
    fs.writeFileSync(path.join(project, 'result-shape.mjs'), script);
    const shapes = execFileSync(process.execPath, ['result-shape.mjs'], {cwd: project}).toString()
        .trim().split('\n').map((line) => JSON.parse(line));
    // Each property's run-time kind must be one the declared type allows.
    // (A typed array's buffer type, as in Uint8Array<ArrayBuffer>, is not
    // told at run time.)
    const allows = (typeText, kind) => typeText.replace(/<[^>]*>/g, '').split(' | ').some((t) =>
      t === kind || (kind === 'EngineForm' && /"(simd|portable)"|EngineForm/.test(t)));
    for (const shape of shapes) {
      assert.deepEqual(Object.keys(shape).sort(), Object.keys(declared['index.d.ts']).sort());
      for (const [name, kind] of Object.entries(shape))
        assert.ok(allows(declared['index.d.ts'][name], kind), `${name}: ${kind}, declared ${declared['index.d.ts'][name]}`);
    }
    // And each kind a declared type names is met.
    assert.deepEqual(shapes.map((s) => s.report), ['string', 'null']);
  });
});
