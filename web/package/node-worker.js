// A worker thread of the package's Node entry (node.cjs): the interface
// over the embedded engines, answering the calling thread's messages. A
// derivation's runs take place here; between runs the thread returns to
// its event loop, where an abort is received, so that an aborted
// derivation stops within the run under way.
//
// The build wraps this file, the engines (embedded_engines.js) and
// interface.js in one function, which node.cjs carries as text and starts
// as the thread's code (new Worker(text, {eval: true})): so the thread
// needs no file beside node.cjs, and travels inside any bundle of it. The
// text is a script and an ES module alike (no import, export or require
// it depends on), because Node runs a worker's text as an ES module when
// the process was started with --input-type=module, which its workers
// inherit.
//
//   {type: 'derive', id, password, salt, iterations, seconds, engine, progress}
//        -> {type: 'progress', id, runs, elapsedMs} after each run (when
//           progress is true), then {type: 'done', id, value: result}
//           (the result without its report's text: reportBytes has it)
//   {type: 'abort', id}                 the derivation id stops
//   {type: 'check', id, password, salt, iterations, seconds, engine}
//        -> {type: 'done', id, value: refusal or null}
//   {type: 'load', id, engine}          -> {type: 'done', id, value: {form, times}}
// A failure answers {type: 'failed', id, error: {name, message, code}}.
//
// A derivation with progress waits after each run until the calling
// thread has called its onProgress, as a derivation on one thread does:
// the callback's time counts toward a duration, and an exception it
// throws stops the derivation before another run. The calling thread
// answers through the gate, a shared Int32Array (workerData.gate), with
// GateGo or GateStop (node.cjs's values).
const {parentPort, workerData} = typeof require === 'function' ? require('node:worker_threads')
                                 : process.getBuiltinModule('node:worker_threads');
const GateWaiting = 0;
const GateStop = 2;
const gate = new Int32Array(workerData.gate);
const {derive, check, loadEngine, engineTimes} = vardhashInterface(vardhashEmbeddedEngine);

// The abort controller of each derivation under way, by id.
const running = new Map();

// The request of a message. The interface copies the password at once;
// the message's copy is zeroed then, so that only the engine holds it.
function withRequest(message, call, extra = {}) {
  try {
    return call({password: message.password, salt: message.salt, iterations: message.iterations,
                 seconds: message.seconds, engine: message.engine, ...extra});
  } finally {
    message.password.fill(0);
  }
}

// After each run: posts the progress, and waits for the calling thread.
const progressOf = (id) => ({runs, elapsedMs}) => {
  Atomics.store(gate, 0, GateWaiting);
  parentPort.postMessage({type: 'progress', id, runs, elapsedMs});
  Atomics.wait(gate, 0, GateWaiting);
  if (Atomics.load(gate, 0) === GateStop) throw new Error('stopped by the calling thread');
};

async function deriveFor(message) {
  const controller = new AbortController();
  running.set(message.id, controller);
  try {
    const onProgress = message.progress ? progressOf(message.id) : undefined;
    const {key, iterations, elapsedMs, reportBytes, engine} =
        await withRequest(message, derive, {signal: controller.signal, onProgress});
    return {key, iterations, elapsedMs, reportBytes, engine};
  } finally {
    running.delete(message.id);
  }
}

const handlers = {
  derive: deriveFor,
  check: (message) => withRequest(message, check),
  load: async (message) => ({form: await loadEngine(message.engine), times: engineTimes()}),
};

// The result's arrays go to the calling thread without a copy left here.
const transferOf = (value) =>
  value && value.key instanceof Uint8Array
      ? [value.key.buffer, ...(value.reportBytes ? [value.reportBytes.buffer] : [])]
      : [];

// An error as the calling thread rebuilds it: its class by name.
function errorMessage(e) {
  if (e !== null && typeof e === 'object' && typeof e.message === 'string')
    return {name: String(e.name), message: e.message, code: e.code};
  return {name: 'Error', message: String(e)};
}

parentPort.on('message', async (message) => {
  if (message.type === 'abort') {
    const controller = running.get(message.id);
    if (controller) controller.abort();
    return;
  }
  try {
    const value = await handlers[message.type](message);
    parentPort.postMessage({type: 'done', id: message.id, value}, transferOf(value));
  } catch (e) {
    parentPort.postMessage({type: 'failed', id: message.id, error: errorMessage(e)});
  }
});
