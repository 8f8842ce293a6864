// Vardhash for JavaScript: the program's derivation and report from the
// WebAssembly engine, in Node (require('./vardhash.js')) and in a browser
// (a classic script, after vardhash-engines.js; the page runs it in a
// worker). Nothing here speaks to the network.
//
//   derive({password, salt, iterations, seconds, onProgress, engine})
//     password    Uint8Array, or a string (encoded as UTF-8); default empty
//     salt        optional Uint8Array of 32 bytes
//     iterations  the run count, or
//     seconds     the duration; neither means 5 seconds, as in the program
//     onProgress  optional, called after every run with {runs, elapsedMs}
//     engine      optional: "simd", "portable" or "auto" (the default:
//                 SIMD where this WebAssembly engine validates it)
//   resolves to {key, iterations, elapsedMs, report, reportBytes, engine}:
//   report is the program's report (CR LF line ends) decoded as UTF-8,
//   reportBytes its exact bytes. Invalid input rejects with a message that
//   says what is wrong.
(function (root, factory) {
  'use strict';
  if (typeof module === 'object' && module.exports) module.exports = factory(root, true);
  else root.Vardhash = factory(root, false);
})(typeof self !== 'undefined' ? self : this, function (root, isNode) {
  'use strict';

  const SaltBytes = 32;
  const MaxCount = 0xffffffff;
  // The program keeps the password in a 512-byte text ended by a zero byte.
  const MaxPasswordBytes = 511;

  // The smallest module that uses a SIMD instruction (i8x16.popcnt):
  // it validates exactly where the engine runs WebAssembly SIMD.
  const SimdProbe = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0,
    253, 15, 253, 98, 11]);

  function simdSupported() {
    try {
      return typeof WebAssembly === 'object' && WebAssembly.validate(SimdProbe);
    } catch (e) {
      return false;
    }
  }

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

  function chooseForm(requested) {
    const form = requested === undefined || requested === null ? 'auto' : requested;
    if (form === 'auto') return simdSupported() ? 'simd' : 'portable';
    if (form === 'portable') return form;
    if (form === 'simd') {
      if (!simdSupported()) throw new Error('this WebAssembly engine does not validate SIMD modules');
      return form;
    }
    throw new Error('engine must be "simd", "portable" or "auto", not ' + JSON.stringify(form));
  }

  // The bytes the module wrote last: the report, or the self-test's message.
  function outputOf(module) {
    const start = module._vardhash_output();
    const length = module._vardhash_output_length();
    return module.HEAPU8.slice(start, start + length);
  }

  const decoder = new TextDecoder('utf-8');

  // A failure inside the module: the program's own stop (the self-test's
  // message, in what it wrote) or the engine's fatal error (on stderr).
  function moduleError(module, caught, stderr) {
    if (caught && caught.vardhashExitCode !== undefined)
      return new Error(decoder.decode(outputOf(module)).trim());
    if (stderr.length > 0) return new Error(stderr.join('\n'));
    return caught instanceof Error ? caught : new Error(String(caught));
  }

  const engines = {};

  // Loads an engine form once and runs the program's start-up self-test.
  function loadEngine(requested) {
    const form = chooseForm(requested);
    if (!engines[form]) {
      engines[form] = (async () => {
        const parts = engineParts(form);
        const stderr = [];
        const module = await parts.factory({
          wasmBinary: parts.wasm,
          print: () => {},
          printErr: (line) => stderr.push(line),
          quit: (status, toThrow) => { throw toThrow; },
        });
        try {
          module._vardhash_start();
        } catch (caught) {
          throw moduleError(module, caught, stderr);
        }
        return {form, module, stderr};
      })();
      engines[form].catch(() => { delete engines[form]; });
    }
    return engines[form];
  }

  function checkCount(name, value) {
    if (!Number.isInteger(value) || value < 1 || value > MaxCount)
      throw new RangeError(name + ' must be a whole number from 1 to ' + MaxCount + ', not ' +
                           String(value));
    return value;
  }

  // The request as the module takes it, or an error that says what is wrong.
  function checkRequest(options) {
    if (options === null || typeof options !== 'object')
      throw new TypeError('derive takes one object: {password, salt, iterations, seconds}');
    let password = options.password === undefined ? '' : options.password;
    if (typeof password === 'string') password = new TextEncoder().encode(password);
    else if (!(password instanceof Uint8Array))
      throw new TypeError('password must be a string or a Uint8Array');
    if (password.length > MaxPasswordBytes)
      throw new RangeError('password is ' + password.length + ' bytes long; at most ' +
                           MaxPasswordBytes + ' bytes are taken');
    if (password.indexOf(0) >= 0)
      throw new RangeError('password holds a zero byte, which the program cannot take');

    let salt = options.salt === undefined || options.salt === null ? null : options.salt;
    if (salt !== null && !(salt instanceof Uint8Array))
      throw new TypeError('salt must be a Uint8Array of 32 bytes');
    if (salt !== null && salt.length !== SaltBytes)
      throw new RangeError('salt must be 32 bytes, not ' + salt.length);

    const given = (value) => value !== undefined && value !== null;
    if (given(options.iterations) && given(options.seconds))
      throw new RangeError('give iterations or seconds, not both');
    const iterations = given(options.iterations) ? checkCount('iterations', options.iterations) : 0;
    const seconds = given(options.seconds) ? checkCount('seconds', options.seconds) : 0;
    if (options.onProgress !== undefined && typeof options.onProgress !== 'function')
      throw new TypeError('onProgress must be a function');
    return {password, salt, iterations, seconds};
  }

  // The result fields, read from the report the module wrote.
  function resultOf(reportBytes, form) {
    const report = decoder.decode(reportBytes);
    const key = /\r\nOutput Key: ([0-9a-f]{64})\r\n/.exec(report);
    const runs = /\r\nIterations: ([0-9,]+)\r\n   Elapsed: /.exec(report);
    const elapsed = /\r\n   Elapsed: ([0-9,]+)\.([0-9]{3}) seconds\r\n$/.exec(report);
    if (!key || !runs || !elapsed) throw new Error('the engine wrote no complete report');
    const keyBytes = new Uint8Array(32);
    for (let i = 0; i < 32; ++i) keyBytes[i] = parseInt(key[1].substr(2 * i, 2), 16);
    return {
      key: keyBytes,
      iterations: Number(runs[1].replace(/,/g, '')),
      elapsedMs: Number(elapsed[1].replace(/,/g, '')) * 1000 + Number(elapsed[2]),
      report,
      reportBytes,
      engine: form,
    };
  }

  // Copies bytes into the module's memory; the caller wipes and frees them.
  function place(module, bytes) {
    const at = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, at);
    return at;
  }

  function wipeAndFree(module, at, length) {
    module.HEAPU8.fill(0, at, at + length);
    module._free(at);
  }

  async function derive(options) {
    const request = checkRequest(options);
    const {form, module, stderr} = await loadEngine(options.engine);
    const onProgress = options.onProgress;
    let progressError = null;
    module.onVardhashProgress = (runs, elapsedMs) => {
      if (!onProgress || progressError) return;
      try {
        onProgress({runs, elapsedMs});
      } catch (e) {
        progressError = e;
      }
    };
    const password = place(module, request.password);
    const salt = request.salt ? place(module, request.salt) : 0;
    stderr.length = 0;
    let accepted;
    try {
      accepted = module._vardhash_derive(password, request.password.length, salt,
                                         request.iterations, request.seconds);
    } catch (caught) {
      throw moduleError(module, caught, stderr);
    } finally {
      module.onVardhashProgress = null;
      wipeAndFree(module, password, request.password.length);
      if (salt) wipeAndFree(module, salt, SaltBytes);
    }
    if (!accepted) throw new RangeError('the password does not fit the program\'s settings');
    if (progressError) throw progressError;
    return resultOf(outputOf(module), form);
  }

  return {derive, loadEngine: (engine) => loadEngine(engine).then((e) => e.form), simdSupported};
});
