// Vardhash for JavaScript: the npm package's entry for Node (20 or later),
// as CommonJS (node.mjs gives the same to `import`). Every derivation runs
// on a worker thread the package keeps; the calling thread only checks the
// options, posts the request and receives the progress and the result, so
// that its event loop never waits for a run. The threads form a pool: one
// fewer than the machine has processors by default, at least one, so
// that the event loop keeps a processor of its own (setPoolSize changes
// it); each derives one request at a time, the others waiting in order.
// An idle thread holds no process open, and ends after the pool's idle
// time (setPoolIdleTime): a script ends by itself once its derivations
// have. closePool stops them all.
//
// The threads' code (node-worker.js with the engines and the interface)
// is inside this file, as the text vardhashWorkerSource, which the build
// puts after it with interface.js (the checks of the options, the
// result's form): a bundle of this file, for CommonJS or ES modules,
// carries everything, and runs from a folder with nothing else in it.
// Node's own modules are taken when the first thread starts, through
// process.getBuiltinModule where Node has it (20.16 and later), which a
// bundle of ES modules, where there is no require, needs.
'use strict';

const {checkRequest, checkForm, abortReason, closedError, stopIfAborted, checkPoolSize, checkIdleTime,
       simdSupported, utf8Text, makeResult} = vardhashCommon();

// Node's module name, as process.getBuiltinModule or require gives it.
function nodeModule(name, required) {
  if (typeof process.getBuiltinModule === 'function') return process.getBuiltinModule(name);
  return required();
}
const workerThreads = () => nodeModule('node:worker_threads', () => require('node:worker_threads'));
const nodeOs = () => nodeModule('node:os', () => require('node:os'));

// The gate through which a thread that posted a run's progress waits for
// this thread's answer (node-worker.js).
const GateGo = 1;
const GateStop = 2;
// How long a thread stopped by closePool may take to end its run under
// way (and wipe what it holds) before it is ended as it is.
const ClosingGraceMs = 2000;

let poolLimit = null;  // the size set, or null for the default
let idleMs = 10000;
let threads = new Set();  // every thread of the pool: {worker, gate, task, idleTimer}
let idle = [];            // the threads waiting for a task
let queue = [];           // the tasks waiting for a thread, in order
let nextId = 1;
// "auto"'s choice, made once in one thread and given by name to the others.
let autoChoice = null;
let times = {simd: null, portable: null};

function poolSize() {
  if (poolLimit !== null) return poolLimit;
  const os = nodeOs();
  const processors = typeof os.availableParallelism === 'function' ? os.availableParallelism()
                                                                   : os.cpus().length;
  return Math.max(1, Math.min(256, processors - 1));
}

function setPoolSize(size) {
  poolLimit = checkPoolSize(size);
  while (threads.size > poolLimit && idle.length > 0) retire(idle.pop());
  dispatch();
}

function poolIdleTime() {
  return idleMs;
}

function setPoolIdleTime(ms) {
  idleMs = checkIdleTime(ms);
  for (const thread of idle) waitIdle(thread);
}

// --- The threads ---------------------------------------------------------

function startThread() {
  const {Worker} = workerThreads();
  const gate = new Int32Array(new SharedArrayBuffer(4));
  // The parent's flags go to the thread, as Node gives them to every
  // worker; the thread's code runs as a script and as a module alike, so
  // that none of them (--input-type among them) changes what it does.
  const worker = new Worker(vardhashWorkerSource, {eval: true, workerData: {gate: gate.buffer}});
  const thread = {worker, gate, task: null, idleTimer: null, exited: null};
  thread.exited = new Promise((ended) => {
    worker.on('exit', (code) => {
      lost(thread, new Error('a Vardhash worker thread stopped (exit code ' + code + ')'));
      ended();
    });
  });
  worker.on('message', (message) => received(thread, message));
  worker.on('error', (error) => lost(thread, error));
  threads.add(thread);
  return thread;
}

// A thread that failed or ended: its task fails, and the next request
// starts a thread afresh.
function lost(thread, error) {
  clearTimeout(thread.idleTimer);
  const task = thread.task;
  thread.task = null;
  if (task) settle(task, () => task.reject(task.stoppedWith !== undefined ? task.stoppedWith : error));
  if (!threads.delete(thread)) return;
  const at = idle.indexOf(thread);
  if (at >= 0) idle.splice(at, 1);
  dispatch();
}

function retire(thread) {
  threads.delete(thread);
  clearTimeout(thread.idleTimer);
  const at = idle.indexOf(thread);
  if (at >= 0) idle.splice(at, 1);
  thread.worker.terminate();
}

// The task that has waited longest: first come, first served.
function takeWaiting() {
  return queue.shift();
}

function dispatch() {
  while (queue.length > 0) {
    let thread = idle.pop();
    if (!thread) {
      if (threads.size >= poolSize()) return;
      thread = startThread();
    }
    begin(thread, takeWaiting());
  }
}

function begin(thread, task) {
  clearTimeout(thread.idleTimer);
  thread.worker.ref();
  thread.task = task;
  task.thread = thread;
  thread.worker.postMessage({...task.message, id: task.id}, task.transfer);
}

// An idle thread ends after the pool's idle time.
function waitIdle(thread) {
  clearTimeout(thread.idleTimer);
  thread.idleTimer = setTimeout(() => retire(thread), idleMs);
  thread.idleTimer.unref();
}

// A thread done with its task takes the next, or waits without holding
// the process open.
function free(thread) {
  thread.task = null;
  if (!threads.has(thread) || threads.size > poolSize()) {
    retire(thread);
    return;
  }
  if (queue.length > 0) {
    begin(thread, takeWaiting());
    return;
  }
  thread.worker.unref();
  idle.push(thread);
  waitIdle(thread);
}

// --- The tasks -------------------------------------------------------------

// A thread's error as this thread's: TypeError, RangeError and an
// AbortError keep their class, any other its name and code.
function errorOf({name, message, code}) {
  const kinds = {TypeError, RangeError};
  let error;
  if (kinds[name]) error = new kinds[name](message);
  else if (name === 'AbortError') return new DOMException(message, name);
  else error = new Error(message);
  if (!kinds[name] && name !== 'Error') error.name = name;
  if (code !== undefined) error.code = code;
  return error;
}

// Zeroes the arrays of a thread's answer that no one will take.
function discard(value) {
  if (value && value.key) value.key.fill(0);
  if (value && value.reportBytes) value.reportBytes.fill(0);
}

function received(thread, message) {
  const task = thread.task;
  if (!task || message.id !== task.id) {
    discard(message.value);
    return;
  }
  if (message.type === 'progress') {
    progressed(task, message);
    return;
  }
  free(thread);
  // A task stopped here (an abort, a failed progress callback, closePool)
  // rejects with the reason of that, once its thread has stopped it: a
  // result that came meanwhile is zeroed.
  if (task.stoppedWith !== undefined) {
    discard(message.value);
    settle(task, () => task.reject(task.stoppedWith));
  } else if (message.type === 'done') {
    settle(task, () => task.resolve(message.value));
  } else {
    settle(task, () => task.reject(errorOf(message.error)));
  }
}

// Calls the task's onProgress, then lets its thread go on, or stops it
// there when the task was stopped meanwhile.
function progressed(task, {runs, elapsedMs}) {
  if (task.stoppedWith === undefined) {
    try {
      task.onProgress({runs, elapsedMs});
    } catch (e) {
      stop(task, e);
    }
  }
  answerGate(task.thread, task.stoppedWith === undefined ? GateGo : GateStop);
}

function answerGate(thread, answer) {
  Atomics.store(thread.gate, 0, answer);
  Atomics.notify(thread.gate, 0);
}

// Stops a task with reason: at once when it waits for a thread; after the
// run under way when a thread has it.
function stop(task, reason) {
  if (task.stoppedWith !== undefined || task.settled) return;
  task.stoppedWith = reason;
  if (task.thread) {
    task.thread.worker.postMessage({type: 'abort', id: task.id});
    return;
  }
  queue.splice(queue.indexOf(task), 1);
  forget(task.message.password);
  settle(task, () => task.reject(reason));
}

function settle(task, finish) {
  if (task.settled) return;
  task.settled = true;
  if (task.signal) task.signal.removeEventListener('abort', task.onAbort);
  finish();
}

// Zeroes a password array still here: one sent to a thread is detached,
// and holds nothing.
function forget(password) {
  if (password && password.buffer.byteLength > 0) password.fill(0);
}

// Runs message on a thread; resolves to the thread's answer. The password
// array goes to the thread (transferred), none of it left here.
function submit(message, {signal = null, onProgress = null} = {}) {
  return new Promise((resolve, reject) => {
    const task = {id: nextId++, message, resolve, reject, onProgress, signal, thread: null,
                  transfer: message.password ? [message.password.buffer] : [], settled: false,
                  stoppedWith: undefined};
    if (signal) {
      task.onAbort = () => stop(task, abortReason(signal));
      signal.addEventListener('abort', task.onAbort);
    }
    queue.push(task);
    dispatch();
  });
}

// Ends every thread: the derivations waiting for one reject at once with
// an AbortError; those under way stop after their run in progress (or are
// ended with their thread after ClosingGraceMs) and reject with one; any
// other task rejects with one as its thread is ended. Resolves once every
// thread has ended. A later request starts a new pool.
function closePool() {
  const closing = [...threads];
  threads = new Set();
  idle = [];
  const waiting = queue;
  queue = [];
  for (const task of waiting) {
    task.stoppedWith = closedError();
    forget(task.message.password);
    settle(task, () => task.reject(task.stoppedWith));
  }
  for (const thread of closing) {
    clearTimeout(thread.idleTimer);
    const task = thread.task;
    if (task && task.message.type === 'derive' && !task.settled) {
      stop(task, closedError());
      answerGate(thread, GateStop);
      setTimeout(() => thread.worker.terminate(), ClosingGraceMs).unref();
    } else {
      if (task) stop(task, closedError());
      thread.worker.terminate();
    }
  }
  return Promise.all(closing.map((thread) => thread.exited)).then(() => {});
}

// work, or the signal's reason as soon as it is aborted.
function untilAborted(signal, work) {
  if (signal === null) return work;
  return new Promise((resolve, reject) => {
    const onAbort = () => reject(abortReason(signal));
    signal.addEventListener('abort', onAbort);
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

// The engine form a request names; "auto" is chosen once, in one thread
// (which times both forms), and given to every thread by name.
function formOf(engine) {
  if (engine !== 'auto') return Promise.resolve(engine);
  if (!autoChoice) {
    autoChoice = submit({type: 'load', engine: 'auto'}).then((loaded) => {
      times = loaded.times;
      return loaded.form;
    });
    autoChoice.catch(() => { autoChoice = null; });
  }
  return autoChoice;
}

// The checked request as the thread's interface takes it again (a count
// or duration left out is 0 in the checked request).
function requestMessage(type, request, form) {
  return {type, password: request.password, salt: request.salt, iterations: request.iterations || null,
          seconds: request.seconds || null, engine: form};
}

async function derive(options) {
  const request = checkRequest(options);
  try {
    stopIfAborted(request.signal);
    const form = await untilAborted(request.signal, formOf(request.engine));
    stopIfAborted(request.signal);
    const onProgress = options.onProgress || null;
    const value = await submit({...requestMessage('derive', request, form), progress: onProgress !== null},
                               {signal: request.signal, onProgress});
    return makeResult({...value, report: value.reportBytes === null ? null : utf8Text(value.reportBytes)});
  } finally {
    forget(request.password);
  }
}

async function check(options) {
  let request;
  try {
    request = checkRequest(options);
  } catch (e) {
    return e.message;
  }
  try {
    return await submit(requestMessage('check', request, await formOf(request.engine)));
  } finally {
    forget(request.password);
  }
}

async function loadEngine(engine) {
  const form = checkForm(engine);
  if (form === 'auto') return formOf(form);
  return (await submit({type: 'load', engine: form})).form;
}

// The "auto" choice's timings, once it has been made.
function engineTimes() {
  return {...times};
}

// Written out name by name, so that Node's import of this file finds each.
module.exports = {derive, check, loadEngine, engineTimes, simdSupported, closePool, setPoolSize, poolSize,
                  setPoolIdleTime, poolIdleTime};
