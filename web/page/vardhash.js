// Vardhash for JavaScript, as the page's classic script and a CommonJS
// module for Node: the interface (interface.js, which the build puts after
// this file) with the engines it finds beside it. In Node,
// require('./vardhash.js') reads vardhash-engine-{simd,portable}.{js,wasm}
// from its own folder; in a browser (a classic script after
// vardhash-engines.js; the page runs it in a worker) it is the global
// Vardhash, and takes the engines' factories and WebAssembly from the
// globals of vardhash-engines.js, where a page opened from file:// can
// neither fetch a file nor start a worker from one. See interface.js for
// what it does.
(function (root, isNode) {
  'use strict';

  // The factory and the WebAssembly bytes of one engine form.
  function engineParts(form) {
    if (isNode) {
      const path = require('path');
      const base = path.join(__dirname, 'vardhash-engine-' + form);
      return {factory: require(base + '.js'), wasm: require('fs').readFileSync(base + '.wasm')};
    }
    const factory = form === 'simd' ? root.VardhashEngineSimd : root.VardhashEnginePortable;
    const base64 = root.VardhashWasm && root.VardhashWasm[form];
    if (typeof factory !== 'function' || typeof base64 !== 'string')
      throw new Error('the ' + form + ' engine is not loaded (vardhash-engines.js)');
    const text = atob(base64);
    const wasm = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) wasm[i] = text.charCodeAt(i);
    return {factory, wasm};
  }

  const Vardhash = vardhashInterface(engineParts);
  if (isNode) module.exports = Vardhash;
  else root.Vardhash = Vardhash;
})(typeof self !== 'undefined' ? self : this,
   typeof module === 'object' && typeof module.exports === 'object');
