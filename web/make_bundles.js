// Build step of the page: writes the two scripts through which the page
// gets its engines while opened from file://, where a browser neither
// fetches files nor starts a worker from a file URL.
//
//   node make_bundles.js OUT_DIR SOURCE_DIR
//
// vardhash-engines.js  both engine factories and their WebAssembly (base64)
//                      as one classic script
// vardhash-worker.js   the worker's whole code (engines, vardhash.js and
//                      worker.js) as one string, VardhashWorkerSource, from
//                      which the page makes a Blob and starts its worker
'use strict';
const fs = require('fs');
const path = require('path');

const [outDir, sourceDir] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

const wasm = {};
for (const form of ['simd', 'portable'])
  wasm[form] = fs.readFileSync(path.join(outDir, `vardhash-engine-${form}.wasm`)).toString('base64');

const engines = [
  read(path.join(outDir, 'vardhash-engine-simd.js')),
  read(path.join(outDir, 'vardhash-engine-portable.js')),
  `var VardhashWasm = ${JSON.stringify(wasm)};\n`,
].join('\n');
fs.writeFileSync(path.join(outDir, 'vardhash-engines.js'), engines);

const worker = [engines, read(path.join(sourceDir, 'vardhash.js')),
                read(path.join(sourceDir, 'worker.js'))].join('\n');
fs.writeFileSync(path.join(outDir, 'vardhash-worker.js'),
                 `var VardhashWorkerSource = ${JSON.stringify(worker)};\n`);
