// Vardhash for JavaScript: the program's derivation and report from the
// WebAssembly engine. This is the interface itself, shared by the two
// forms it is delivered in, each of which adds how it gets its engines and
// how it is loaded: vardhash.js (the page's classic script, which its
// worker runs, and a CommonJS module for Node) and the npm package's ES
// module (package/index.js, which the package's Node entry runs in its
// worker threads; the entry itself, package/node.cjs, takes the checks of
// the options from here). The build puts this file after each of them.
// Nothing here speaks to the network.
//
//   derive({password, salt, iterations, seconds, onProgress, signal, engine})
//     password    Uint8Array, or a string (encoded as UTF-8); default empty
//     salt        optional Uint8Array of 32 bytes
//     iterations  the run count, or
//     seconds     the duration; neither means 5 seconds, as in the program
//     onProgress  optional, called after every run with {runs, elapsedMs}
//     signal      optional AbortSignal: an abort stops the derivation
//                 between two runs (or while it waits for its engine or its
//                 turn), and the promise rejects with the signal's reason,
//                 as fetch does (an AbortError DOMException by default)
//     engine      optional: "simd", "portable" or "auto" (the default: the
//                 faster of the two on this machine, see loadEngine)
//   resolves to {key, iterations, elapsedMs, report, reportBytes, engine}:
//   key (32 bytes), iterations and elapsedMs come from the derivation
//   itself; report is the program's report (CR LF line ends) decoded as
//   UTF-8, reportBytes its exact bytes. derive takes any password and any
//   salt, as the C library does; where the program's own command line
//   could not carry the request (see check), there is no report of the
//   program's for it, and report and reportBytes are null. Options of the
//   wrong type reject with a TypeError, values out of range with a
//   RangeError, each naming the value as it was given.
//
//   check(options)   the same options (onProgress and signal unused):
//                    resolves to null when the program's command line
//                    carries the request (derive then gives its report),
//                    else to why not, as a sentence (the page refuses such
//                    a request with it); for options derive refuses, to
//                    derive's message
//   loadEngine(form) loads an engine form and runs the program's start-up
//                    self-test in it; "auto" loads both forms (SIMD only
//                    where this WebAssembly engine validates it), times
//                    each by turns until one is clearly the faster, keeps
//                    that one and self-tests it. Resolves to the form.
//   engineTimes()    {simd, portable}: the milliseconds of a run's ROMix as
//                    "auto" timed each form, the least of its timings (null
//                    for a form not timed; "auto" times none where only
//                    one form loads)
//   simdSupported()  whether this WebAssembly engine runs the SIMD form
//
// Derivations run one after another here (the package's Node entry runs
// them on worker threads, each thread through this interface); each takes one call into the module
// a run and returns to the event loop between runs (and between the short
// timings of "auto"), so that no call holds the thread for longer than
// about one run: the page's worker answers checks meanwhile and stops at
// once when it is ended, and a page or a Node program that derives on its
// main thread stays responsive.

// The checks of derive's options, which the interface and the package's
// Node entry (before it posts a request to a worker thread) share.
function vardhashChecks() {
  'use strict';

  const SaltBytes = 32;
  const MaxCount = 0xffffffff;
  const Forms = ['simd', 'portable'];

  // A value as the caller wrote it: strings quoted, arrays and objects by
  // their kind, so that a message shows what was given.
  function shown(value) {
    if (typeof value === 'string') return JSON.stringify(value);
    if (typeof value === 'bigint') return String(value) + 'n';
    if (typeof value === 'function') return 'a function';
    if (value === null || typeof value !== 'object') return String(value);
    if (ArrayBuffer.isView(value))
      return 'a ' + value.constructor.name + ' of ' + value.length + ' elements';
    if (Array.isArray(value)) return 'an array of ' + value.length + ' elements';
    const kind = value.constructor && value.constructor.name;
    return kind && kind !== 'Object' ? 'a ' + kind : 'an object';
  }

  function checkCount(name, value) {
    if (typeof value !== 'number')
      throw new TypeError(name + ' must be a number, not ' + shown(value));
    if (!Number.isInteger(value) || value < 1 || value > MaxCount)
      throw new RangeError(name + ' must be a whole number from 1 to ' + MaxCount + ', not ' +
                           shown(value));
    return value;
  }

  function checkForm(requested) {
    const form = requested === undefined || requested === null ? 'auto' : requested;
    if (form !== 'auto' && !Forms.includes(form)) {
      const message = 'engine must be "simd", "portable" or "auto", not ' + shown(requested);
      throw typeof requested === 'string' ? new RangeError(message) : new TypeError(message);
    }
    return form;
  }

  // An AbortSignal, or an object that behaves as one (another realm's).
  const isSignal = (signal) => typeof signal === 'object' && typeof signal.aborted === 'boolean' &&
                               typeof signal.addEventListener === 'function' &&
                               typeof signal.removeEventListener === 'function';

  const given = (value) => value !== undefined && value !== null;

  // The request as the module takes it, or a TypeError or RangeError that
  // says what is wrong with it. Any password and any salt of 32 bytes are
  // taken; what the program's command line can carry is check's question.
  function checkRequest(options) {
    if (options === null || typeof options !== 'object')
      throw new TypeError('derive takes one object, {password, salt, iterations, seconds}, not ' +
                          shown(options));
    const text = options.password === undefined ? '' : options.password;
    if (typeof text !== 'string' && !(text instanceof Uint8Array))
      throw new TypeError('password must be a string or a Uint8Array, not ' + shown(text));

    const salt = given(options.salt) ? options.salt : null;
    if (salt !== null && !(salt instanceof Uint8Array))
      throw new TypeError('salt must be a Uint8Array of 32 bytes, not ' + shown(salt));
    if (salt !== null && salt.length !== SaltBytes)
      throw new RangeError('salt must be 32 bytes, not ' + salt.length);

    if (given(options.iterations) && given(options.seconds))
      throw new TypeError('give iterations or seconds, not both (iterations ' +
                          shown(options.iterations) + ', seconds ' + shown(options.seconds) + ')');
    const iterations = given(options.iterations) ? checkCount('iterations', options.iterations) : 0;
    const seconds = given(options.seconds) ? checkCount('seconds', options.seconds) : 0;
    if (given(options.onProgress) && typeof options.onProgress !== 'function')
      throw new TypeError('onProgress must be a function, not ' + shown(options.onProgress));
    const signal = given(options.signal) ? options.signal : null;
    if (signal !== null && !isSignal(signal))
      throw new TypeError('signal must be an AbortSignal, not ' + shown(signal));
    const engine = checkForm(options.engine);
    // The request's own copy of the password, taken now: the caller may
    // change or zero its array once the call has returned.
    const password = typeof text === 'string' ? new TextEncoder().encode(text) : new Uint8Array(text);
    return {password, salt: salt === null ? null : new Uint8Array(salt), iterations, seconds,
            signal, engine};
  }

  // What an aborted request rejects with: the signal's reason, as fetch
  // does; a signal of an engine too old to give one, an AbortError.
  function abortReason(signal) {
    return signal.reason !== undefined ? signal.reason
                                       : new DOMException('The operation was aborted.', 'AbortError');
  }

  function stopIfAborted(signal) {
    if (signal !== null && signal.aborted) throw abortReason(signal);
  }

  return {checkRequest, checkForm, abortReason, stopIfAborted, SaltBytes, Forms};
}

// The interface over engineParts(form), which gives (or resolves to) the
// factory of an engine form's module and its WebAssembly bytes:
// {factory, wasm}.
function vardhashInterface(engineParts) {
  'use strict';

  const {checkRequest, checkForm, abortReason, stopIfAborted, SaltBytes, Forms} = vardhashChecks();
  const KeyBytes = 32;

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

  // Resolves in a later task of the event loop (not a microtask), where a
  // worker that is being ended stops. setImmediate in Node; elsewhere a
  // message to oneself, which no timer clamping delays.
  // The channel is made at the first use, not when the interface loads.
  let channel = null;
  const waiting = [];
  function nextTask() {
    if (typeof setImmediate === 'function') return new Promise((go) => setImmediate(go));
    if (channel === null) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => waiting.shift()();
    }
    return new Promise((go) => {
      waiting.push(go);
      channel.port2.postMessage(null);
    });
  }

  // The form asked for, which this WebAssembly engine must be able to run.
  function runnableForm(requested) {
    const form = checkForm(requested);
    if (form === 'simd' && !simdSupported())
      throw new Error('this WebAssembly engine does not validate SIMD modules');
    return form;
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
  function moduleError(engine, caught) {
    if (caught && caught.vardhashExitCode !== undefined)
      return new Error(decoder.decode(outputOf(engine.module)).trim());
    if (engine.stderr.length > 0) return new Error(engine.stderr.join('\n'));
    return caught instanceof Error ? caught : new Error(String(caught));
  }

  const engines = {};

  // An engine form, instantiated once, its routine fixed and its timer
  // calibrated.
  function instantiate(form) {
    if (!engines[form]) {
      engines[form] = (async () => {
        const parts = await engineParts(form);
        const stderr = [];
        const module = await parts.factory({
          wasmBinary: parts.wasm,
          print: () => {},
          printErr: (line) => stderr.push(line),
          quit: (status, toThrow) => { throw toThrow; },
        });
        module._vardhash_prepare();
        return {form, module, stderr, tested: false, idle: Promise.resolve()};
      })();
      engines[form].catch(() => { delete engines[form]; });
    }
    return engines[form];
  }

  // An engine form that has passed the program's start-up self-test.
  async function loadForm(form) {
    const engine = await instantiate(form);
    if (!engine.tested) {
      try {
        engine.module._vardhash_self_test();
      } catch (caught) {
        delete engines[form];
        throw moduleError(engine, caught);
      }
      engine.tested = true;
    }
    return engine;
  }

  // The "auto" choice. The forms take turns at a short timing of their
  // ROMix (TimingMs of calls over a small table, the least call given as a
  // run's time: see web/engine/engine_timing.cpp), and each keeps its
  // least time so far. The first round warms the forms up (their code is
  // optimised while it runs, and their memory first touched) and decides
  // nothing.
  // After that, the choice is made once the same form has been clearly
  // ahead (by ClearMargin) after ClearRounds rounds in a row, and the last
  // round lowered no form's least by more than Settled (a form still
  // speeding up is still being optimised): so no one slow timing, whether
  // from other work on the machine or from a form's optimisation, makes
  // it. Without a clear leader, after MaxRounds the least times decide.
  // The form kept is self-tested before its first derivation.
  const TimingMs = 8;
  const ClearMargin = 1.15;
  const ClearRounds = 3;
  const Settled = 1.1;
  const MaxRounds = 8;
  let times = {simd: null, portable: null};
  let autoChoice = null;

  function timeRomix(engine) {
    try {
      return engine.module._vardhash_time_romix(TimingMs);
    } catch (caught) {
      throw moduleError(engine, caught);
    }
  }

  // The forms by their least times, the fastest first.
  const byTime = (least) => Object.keys(least).sort((a, b) => least[a] - least[b]);

  // The fastest form, when it is clearly ahead of the next.
  function clearLeader(least) {
    const [first, second] = byTime(least);
    return least[second] >= least[first] * ClearMargin ? first : null;
  }

  // Times two or more engines by turns; returns the least time of each form.
  // Each timing is a task of its own.
  async function timeByTurns(candidates) {
    const least = {};
    let leader = null;
    let leaderRounds = 0;
    for (let round = 1; round <= MaxRounds; ++round) {
      let settled = true;
      for (const engine of candidates) {
        await nextTask();
        const time = timeRomix(engine);
        const before = least[engine.form] ?? Infinity;
        if (time * Settled < before) settled = false;
        least[engine.form] = Math.min(before, time);
      }
      if (round === 1) continue;
      const ahead = clearLeader(least);
      leaderRounds = ahead !== null && ahead === leader ? leaderRounds + 1 : 1;
      leader = ahead;
      if (settled && leader !== null && leaderRounds >= ClearRounds) break;
    }
    return least;
  }

  function chooseForm() {
    if (!autoChoice) {
      autoChoice = (async () => {
        // A form that validates but fails to load is left out, as long as
        // one loads.
        const forms = Forms.filter((form) => form !== 'simd' || simdSupported());
        const loads = await Promise.allSettled(forms.map(instantiate));
        const candidates = loads.filter((l) => l.status === 'fulfilled').map((l) => l.value);
        if (candidates.length === 0) throw loads[0].reason;
        // One form alone is not timed.
        const least = candidates.length > 1 ? await timeByTurns(candidates) : {};
        times = {simd: least.simd ?? null, portable: least.portable ?? null};
        const faster = candidates.length > 1 ? byTime(least)[0] : candidates[0].form;
        // The slower form's memory goes; asking for it by name loads it anew.
        for (const form of Forms) if (form !== faster) delete engines[form];
        return loadForm(faster);
      })();
      autoChoice.catch(() => { autoChoice = null; });
    }
    return autoChoice;
  }

  function loadEngine(requested) {
    const form = runnableForm(requested);
    return form === 'auto' ? chooseForm() : loadForm(form);
  }

  // work, or its signal's reason as soon as the signal is aborted while
  // waiting() holds. (A derivation under way is not abandoned here: it
  // stops itself after the run in progress, and rejects once the module
  // has wiped its state.)
  function untilAborted(signal, work, waiting = () => true) {
    if (signal === null) return work;
    return new Promise((resolve, reject) => {
      const onAbort = () => {
        if (waiting()) reject(abortReason(signal));
      };
      signal.addEventListener('abort', onAbort);
      work.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
    });
  }

  // Zeroes the request's copy of the password. The module has copied it
  // into its own memory by then, or is not to see it at all.
  function forget(request) {
    request.password.fill(0);
  }

  // Calls entry(password, length, salt, iterations, seconds) of the module
  // with the request in its memory, wiped and freed again after the call,
  // and the request's copy of the password zeroed; returns what the entry
  // returns.
  function withRequest(module, request, entry) {
    const place = (bytes) => {
      const at = module._malloc(Math.max(bytes.length, 1));
      module.HEAPU8.set(bytes, at);
      return at;
    };
    const wipeAndFree = (at, length) => {
      module.HEAPU8.fill(0, at, at + length);
      module._free(at);
    };
    const password = place(request.password);
    const salt = request.salt ? place(request.salt) : 0;
    try {
      return entry(password, request.password.length, salt, request.iterations, request.seconds);
    } finally {
      wipeAndFree(password, request.password.length);
      if (salt) wipeAndFree(salt, SaltBytes);
      forget(request);
    }
  }

  async function check(options) {
    let request;
    try {
      request = checkRequest(options);
      runnableForm(request.engine);
    } catch (e) {
      return e.message;
    }
    try {
      const engine = await loadEngine(request.engine);
      const refusal = withRequest(engine.module, request, engine.module._vardhash_check);
      return refusal ? engine.module.UTF8ToString(refusal) : null;
    } finally {
      forget(request);
    }
  }

  // The result, from the derivation's own state and its report (null for
  // a request the program's command line could not carry).
  function resultOf(module, form, reported) {
    const keyAt = module._vardhash_key();
    const reportBytes = reported ? outputOf(module) : null;
    return {
      key: module.HEAPU8.slice(keyAt, keyAt + KeyBytes),
      iterations: module._vardhash_runs(),
      elapsedMs: module._vardhash_elapsed_ms(),
      report: reported ? decoder.decode(reportBytes) : null,
      reportBytes,
      engine: form,
    };
  }

  // One derivation on an engine no other derivation is using. An abort
  // stops it before its first run or between two runs.
  async function runDerivation(engine, request, onProgress) {
    stopIfAborted(request.signal);
    const module = engine.module;
    engine.stderr.length = 0;
    const begun = withRequest(module, request, module._vardhash_begin);
    if (begun < 0) throw new RangeError('the engine has no memory for a password of ' +
                                        request.password.length + ' bytes');
    try {
      for (;;) {
        let more;
        try {
          more = module._vardhash_next_run() === 1;
        } catch (caught) {
          // The engine stopped the module (out of memory): the next request
          // loads it anew.
          delete engines[engine.form];
          autoChoice = null;
          throw moduleError(engine, caught);
        }
        if (onProgress)
          onProgress({runs: module._vardhash_runs(), elapsedMs: module._vardhash_elapsed_ms()});
        if (!more) return resultOf(module, engine.form, begun === 1);
        await nextTask();
        stopIfAborted(request.signal);
      }
    } finally {
      module._vardhash_finish();
    }
  }

  async function derive(options) {
    const request = checkRequest(options);
    const signal = request.signal;
    let running = false;
    try {
      stopIfAborted(signal);
      const engine = await untilAborted(signal, loadEngine(request.engine));
      const run = engine.idle.then(() => {
        running = true;
        return runDerivation(engine, request, options.onProgress);
      });
      engine.idle = run.catch(() => {});
      return await untilAborted(signal, run, () => !running);
    } finally {
      forget(request);
    }
  }

  return {
    derive,
    check,
    loadEngine: async (engine) => (await loadEngine(engine)).form,
    engineTimes: () => ({...times}),
    simdSupported,
  };
}
