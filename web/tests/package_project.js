// The npm package as its users get it: the tarball's form, and an empty
// project that installs it offline, as `npm install ./vardhash-VERSION.tgz`
// with no registry to ask. Node's standard library only: the release stage
// runs it where the tests' own packages are not installed.
//
//   node package_project.js check TARBALL VERSION
//       the tarball's entries and manifest (VERSION: the program's A.B.C.D)
//   node package_project.js install TARBALL VERSION PROJECT
//       the same, then PROJECT made afresh from web/tests/package/ with the
//       package installed in it
//   node package_project.js derive TARBALL VERSION KEY
//       the same in a temporary project, which then derives the key of an
//       empty password, no salt and one run with the package, in Node,
//       through each engine form, and compares it with KEY
'use strict';
const assert = require('assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const Template = path.join(__dirname, 'package');

// What the tarball holds, in npm's order, each a plain file under package/.
const Files = [
  'LICENSE', 'index.cjs', 'node.cjs', 'index.d.cts', 'index.js', 'vardhash-engine-portable.js',
  'vardhash-engine-simd.js', 'package.json', 'README.md', 'node.mjs', 'index.d.ts',
];
// The entries of the exports map: Node's own, whose derivations run on
// worker threads, for import and require; for Deno, browsers, workers and
// anything else, the ES module whose engine forms are modules of their
// own, or for require its CommonJS twin with both forms inside. One
// declaration file says what each exports, for import and for require.
const Types = {import: './index.d.ts', require: './index.d.cts'};
const Everywhere = {types: Types.import, default: './index.js'};
const Required = {types: Types.require, default: './index.cjs'};
const Exports = {
  '.': {
    deno: Everywhere,
    browser: {import: Everywhere, require: Required},
    worker: {import: Everywhere, require: Required},
    node: {
      import: {types: Types.import, default: './node.mjs'},
      require: {types: Types.require, default: './node.cjs'},
    },
    require: Required,
    default: Everywhere,
  },
  './package.json': './package.json',
};
// The one time npm pack stamps every entry with.
const PackTime = Date.parse('1985-10-26T08:15:00Z') / 1000;

// The entries of a gzip'd tar archive, read from their 512-byte headers:
// {name, type, mode, uid, gid, uname, gname, mtime, data}.
function tarEntries(tarball) {
  const tar = zlib.gunzipSync(fs.readFileSync(tarball));
  const text = (at, length) => tar.toString('latin1', at, at + length).replace(/\0.*$/s, '');
  const octal = (at, length) => (text(at, length).trim() === '' ? 0 : parseInt(text(at, length), 8));
  const entries = [];
  for (let at = 0; at + 512 <= tar.length && tar[at] !== 0;) {
    const size = octal(at + 124, 12);
    const prefix = text(at + 345, 155);
    const name = text(at, 100);
    entries.push({
      name: prefix ? `${prefix}/${name}` : name,
      type: text(at + 156, 1) || '0',
      mode: octal(at + 100, 8),
      uid: octal(at + 108, 8),
      gid: octal(at + 116, 8),
      mtime: octal(at + 136, 12),
      uname: text(at + 265, 32),
      gname: text(at + 297, 32),
      data: tar.subarray(at + 512, at + 512 + size),
    });
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return entries;
}

// Checks the tarball's form and its manifest; returns the manifest.
function checkTarball(tarball, version) {
  const entries = tarEntries(tarball);
  assert.deepEqual(entries.map((e) => e.name), Files.map((f) => `package/${f}`), 'the tarball\'s entries');
  for (const e of entries) {
    assert.deepEqual({type: e.type, mode: e.mode.toString(8), uid: e.uid, gid: e.gid, uname: e.uname,
                      gname: e.gname, mtime: e.mtime},
                     {type: '0', mode: '644', uid: 0, gid: 0, uname: '', gname: '', mtime: PackTime},
                     `${e.name}: a plain file, mode 644, no owner, npm pack's time`);
  }
  const manifest = JSON.parse(entries.find((e) => e.name === 'package/package.json').data);
  const [major, minor, build, revision] = version.split('.').map(Number);
  assert.equal(manifest.name, 'vardhash');
  assert.equal(manifest.version, `${major}.${minor}.${1000 * build + revision}`);
  assert.equal(manifest.license, 'BSD-2-Clause');
  assert.equal(manifest.type, 'module');
  assert.deepEqual(manifest.exports, Exports);
  // Their order too: a runtime takes the first condition it knows, so Deno
  // (which knows "node" as well) must find "deno" first.
  assert.deepEqual(Object.keys(manifest.exports['.']), Object.keys(Exports['.']));
  // Without the exports map: Node's entry for require, and the ES module
  // for a bundler that reads the "browser" field (Parcel's default).
  assert.deepEqual([manifest.main, manifest.types, manifest.browser], ['./node.cjs', './index.d.cts', './index.js']);
  for (const field of ['dependencies', 'optionalDependencies', 'peerDependencies', 'bundleDependencies',
                       'bundledDependencies', 'scripts', 'gypfile', 'bin'])
    assert.equal(manifest[field], undefined, `the manifest has no ${field}`);
  assert.equal(manifest.engines.node, '>=20');
  // Neither a binding.gyp, for which npm would run node-gyp at install.
  assert.ok(!entries.some((e) => /binding\.gyp$/.test(e.name)));
  return manifest;
}

// PROJECT afresh: the template's files (web/tests/package/, or another
// folder) and the package, installed with no registry, no cache of the
// user's and no network.
function installProject(tarball, project, template = Template) {
  fs.rmSync(project, {recursive: true, force: true});
  fs.cpSync(template, project, {recursive: true});
  const cache = path.join(project, '.npm-cache');
  execFileSync('npm', ['install', '--offline', '--registry=http://127.0.0.1:9/', '--no-audit', '--no-fund', '--cache', cache,
                       '--update-notifier=false', path.resolve(tarball)],
               {cwd: project, stdio: ['ignore', 'inherit', 'inherit']});
  fs.rmSync(cache, {recursive: true, force: true});
  return project;
}

// The key of an empty password, no salt and one run, through each engine.
const DeriveScript = `
import {derive} from 'vardhash';
for (const engine of ['simd', 'portable']) {
  const {key, iterations} = await derive({iterations: 1, engine});
  console.log(engine, Buffer.from(key).toString('hex'), iterations);
}
`;

function deriveInProject(tarball, version, key) {
  const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-package-'));
  try {
    checkTarball(tarball, version);
    installProject(tarball, project);
    fs.writeFileSync(path.join(project, 'derive.mjs'), DeriveScript);
    const printed = execFileSync(process.execPath, ['derive.mjs'], {cwd: project}).toString();
    assert.equal(printed, `simd ${key} 1\nportable ${key} 1\n`, 'the package\'s key of 1i');
    console.log(`vardhash-${version}.tgz, installed offline, derives the key of 1i: ${key}`);
  } finally {
    fs.rmSync(project, {recursive: true, force: true});
  }
}

if (require.main === module) {
  const [command, tarball, version, extra] = process.argv.slice(2);
  if (!['check', 'install', 'derive'].includes(command) || !version) {
    console.error('usage: node package_project.js check|install|derive TARBALL VERSION [PROJECT|KEY]');
    process.exit(2);
  }
  if (command === 'derive') {
    deriveInProject(tarball, version, extra);
  } else {
    checkTarball(tarball, version);
    if (command === 'install') installProject(tarball, extra);
  }
}

module.exports = {Files, checkTarball, installProject, tarEntries};
