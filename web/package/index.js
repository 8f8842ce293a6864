// Vardhash for JavaScript: the npm package's ES module, for Node (20 or
// later) and for browsers, in the main thread or in a worker, without a
// bundler. The interface (interface.js, which the build puts after this
// file) over the two engines beside this file: the factory of each engine
// form's module (vardhash-engine-FORM.js, an ES module the build makes from
// the page's own) and its WebAssembly (vardhash-engine-FORM.wasm), read
// from the file system in Node and fetched from beside this module in a
// browser. An engine form is loaded only when it is first asked for (see
// loadEngine). See interface.js and index.d.ts for what it does.

// Node, whichever way it is asked: its own file reading, as fetch reads no
// file URL there.
const inNode = typeof process === 'object' && typeof process.versions === 'object' &&
               typeof process.versions.node === 'string';

async function wasmBytes(url) {
  if (inNode) {
    const {readFile} = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The factory and the WebAssembly bytes of one engine form. The names are
// written out, so that a tool that follows a package's files finds them.
const engineFiles = {
  simd: {
    factory: () => import('./vardhash-engine-simd.js'),
    wasm: () => new URL('./vardhash-engine-simd.wasm', import.meta.url),
  },
  portable: {
    factory: () => import('./vardhash-engine-portable.js'),
    wasm: () => new URL('./vardhash-engine-portable.wasm', import.meta.url),
  },
};

async function engineParts(form) {
  const files = engineFiles[form];
  const [factory, wasm] = await Promise.all([files.factory(), wasmBytes(files.wasm())]);
  return {factory: factory.default, wasm};
}

export const {derive, check, loadEngine, engineTimes, simdSupported} = vardhashInterface(engineParts);
