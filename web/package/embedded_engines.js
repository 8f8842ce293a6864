// The engines of the package's CommonJS module (index.cjs) and of the
// worker threads of its Node entry (node-worker.js): both forms inside the
// file that runs them, so that no file beside it has to be found, whether
// the package is installed, bundled or run by a test environment. The
// build puts after this file the constant vardhashEngines: for each form,
// a function that runs emscripten's script of the engine and returns its
// module factory, and the engine's WebAssembly as base64.
//
// An engine's parts, {factory, wasm}, for vardhashInterface (interface.js).
function vardhashEmbeddedEngine(form) {
  'use strict';
  const engine = vardhashEngines[form];
  const text = atob(engine.wasm);
  const wasm = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) wasm[i] = text.charCodeAt(i);
  return {factory: engine.factory(), wasm};
}
