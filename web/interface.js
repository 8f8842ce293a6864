// Vardhash for JavaScript: the program's derivation and report from the
// WebAssembly engine. This is the interface itself, shared by the forms it
// is delivered in, each of which adds how it gets its engines and how it
// is loaded: vardhash.js (the page's classic script, which its worker
// runs, and a CommonJS module for Node) and the npm package's modules
// (package/index.js and its CommonJS twin, and the worker threads of the
// package's Node entry; the entry itself, package/node.cjs, takes the
// checks of the options and the result's form from here). The build puts
// this file after each of them. Nothing here speaks to the network, and
// nothing is made when the file loads: a runtime without TextDecoder,
// MessageChannel or even WebAssembly loads it and fails only when asked
// to derive without WebAssembly.
//
//   derive({password, salt, iterations, seconds, onProgress, signal, engine})
//     password    Uint8Array (of any realm: a Buffer, a vm context's, a
//                 test environment's), or a string (encoded as UTF-8);
//                 default empty
//     salt        optional Uint8Array of 32 bytes
//     iterations  the run count, or
//     seconds     the duration; neither means 5 seconds, as in the program:
//                 the first run always, another only while the duration
//                 has not passed (the time of onProgress counts)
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
//   program's for it, and report and reportBytes are null. The result
//   printed (util.inspect, console.log in Node, Deno and Bun) or turned
//   into JSON shows neither the key nor the report, which echoes the
//   password: they are read by name. Options of the wrong type reject with
//   a TypeError, values out of range with a RangeError, each naming the
//   value as it was given.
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
//   closePool()      every derivation waiting for its turn rejects at once
//                    with an AbortError, every one under way stops after
//                    its run in progress and rejects with one, and the
//                    engines are released; resolves once all have ended. A
//                    later derivation loads its engine anew.
//   setPoolSize(n), poolSize(), setPoolIdleTime(ms), poolIdleTime()
//                    the pool of worker threads of the package's Node
//                    entry. Here there is none (derivations take turns on
//                    the calling thread): the values are checked and kept,
//                    so that code written for Node runs unchanged.
//
// Derivations run one after another here (the package's Node entry runs
// them on worker threads, each thread through this interface); each takes
// one call into the module a run and returns to the event loop between
// runs (and between the short timings of "auto"), so that no call holds
// the thread for longer than about one run: the page's worker answers
// checks meanwhile and stops at once when it is ended, and a page or a
// Node program that derives on its main thread stays responsive.

// What the interface and the package's Node entry share: the checks of
// derive's options and of the pool's settings, the messages that name a
// value, UTF-8 without relying on TextEncoder and TextDecoder, and the
// result's form.
function vardhashCommon() {
  'use strict';

  const SaltBytes = 32;
  const MaxCount = 0xffffffff;
  const Forms = ['simd', 'portable'];
  const MaxPoolSize = 256;
  // setTimeout's longest delay.
  const MaxIdleMs = 0x7fffffff;

  // The name of a typed array's kind, read from the engine's own slot, so
  // that an array of another realm (a vm context's, a test environment's
  // Buffer) is known for what it is; undefined for anything else.
  const typedArrayTag = Object.getOwnPropertyDescriptor(
      Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;
  const kindOf = (value) => typedArrayTag.call(value);
  const isBytes = (value) => kindOf(value) === 'Uint8Array';

  // Whether a typed array's memory was detached (transferred, or released).
  function isDetached(array) {
    const buffer = array.buffer;
    if (typeof buffer.detached === 'boolean') return buffer.detached;
    // Where ArrayBuffer has no "detached" yet: a detached array has no
    // bytes and no offset, and cannot be copied.
    if (array.byteLength !== 0 || array.byteOffset !== 0) return false;
    try {
      new Uint8Array(buffer);
      return false;
    } catch (e) {
      return true;
    }
  }

  // (Uint8Array is "a Uint8Array": the names read "you-int".)
  const article = (word) => (/^[AEIO]/i.test(word) ? 'an ' : 'a ') + word;
  const counted = (n, one, many) => n + ' ' + (n === 1 ? one : many);

  // A value as the caller wrote it: strings quoted, arrays and objects by
  // their kind and size, so that a message shows what was given.
  function shown(value) {
    if (typeof value === 'string') return JSON.stringify(value);
    if (typeof value === 'bigint') return String(value) + 'n';
    if (typeof value === 'function') return 'a function';
    if (typeof value === 'symbol') return 'a symbol';
    if (value === null || typeof value !== 'object') return String(value);
    const kind = kindOf(value);
    if (kind !== undefined) {
      if (isDetached(value)) return 'a detached ' + kind;
      return article(kind) + ' of ' + counted(value.length, 'element', 'elements');
    }
    const isBuffer = Object.prototype.toString.call(value) === '[object ArrayBuffer]';
    if (isBuffer || ArrayBuffer.isView(value)) {
      const name = isBuffer ? 'ArrayBuffer' : 'DataView';
      let length;
      try {
        length = value.byteLength;
      } catch (e) {
        return 'a detached ' + name;  // a DataView's length cannot be read then
      }
      return article(name) + ' of ' + counted(length, 'byte', 'bytes');
    }
    if (Array.isArray(value)) return 'an array of ' + counted(value.length, 'element', 'elements');
    const constructor = value.constructor;
    const name = typeof constructor === 'function' && typeof constructor.name === 'string' ? constructor.name : '';
    return name !== '' && name !== 'Object' ? article(name) : 'an object';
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

  // Checks that value is an array of bytes whose memory is still there.
  function checkBytes(name, value, expected) {
    if (!isBytes(value) || isDetached(value))
      throw new TypeError(name + ' must be ' + expected + ', not ' + shown(value));
  }

  // The UTF-8 bytes of text, as TextEncoder gives them (a lone surrogate
  // as U+FFFD), in a runtime that has no TextEncoder too. The buffer of the
  // longest encoding is zeroed once the bytes are copied out of it.
  function utf8Bytes(text) {
    if (typeof TextEncoder === 'function') return new TextEncoder().encode(text);
    const buffer = new Uint8Array(text.length * 3);
    let length = 0;
    for (let i = 0; i < text.length; ++i) {
      let code = text.charCodeAt(i);
      const next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
      if (code >= 0xd800 && code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        code = 0x10000 + ((code - 0xd800) << 10) + (next - 0xdc00);
        ++i;
      } else if (code >= 0xd800 && code <= 0xdfff) {
        code = 0xfffd;
      }
      if (code < 0x80) {
        buffer[length++] = code;
      } else if (code < 0x800) {
        buffer[length++] = 0xc0 | (code >> 6);
        buffer[length++] = 0x80 | (code & 0x3f);
      } else if (code < 0x10000) {
        buffer[length++] = 0xe0 | (code >> 12);
        buffer[length++] = 0x80 | ((code >> 6) & 0x3f);
        buffer[length++] = 0x80 | (code & 0x3f);
      } else {
        buffer[length++] = 0xf0 | (code >> 18);
        buffer[length++] = 0x80 | ((code >> 12) & 0x3f);
        buffer[length++] = 0x80 | ((code >> 6) & 0x3f);
        buffer[length++] = 0x80 | (code & 0x3f);
      }
    }
    const bytes = buffer.slice(0, length);
    buffer.fill(0);
    return bytes;
  }

  // The text of UTF-8 bytes, as TextDecoder gives it (each maximal part of
  // an ill-formed sequence as one U+FFFD), in a runtime that has no
  // TextDecoder too.
  function utf8Text(bytes) {
    if (typeof TextDecoder === 'function') return new TextDecoder('utf-8').decode(bytes);
    let text = '';
    for (let i = 0; i < bytes.length;) {
      const first = bytes[i++];
      if (first < 0x80) {
        text += String.fromCharCode(first);
        continue;
      }
      // The sequence's length and the range of its second byte.
      const [more, low, high] = first >= 0xc2 && first <= 0xdf ? [1, 0x80, 0xbf]
                              : first === 0xe0 ? [2, 0xa0, 0xbf]
                              : first === 0xed ? [2, 0x80, 0x9f]
                              : first >= 0xe1 && first <= 0xef ? [2, 0x80, 0xbf]
                              : first === 0xf0 ? [3, 0x90, 0xbf]
                              : first === 0xf4 ? [3, 0x80, 0x8f]
                              : first >= 0xf1 && first <= 0xf3 ? [3, 0x80, 0xbf]
                              : [0, 0, 0];
      let code = more === 0 ? -1 : first & (0x3f >> more);
      for (let n = 0; n < more && code >= 0; ++n) {
        const byte = bytes[i];
        const [from, to] = n === 0 ? [low, high] : [0x80, 0xbf];
        if (i >= bytes.length || byte < from || byte > to) {
          code = -1;
          break;
        }
        code = (code << 6) | (byte & 0x3f);
        ++i;
      }
      text += code < 0 ? '\ufffd' : String.fromCodePoint(code);
    }
    return text;
  }

  // The request as the module takes it, or a TypeError or RangeError that
  // says what is wrong with it. Any password and any salt of 32 bytes are
  // taken; what the program's command line can carry is check's question.
  function checkRequest(options) {
    if (options === null || typeof options !== 'object')
      throw new TypeError('derive takes one object, {password, salt, iterations, seconds}, not ' +
                          shown(options));
    const text = options.password === undefined ? '' : options.password;
    if (typeof text !== 'string') checkBytes('password', text, 'a string or a Uint8Array');

    const salt = given(options.salt) ? options.salt : null;
    if (salt !== null) {
      checkBytes('salt', salt, 'a Uint8Array of 32 bytes');
      if (salt.length !== SaltBytes) throw new RangeError('salt must be 32 bytes, not ' + salt.length);
    }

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
    const password = typeof text === 'string' ? utf8Bytes(text) : new Uint8Array(text);
    return {password, salt: salt === null ? null : new Uint8Array(salt), iterations, seconds,
            signal, engine};
  }

  // An AbortError, as DOMException makes it where there is one.
  function abortError(message) {
    if (typeof DOMException === 'function') return new DOMException(message, 'AbortError');
    const error = new Error(message);
    error.name = 'AbortError';
    return error;
  }

  // What an aborted request rejects with: the signal's reason, as fetch
  // does; a signal of an engine too old to give one, an AbortError.
  function abortReason(signal) {
    return signal.reason !== undefined ? signal.reason : abortError('The operation was aborted.');
  }

  // What the derivations stopped by closePool reject with.
  const closedError = () => abortError('The pool was closed.');

  function stopIfAborted(signal) {
    if (signal !== null && signal.aborted) throw abortReason(signal);
  }

  function checkPoolSize(size) {
    if (typeof size !== 'number')
      throw new TypeError('the pool size must be a number, not ' + shown(size));
    if (!Number.isInteger(size) || size < 1 || size > MaxPoolSize)
      throw new RangeError('the pool size must be a whole number from 1 to ' + MaxPoolSize + ', not ' +
                           shown(size));
    return size;
  }

  function checkIdleTime(ms) {
    if (typeof ms !== 'number')
      throw new TypeError('the idle time must be a number of milliseconds, not ' + shown(ms));
    if (!Number.isInteger(ms) || ms < 0 || ms > MaxIdleMs)
      throw new RangeError('the idle time must be a whole number of milliseconds from 0 to ' + MaxIdleMs +
                           ', not ' + shown(ms));
    return ms;
  }

  // The smallest module that uses a SIMD instruction (i8x16.popcnt):
  // it validates exactly where the engine runs WebAssembly SIMD.
  const SimdProbe = [
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0,
    253, 15, 253, 98, 11];

  function simdSupported() {
    try {
      return typeof WebAssembly === 'object' && WebAssembly.validate(new Uint8Array(SimdProbe));
    } catch (e) {
      return false;
    }
  }

  // The result of a derivation: its fields as plain data properties (so
  // that destructuring, spreading and postMessage take them all), on a
  // prototype that prints and serialises it without the key and the
  // report, which echoes the password.
  const hidden = (value) => (value === null ? 'null' : '[not shown]');
  function summary(result) {
    return '{ key: ' + hidden(result.key) + ', iterations: ' + result.iterations + ', elapsedMs: ' +
           result.elapsedMs + ', report: ' + hidden(result.report) + ', reportBytes: ' +
           hidden(result.reportBytes) + ", engine: '" + result.engine + "' }";
  }
  const resultMethods = {
    toJSON() {
      return {iterations: this.iterations, elapsedMs: this.elapsedMs, engine: this.engine};
    },
    // util.inspect's (Node, Bun, Deno's node:util) and Deno's console.
    [Symbol.for('nodejs.util.inspect.custom')]() {
      return summary(this);
    },
    [Symbol.for('Deno.customInspect')]() {
      return summary(this);
    },
  };
  let resultPrototype = null;
  function makeResult({key, iterations, elapsedMs, report, reportBytes, engine}) {
    if (resultPrototype === null) {
      resultPrototype = Object.create(Object.prototype);
      for (const name of Reflect.ownKeys(resultMethods))
        Object.defineProperty(resultPrototype, name, {value: resultMethods[name], writable: true,
                                                      configurable: true});
    }
    return Object.assign(Object.create(resultPrototype),
                         {key, iterations, elapsedMs, report, reportBytes, engine});
  }

  return {checkRequest, checkForm, abortReason, closedError, stopIfAborted, checkPoolSize, checkIdleTime,
          simdSupported, utf8Text, makeResult, Forms};
}

// The interface over engineParts(form), which gives (or resolves to) the
// factory of an engine form's module and its WebAssembly bytes:
// {factory, wasm}.
function vardhashInterface(engineParts) {
  'use strict';

  const {checkRequest, checkForm, abortReason, closedError, stopIfAborted, checkPoolSize, checkIdleTime,
         simdSupported, utf8Text, makeResult, Forms} = vardhashCommon();
  const KeyBytes = 32;

  // Resolves in a later task of the event loop (not a microtask), where a
  // worker that is being ended stops. setImmediate in Node; elsewhere a
  // message to oneself, which no timer clamping delays; where there is no
  // MessageChannel either (a test environment's DOM), a timer. The
  // channel is made when first needed, and closed whenever nothing waits
  // on it, so that it never holds a runtime's event loop open.
  let channel = null;
  const waiting = [];
  function nextTask() {
    if (typeof setImmediate === 'function') return new Promise((go) => setImmediate(go));
    if (typeof MessageChannel !== 'function') return new Promise((go) => setTimeout(go, 0));
    if (channel === null) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const go = waiting.shift();
        if (waiting.length === 0) {
          channel.port1.close();
          channel.port2.close();
          channel = null;
        }
        go();
      };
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

  // A failure inside the module: the program's own stop (the self-test's
  // message, in what it wrote) or the engine's fatal error (on stderr).
  function moduleError(engine, caught) {
    if (caught && caught.vardhashExitCode !== undefined)
      return new Error(utf8Text(outputOf(engine.module)).trim());
    if (engine.stderr.length > 0) return new Error(engine.stderr.join('\n'));
    return caught instanceof Error ? caught : new Error(String(caught));
  }

  let engines = {};

  // An engine form, instantiated once, its routine fixed and its timer
  // calibrated.
  function instantiate(form) {
    if (!engines[form]) {
      const made = engines;
      engines[form] = (async () => {
        if (typeof WebAssembly !== 'object') throw new Error('this JavaScript engine runs no WebAssembly');
        const parts = await engineParts(form);
        const stderr = [];
        const module = await parts.factory({
          wasmBinary: parts.wasm,
          print: () => {},
          printErr: (line) => stderr.push(line),
          quit: (status, toThrow) => { throw toThrow; },
        });
        module._vardhash_prepare();
        return {form, module, stderr, tested: false, idle: Promise.resolve(), home: made};
      })();
      engines[form].catch(() => { delete made[form]; });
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
        delete engine.home[form];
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
  // nothing. After that, the choice is made once the same form has been
  // clearly ahead (by ClearMargin) after ClearRounds rounds in a row, and
  // the last round lowered no form's least by more than Settled (a form
  // still speeding up is still being optimised): so no one slow timing,
  // whether from other work on the machine or from a form's optimisation,
  // makes it. Without a clear leader, after MaxRounds the least times
  // decide. The form kept is self-tested before its first derivation.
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
      const made = engines;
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
        for (const form of Forms) if (form !== faster) delete made[form];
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

  // The derivations not yet settled, each with what stops it: an abort of
  // its signal or closePool. stop(reason) rejects one that waits (for its
  // engine or its turn) at once; one under way stops after its run in
  // progress, and rejects once the module has wiped its state.
  const live = new Set();

  function halting(signal) {
    const halt = {reason: undefined, running: false, settled: null, rejectWaiting: null};
    halt.stop = (reason) => {
      if (halt.reason !== undefined) return;
      halt.reason = reason;
      if (!halt.running && halt.rejectWaiting) halt.rejectWaiting(reason);
    };
    halt.onAbort = () => halt.stop(abortReason(signal));
    if (signal !== null) signal.addEventListener('abort', halt.onAbort);
    halt.check = () => {
      if (halt.reason !== undefined) throw halt.reason;
      stopIfAborted(signal);
    };
    halt.end = () => {
      if (signal !== null) signal.removeEventListener('abort', halt.onAbort);
      live.delete(halt);
    };
    live.add(halt);
    return halt;
  }

  // work, or the halt's reason as soon as it is stopped while it waits.
  function untilHalted(halt, work) {
    return new Promise((resolve, reject) => {
      halt.rejectWaiting = reject;
      if (halt.reason !== undefined && !halt.running) reject(halt.reason);
      work.then(resolve, reject);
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
  // returns. A module that cannot grow its memory for the request (one
  // whose memory is at its bound, or a password of some hundreds of
  // megabytes) is not called: a RangeError says so.
  function withRequest(module, request, entry) {
    const placed = [];
    const place = (bytes) => {
      const at = module._malloc(Math.max(bytes.length, 1));
      if (at === 0) throw new RangeError('the engine has no memory for a password of ' +
                                         request.password.length + ' bytes');
      module.HEAPU8.set(bytes, at);
      placed.push({at, length: bytes.length});
      return at;
    };
    try {
      const password = place(request.password);
      const salt = request.salt ? place(request.salt) : 0;
      return entry(password, request.password.length, salt, request.iterations, request.seconds);
    } finally {
      for (const {at, length} of placed) {
        module.HEAPU8.fill(0, at, at + length);
        module._free(at);
      }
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
    return makeResult({
      key: module.HEAPU8.slice(keyAt, keyAt + KeyBytes),
      iterations: module._vardhash_runs(),
      elapsedMs: module._vardhash_elapsed_ms(),
      report: reported ? utf8Text(reportBytes) : null,
      reportBytes,
      engine: form,
    });
  }

  // One derivation on an engine no other derivation is using. A halt
  // stops it before its first run or between two runs. onProgress is
  // called after each run made: in duration mode the module makes none
  // once the duration has passed, the callback's own time included.
  async function runDerivation(engine, request, onProgress, halt) {
    halt.check();
    const module = engine.module;
    engine.stderr.length = 0;
    const begun = withRequest(module, request, module._vardhash_begin);
    if (begun < 0) throw new RangeError('the engine has no memory for a password of ' +
                                        request.password.length + ' bytes');
    try {
      for (;;) {
        const runsBefore = module._vardhash_runs();
        let more;
        try {
          more = module._vardhash_next_run() === 1;
        } catch (caught) {
          // The engine stopped the module (out of memory): the next request
          // loads it anew.
          delete engine.home[engine.form];
          autoChoice = null;
          throw moduleError(engine, caught);
        }
        const runs = module._vardhash_runs();
        if (onProgress && runs !== runsBefore) onProgress({runs, elapsedMs: module._vardhash_elapsed_ms()});
        if (!more) return resultOf(module, engine.form, begun === 1);
        await nextTask();
        halt.check();
      }
    } finally {
      module._vardhash_finish();
    }
  }

  async function derive(options) {
    const request = checkRequest(options);
    const halt = halting(request.signal);
    const ended = (async () => {
      try {
        halt.check();
        const engine = await untilHalted(halt, loadEngine(request.engine));
        const run = engine.idle.then(() => {
          halt.running = true;
          return runDerivation(engine, request, options.onProgress, halt);
        });
        // The next derivation waits for this one's end, not for its
        // result: engine.idle holds no key or report.
        engine.idle = run.then(() => {}, () => {});
        return await untilHalted(halt, run);
      } finally {
        forget(request);
        halt.end();
      }
    })();
    halt.settled = ended.catch(() => {});
    return ended;
  }

  // Stops every derivation, then releases the engines.
  async function closePool() {
    const stopping = [...live];
    for (const halt of stopping) halt.stop(closedError());
    await Promise.all(stopping.map((halt) => halt.settled));
    engines = {};
    autoChoice = null;
  }

  let poolLimit = 1;
  let idleMs = 10000;

  return {
    derive,
    check,
    loadEngine: async (engine) => (await loadEngine(engine)).form,
    engineTimes: () => ({...times}),
    simdSupported,
    closePool,
    setPoolSize: (size) => { poolLimit = checkPoolSize(size); },
    poolSize: () => poolLimit,
    setPoolIdleTime: (ms) => { idleMs = checkIdleTime(ms); },
    poolIdleTime: () => idleMs,
  };
}
