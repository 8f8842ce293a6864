// Build step of the npm package: the package's folder, from the engines
// (the page's, linked without Node's file system: ENGINES_DIR) and the
// interface the page has, packed by npm.
//
//   node make_package.cjs OUT_DIR SOURCE_DIR ENGINES_DIR VERSION NPM
//
// (A .cjs file: the package.json beside it, the package's own, makes every
// .js file of this folder an ES module.)
//
// OUT_DIR/package/      what the package holds: package.json (from
//                       web/package/package.json, with the npm version of
//                       VERSION); index.js (web/package/index.js, then
//                       web/interface.js), for browsers, Deno and
//                       bundlers; node.cjs (web/package/node.cjs, then
//                       web/interface.js), node.mjs and node-worker.js,
//                       Node's entries and their worker thread; the
//                       declarations, index.d.ts for index.js and
//                       node.d.mts and node.d.cts for Node's (index.d.ts,
//                       then web/package/node-pool.d.ts); both engines,
//                       vardhash-engine-FORM.js, each an ES module with
//                       its WebAssembly (ENGINES_DIR's .wasm) embedded;
//                       README.md (from the project's README: its section
//                       for JavaScript) and LICENSE
// OUT_DIR/vardhash-VERSION.tgz
//                       the folder as `npm pack` packs it
//
// Every file is written with mode 0644 whatever the umask, and npm pack
// stamps every entry with one fixed time (1985-10-26 08:15:00 UTC), owner
// 0 and group 0, in an order of its own that no file system changes: the
// same sources give the same tarball.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');

const [outDir, sourceDir, enginesDir, version, npm] = process.argv.slice(2);
const packageDir = path.join(outDir, 'package');
const read = (file) => fs.readFileSync(file, 'utf8');

function fail(message) {
  throw new Error(`make_package.cjs: ${message}`);
}

// The npm version of the program's A.B.C.D: A.B.(1000 C + D). Semantic
// versions have three numbers; npm drops build metadata when it publishes
// (1.1.0+1 would be published as 1.1.0, and 1.1.0.2 could not follow it)
// and takes A.B.C-D for a pre-release of A.B.C, which sorts before it and
// which ranges such as ^1.1.0 leave out. Folding the last two numbers into
// the third keeps every version distinct and in the program's order.
function npmVersion(programVersion) {
  const parts = /^([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)$/.exec(programVersion);
  if (!parts) fail(`the version ${programVersion} is not A.B.C.D`);
  const [major, minor, build, revision] = parts.slice(1).map(Number);
  if (revision >= 1000) fail(`the version ${programVersion}: its fourth number must be below 1000`);
  return `${major}.${minor}.${1000 * build + revision}`;
}

function write(name, contents) {
  const file = path.join(packageDir, name);
  fs.writeFileSync(file, contents);
  fs.chmodSync(file, 0o644);
}

// package.json: the template's fields, the version after the name.
function manifest() {
  const {name, ...fields} = JSON.parse(read(path.join(sourceDir, 'web', 'package', 'package.json')));
  return JSON.stringify({name, version: npmVersion(version), ...fields}, null, 2) + '\n';
}

// The script without emscripten's closing lines that export the factory to
// CommonJS or AMD loaders: in an ES module they would be read as globals
// (bundlers warn of them), and the module exports it itself.
function withoutModuleExport(script, name) {
  const tail = `if (typeof exports === 'object' && typeof module === 'object')\n` +
               `  module.exports = ${name};\n` +
               `else if (typeof define === 'function' && define['amd'])\n` +
               `  define([], function() { return ${name}; });\n` +
               `else if (typeof exports === 'object')\n` +
               `  exports["${name}"] = ${name};\n`;
  if (!script.endsWith(tail)) fail(`the engine script ${name} does not end as emscripten's do`);
  return script.slice(0, -tail.length);
}

// An engine's module as emscripten makes it (a script that defines the
// factory), made an ES module: its factory the default export, and its
// WebAssembly embedded as base64, decoded when wasm() is called. Embedded,
// the WebAssembly needs no file beside the module that a bundler would
// have to copy, a server to serve or Deno to be allowed to read; base64
// costs a third more bytes, of which gzip takes back most (docs/performance.md).
function engineModule(form) {
  const name = form === 'simd' ? 'VardhashEngineSimd' : 'VardhashEnginePortable';
  const script = withoutModuleExport(read(path.join(enginesDir, `vardhash-engine-${form}.js`)), name);
  if (!new RegExp(`^\\s*var ${name} = `).test(script)) fail(`vardhash-engine-${form}.js does not define ${name}`);
  if (/\brequire\s*\(/.test(script)) fail(`vardhash-engine-${form}.js calls require: it must be built for browsers only`);
  const wasm = fs.readFileSync(path.join(enginesDir, `vardhash-engine-${form}.wasm`)).toString('base64');
  return `// The ${form} engine of Vardhash (emscripten's module factory), as an ES module, with its\n` +
         '// WebAssembly.\n' + script +
         `\nexport default ${name};\n\n` +
         `const base64 = '${wasm}';\n\n` +
         '// The WebAssembly, as a fresh array at each call.\n' +
         'export function wasm() {\n' +
         '  const text = atob(base64);\n' +
         '  const bytes = new Uint8Array(text.length);\n' +
         '  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n' +
         '  return bytes;\n' +
         '}\n';
}

// The README's section for JavaScript users, as the package's README.
function readme() {
  const text = read(path.join(sourceDir, 'README.md'));
  const section = /^## Using it from JavaScript\n([^]*?)(?=^## )/m.exec(text);
  if (!section) fail('README.md has no section "Using it from JavaScript"');
  const intro = `# vardhash

Vardhash computes a slow, memory-hard password hash and is the reference
implementation of that hash: an iterated scrypt (RFC 7914 with N = 512,
r = 256, p = 1 and a 32-byte output), each run salted with the previous
run's output, all outputs XOR-ed. It is a console program, a web page that
does the same job, and libraries; this package is its library for
JavaScript, with the engine of the program and the page compiled to
WebAssembly.
`;
  return intro + section[1] + '## License\n\nBSD 2-Clause: see LICENSE.\n';
}

fs.rmSync(packageDir, {recursive: true, force: true});
fs.mkdirSync(packageDir, {recursive: true});
fs.chmodSync(packageDir, 0o755);

const source = (name) => read(path.join(sourceDir, 'web', name));
const withInterface = (name) => [source(name), source('interface.js')].join('\n');
write('package.json', manifest());
write('index.js', withInterface('package/index.js'));
write('node.cjs', withInterface('package/node.cjs'));
write('node.mjs', source('package/node.mjs'));
write('node-worker.js', source('package/node-worker.js'));
write('index.d.ts', source('package/index.d.ts'));
const nodeDeclarations = [source('package/index.d.ts'), source('package/node-pool.d.ts')].join('\n');
write('node.d.mts', nodeDeclarations);
write('node.d.cts', nodeDeclarations);
for (const form of ['simd', 'portable']) write(`vardhash-engine-${form}.js`, engineModule(form));
write('README.md', readme());
write('LICENSE', read(path.join(sourceDir, 'LICENSE')));

// npm pack, run in the package's folder so that no .npmrc of a folder
// above it applies, with every setting it reads given here: no user's or
// global npmrc (--userconfig, --globalconfig), no npm_config_* variable of
// the environment (npm reads them in any case), no network, and no log or
// cache outside OUT_DIR. So nothing of the machine or the caller, such as
// a dry run or another destination, changes what is packed.
const cache = path.join(outDir, 'npm-cache');
// npm refuses one file as both configurations: the global one is an
// empty file of OUT_DIR's.
const noGlobalConfig = path.join(outDir, 'empty-global-npmrc');
fs.writeFileSync(noGlobalConfig, '');
const environment = Object.fromEntries(
    Object.entries(process.env).filter(([name]) => !/^npm_config_/i.test(name)));
const packed = JSON.parse(execFileSync(npm, [
  'pack', '--json', '--pack-destination', outDir, '--offline', '--ignore-scripts', '--logs-max=0',
  '--cache', cache, '--userconfig', '/dev/null', '--globalconfig', noGlobalConfig,
  '--update-notifier=false',
], {cwd: packageDir, env: environment, stdio: ['ignore', 'pipe', 'inherit']}).toString());
fs.rmSync(cache, {recursive: true, force: true});
fs.rmSync(noGlobalConfig);
const tarball = path.join(outDir, `vardhash-${version}.tgz`);
fs.renameSync(path.join(outDir, packed[0].filename), tarball);
fs.chmodSync(tarball, 0o644);
