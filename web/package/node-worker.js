// A worker thread of the package's Node entry (node.cjs): the package's
// own ES module, the interface over the engines, answering the main
// thread's messages. A derivation's runs take place here; between runs
// the thread returns to its event loop, where an abort is received, so
// that an aborted derivation stops within the run under way.
//
//   {type: 'derive', id, password, salt, iterations, seconds, engine, progress}
//        -> {type: 'progress', id, runs, elapsedMs} after each run (when
//           progress is true), then {type: 'done', id, value: result}
//   {type: 'abort', id}                 the derivation id stops
//   {type: 'check', id, password, salt, iterations, seconds, engine}
//        -> {type: 'done', id, value: refusal or null}
//   {type: 'load', id, engine}          -> {type: 'done', id, value: {form, times}}
// A failure answers {type: 'failed', id, error: {name, message}}.
import {parentPort} from 'node:worker_threads';
import {check, derive, engineTimes, loadEngine} from './index.js';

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

async function deriveFor(message) {
  const controller = new AbortController();
  running.set(message.id, controller);
  try {
    const onProgress = message.progress
        ? ({runs, elapsedMs}) => parentPort.postMessage({type: 'progress', id: message.id, runs, elapsedMs})
        : undefined;
    return await withRequest(message, derive, {signal: controller.signal, onProgress});
  } finally {
    running.delete(message.id);
  }
}

const handlers = {
  derive: deriveFor,
  check: (message) => withRequest(message, check),
  load: async (message) => ({form: await loadEngine(message.engine), times: engineTimes()}),
};

// The result's arrays go to the main thread without a copy left here.
const transferOf = (value) =>
  value && value.key instanceof Uint8Array
      ? [value.key.buffer, ...(value.reportBytes ? [value.reportBytes.buffer] : [])]
      : [];

parentPort.on('message', async (message) => {
  if (message.type === 'abort') {
    running.get(message.id)?.abort();
    return;
  }
  try {
    const value = await handlers[message.type](message);
    parentPort.postMessage({type: 'done', id: message.id, value}, transferOf(value));
  } catch (e) {
    const error = e instanceof Error || e instanceof DOMException
        ? {name: e.name, message: e.message} : {name: 'Error', message: String(e)};
    parentPort.postMessage({type: 'failed', id: message.id, error});
  }
});
