// Build step of the npm package: the package's folder, from the page's own
// engines and the interface the page has, packed by npm.
//
//   node make_package.js OUT_DIR SOURCE_DIR WEB_DIR VERSION NPM
//
// OUT_DIR/package/      what the package holds: package.json (from
//                       web/package/package.json, with the npm version of
//                       VERSION), index.js (web/package/index.js, then
//                       web/interface.js), index.d.ts, both engines
//                       (vardhash-engine-FORM.wasm of WEB_DIR as they are,
//                       and the page's vardhash-engine-FORM.js as an ES
//                       module), README.md (from the project's README: its
//                       section for JavaScript) and LICENSE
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

const [outDir, sourceDir, webDir, version, npm] = process.argv.slice(2);
const packageDir = path.join(outDir, 'package');
const read = (file) => fs.readFileSync(file, 'utf8');

function fail(message) {
  throw new Error(`make_package.js: ${message}`);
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

// An engine's module as the page's build makes it (a script that defines
// the factory, for browsers' classic scripts and Node's CommonJS), made an
// ES module: its factory the default export. In Node the factory takes its
// folder from __dirname, which an ES module lacks; the interface gives it
// its WebAssembly, so the folder is never used.
function engineModule(form) {
  const name = form === 'simd' ? 'VardhashEngineSimd' : 'VardhashEnginePortable';
  const script = read(path.join(webDir, `vardhash-engine-${form}.js`));
  if (!new RegExp(`^\\s*var ${name} = `).test(script)) fail(`vardhash-engine-${form}.js does not define ${name}`);
  return `// The ${form} engine of Vardhash (emscripten's module factory), as an ES module.\n` +
         'const __dirname = undefined;\n' + script + `\nexport default ${name};\n`;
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

write('package.json', manifest());
write('index.js', [read(path.join(sourceDir, 'web', 'package', 'index.js')),
                   read(path.join(sourceDir, 'web', 'interface.js'))].join('\n'));
write('index.d.ts', read(path.join(sourceDir, 'web', 'package', 'index.d.ts')));
for (const form of ['simd', 'portable']) {
  write(`vardhash-engine-${form}.js`, engineModule(form));
  write(`vardhash-engine-${form}.wasm`, fs.readFileSync(path.join(webDir, `vardhash-engine-${form}.wasm`)));
}
write('README.md', readme());
write('LICENSE', read(path.join(sourceDir, 'LICENSE')));

// npm pack, run in the package's folder so that no .npmrc of a folder
// above it applies, without the user's configuration, the network, a log
// or a cache outside OUT_DIR.
const cache = path.join(outDir, 'npm-cache');
const packed = JSON.parse(execFileSync(npm, [
  'pack', '--json', '--pack-destination', outDir, '--offline', '--ignore-scripts', '--logs-max=0',
  '--cache', cache, '--userconfig', '/dev/null', '--update-notifier=false',
], {cwd: packageDir, stdio: ['ignore', 'pipe', 'inherit']}).toString());
fs.rmSync(cache, {recursive: true, force: true});
const tarball = path.join(outDir, `vardhash-${version}.tgz`);
fs.renameSync(path.join(outDir, packed[0].filename), tarball);
fs.chmodSync(tarball, 0o644);
