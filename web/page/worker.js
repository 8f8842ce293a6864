// The page's worker: loads the engine (the page's first message), answers
// checks of what the program's command line can carry, and runs one
// derivation a message, posting its progress after every run. The page
// takes only what the program could take: a derivation is refused, with
// the check's message, unless the check passes, though the interface
// itself derives any password. Between runs
// it returns to its event loop: a check sent meanwhile is answered there,
// and the page cancels by ending the worker, which then stops within the
// run under way. The page starts a fresh worker for the next derivation.
//
//   {type: 'load', engine}             -> {type: 'ready', engine, times: {simd, portable}, simd}
//                                         (simd: whether this browser runs WebAssembly SIMD)
//   {type: 'check', id, password, salt, iterations, seconds}
//                                      -> {type: 'checked', id, problem: text or null}
//   {type: 'derive', password, salt, iterations, seconds}
//                                      -> {type: 'progress', runs, elapsedMs} after each run,
//                                         then {type: 'result', result} or {type: 'error', message}
//                                         (a refusal: the check's message)
'use strict';

// The form the page asked for; "auto" keeps its choice once made.
let engine = 'auto';

const requestOf = (message) => ({
  password: message.password,
  salt: message.salt,
  iterations: message.iterations,
  seconds: message.seconds,
  engine,
});

// Zeroes the message's copy of the password, once the interface has
// taken its own: only the module holds it while the call goes on.
function forget(message) {
  if (message.password instanceof Uint8Array) message.password.fill(0);
}

// Calls Vardhash's check or derive with the message's request. The call
// copies the password at once.
function withRequest(call, message, extra) {
  try {
    return call({...requestOf(message), ...extra});
  } finally {
    forget(message);
  }
}

// The check's refusal of the message's request, or null. The message's
// password is left for the derivation that follows.
async function refusalOf(message) {
  try {
    return await Vardhash.check(requestOf(message));
  } catch (e) {
    forget(message);
    throw e;
  }
}

const handlers = {
  async load(message) {
    engine = message.engine === undefined ? 'auto' : message.engine;
    const form = await Vardhash.loadEngine(engine);
    return {type: 'ready', engine: form, times: Vardhash.engineTimes(), simd: Vardhash.simdSupported()};
  },
  async check(message) {
    try {
      return {type: 'checked', id: message.id, problem: await withRequest(Vardhash.check, message)};
    } catch (e) {
      return {type: 'checked', id: message.id, problem: e.message};
    }
  },
  async derive(message) {
    const refusal = await refusalOf(message);
    if (refusal !== null) {
      forget(message);
      return {type: 'error', message: refusal};
    }
    const result = await withRequest(Vardhash.derive, message, {
      onProgress: (progress) => self.postMessage({type: 'progress', ...progress}),
    });
    return {type: 'result', result};
  },
};

self.onmessage = async (event) => {
  const message = event.data;
  const handler = handlers[message && message.type];
  if (!handler) return;
  try {
    self.postMessage(await handler(message));
  } catch (e) {
    self.postMessage({type: 'error', message: e.message});
  }
};
