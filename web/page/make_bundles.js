// Build step of the page: writes the interface's script, the two scripts
// through which the page gets its engines while opened from file://, where
// a browser neither fetches files nor starts a worker from a file URL, and
// the whole page as one file.
//
//   node make_bundles.js OUT_DIR WEB_DIR
//
// (WEB_DIR: the sources' web/, which holds the page's folder, page/, and
// the interface the page shares with the npm package, interface.js.)
//
// vardhash.js          the page's script of the interface, also a CommonJS
//                      module for Node: page/vardhash.js, then
//                      interface.js (the interface the npm package has too)
// vardhash-engines.js  both engine factories and their WebAssembly (base64)
//                      as one classic script
// vardhash-worker.js   the worker's whole code (engines, vardhash.js and
//                      page/worker.js) as one string, VardhashWorkerSource, from
//                      which the page makes a Blob and starts its worker
// vardhash.html        index.html with its stylesheets and scripts inline
//                      (the worker's code and both engines with them), and
//                      a Content-Security-Policy that allows exactly those
//                      by their SHA-256: the page, saved as one file, works
//                      with nothing beside it
//
// Every output is a function of the inputs alone (no time, path or host),
// so the same sources give the same bytes.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [outDir, webDir] = process.argv.slice(2);
const pageDir = path.join(webDir, 'page');
const read = (file) => fs.readFileSync(file, 'utf8');

// --- The interface, the engines and the worker ------------------------------

const vardhash = [read(path.join(pageDir, 'vardhash.js')),
                  read(path.join(webDir, 'interface.js'))].join('\n');
fs.writeFileSync(path.join(outDir, 'vardhash.js'), vardhash);

const wasm = {};
for (const form of ['simd', 'portable'])
  wasm[form] = fs.readFileSync(path.join(outDir, `vardhash-engine-${form}.wasm`)).toString('base64');

const engines = [
  read(path.join(outDir, 'vardhash-engine-simd.js')),
  read(path.join(outDir, 'vardhash-engine-portable.js')),
  `var VardhashWasm = ${JSON.stringify(wasm)};\n`,
].join('\n');
fs.writeFileSync(path.join(outDir, 'vardhash-engines.js'), engines);

// Every "<" of the string escaped: the same string, which can stand inside
// an HTML script element without ending it.
const worker = [engines, vardhash, read(path.join(pageDir, 'worker.js'))].join('\n');
fs.writeFileSync(path.join(outDir, 'vardhash-worker.js'),
                 `var VardhashWorkerSource = ${JSON.stringify(worker).replace(/</g, '\\u003c')};\n`);

// --- The page in one file ----------------------------------------------------

function fail(message) {
  throw new Error(`make_bundles.js: vardhash.html: ${message}`);
}

// The text of an inline element, checked to come out of the HTML parser
// unchanged: it must not end its element early, and the parser turns CR
// into LF, which would change the text it hashes.
function inlineText(element, file) {
  const text = read(path.join(outDir, file));
  if (new RegExp(`</${element}|<!--`, 'i').test(text)) fail(`${file} cannot stand inline`);
  if (text.includes('\r')) fail(`${file} holds a carriage return`);
  return text;
}

const hashSource = (text) =>
  `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The policy of index.html with 'self' in script-src and style-src replaced
// by the hashes of the inline elements; every other directive as it is.
function singleFilePolicy(policy, hashes) {
  const directives = policy.split(';').map((d) => d.trim()).filter((d) => d !== '');
  return directives.map((directive) => {
    const [name, ...sources] = directive.split(/\s+/);
    const kind = {'script-src': 'script', 'style-src': 'style'}[name];
    if (!kind) return directive;
    return [name, ...hashes[kind], ...sources.filter((s) => s !== "'self'")].join(' ');
  }).join('; ');
}

function singleFilePage() {
  let html = read(path.join(outDir, 'index.html'));
  html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
                      (_, file) => `<style>${inlineText('style', file)}</style>`);
  html = html.replace(/<script src="([^"]+)"><\/script>/g,
                      (_, file) => `<script>${inlineText('script', file)}</script>`);
  if (/<script[^>]*\ssrc=|<link[^>]*\shref=/i.test(html)) fail('a file it loads was left out');

  const hashes = {script: [], style: []};
  for (const [, kind, text] of html.matchAll(/<(script|style)>([^]*?)<\/\1>/g))
    hashes[kind].push(hashSource(text));

  const policy = /(<meta http-equiv="Content-Security-Policy" content=")([^"]*)(")/;
  if (!policy.test(html)) fail('index.html has no Content-Security-Policy');
  return html.replace(policy, (_, open, content, close) =>
    open + singleFilePolicy(content, hashes) + close);
}

fs.writeFileSync(path.join(outDir, 'vardhash.html'), singleFilePage());
