// Vardhash for JavaScript: the npm package's ES module for browsers (the
// main thread or a worker), Deno, bundlers and any other JavaScript
// engine: the interface (interface.js, which the build puts after this
// file) over the two engine forms. Each form is a module of its own,
// vardhash-engine-FORM.js, with its WebAssembly embedded, so that no
// bundler, server or permission has to provide a file beside it; a form
// is imported only when it is first asked for (see loadEngine), and its
// WebAssembly compiled and instantiated asynchronously. index.cjs is the
// same for require (a test environment's DOM, a bundle of CommonJS for
// browsers), with both forms inside it. Node's entry (node.cjs) runs the
// same interface in its worker threads. See interface.js and index.d.ts
// for what it does.

// The engine forms' modules. The names are written out, so that a bundler
// finds them and splits each into a chunk of its own.
const engineModules = {
  simd: () => import('./vardhash-engine-simd.js'),
  portable: () => import('./vardhash-engine-portable.js'),
};

async function engineParts(form) {
  const engine = await engineModules[form]();
  return {factory: engine.default, wasm: engine.wasm()};
}

export const {derive, check, loadEngine, engineTimes, simdSupported, closePool, setPoolSize, poolSize,
              setPoolIdleTime, poolIdleTime} = vardhashInterface(engineParts);
