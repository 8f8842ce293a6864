// Vardhash for JavaScript: the npm package's entry for Node (20 or later),
// as CommonJS (node.mjs gives the same to `import`). Every derivation runs
// on a worker thread the package keeps (node-worker.js, which runs the
// package's ES module); the calling thread only checks the options, posts
// the request and receives the progress and the result, so that its event
// loop never waits for a run. The threads form a pool: as many as the
// machine has processors by default (setPoolSize changes it), each
// deriving one request at a time, the others waiting in order. An idle
// thread holds no process open, and ends after IdleMs: a script ends by
// itself once its derivations have. The checks of the options are those
// of the interface (interface.js, which the build puts after this file).
'use strict';
const os = require('node:os');
const path = require('node:path');
const {Worker} = require('node:worker_threads');

const {checkRequest, checkForm, abortReason, stopIfAborted} = vardhashChecks();
// Only simdSupported is used of an interface of this thread's own: it
// loads no engine.
const {simdSupported} = vardhashInterface(() => {
  throw new Error('the calling thread loads no engine');
});

// How long a thread that has nothing to do is kept.
const IdleMs = 10000;
const MaxPoolSize = 256;

// The most threads the pool keeps.
let poolLimit = defaultPoolSize();
const threads = new Set();  // every thread: {worker, task, idleTimer}
const idle = [];            // the threads waiting for a task
const queue = [];           // the tasks waiting for a thread, in order
let nextId = 1;
// "auto"'s choice, made once in one thread and given by name to the others.
let autoChoice = null;
let times = {simd: null, portable: null};

function defaultPoolSize() {
  const processors = typeof os.availableParallelism === 'function' ? os.availableParallelism()
                                                                   : os.cpus().length;
  return Math.max(1, Math.min(MaxPoolSize, processors));
}

function setPoolSize(size) {
  if (typeof size !== 'number')
    throw new TypeError('the pool size must be a number, not ' + JSON.stringify(size));
  if (!Number.isInteger(size) || size < 1 || size > MaxPoolSize)
    throw new RangeError('the pool size must be a whole number from 1 to ' + MaxPoolSize + ', not ' +
                         String(size));
  poolLimit = size;
  while (threads.size > poolLimit && idle.length > 0) retire(idle.pop());
  dispatch();
}

// --- The threads ---------------------------------------------------------

function startThread() {
  const thread = {worker: new Worker(path.join(__dirname, 'node-worker.js')), task: null, idleTimer: null};
  thread.worker.on('message', (message) => received(thread, message));
  thread.worker.on('error', (error) => lost(thread, error));
  thread.worker.on('exit', (code) =>
    lost(thread, new Error('a Vardhash worker thread stopped (exit code ' + code + ')')));
  threads.add(thread);
  return thread;
}

// A thread that failed or ended: its task fails, and the next request
// starts a thread afresh.
function lost(thread, error) {
  if (!threads.delete(thread)) return;
  clearTimeout(thread.idleTimer);
  const at = idle.indexOf(thread);
  if (at >= 0) idle.splice(at, 1);
  if (thread.task) settle(thread.task, () => thread.task.reject(error));
  thread.task = null;
  dispatch();
}

function retire(thread) {
  threads.delete(thread);
  clearTimeout(thread.idleTimer);
  const at = idle.indexOf(thread);
  if (at >= 0) idle.splice(at, 1);
  thread.worker.terminate();
}

function dispatch() {
  while (queue.length > 0) {
    let thread = idle.pop();
    if (!thread) {
      if (threads.size >= poolLimit) return;
      thread = startThread();
    }
    begin(thread, queue.shift());
  }
}

function begin(thread, task) {
  clearTimeout(thread.idleTimer);
  thread.worker.ref();
  thread.task = task;
  task.thread = thread;
  thread.worker.postMessage({...task.message, id: task.id}, task.transfer);
}

// A thread done with its task takes the next, or waits without holding
// the process open, and ends after IdleMs.
function free(thread) {
  thread.task = null;
  if (threads.size > poolLimit) {
    retire(thread);
    return;
  }
  if (queue.length > 0) {
    begin(thread, queue.shift());
    return;
  }
  thread.worker.unref();
  idle.push(thread);
  thread.idleTimer = setTimeout(() => retire(thread), IdleMs);
  thread.idleTimer.unref();
}

// --- The tasks -------------------------------------------------------------

// A thread's error as this thread's: the interface's TypeError and
// RangeError keep their class.
function errorOf({name, message}) {
  const kinds = {TypeError, RangeError};
  if (kinds[name]) return new kinds[name](message);
  if (name === 'AbortError') return new DOMException(message, name);
  const error = new Error(message);
  if (name !== 'Error') error.name = name;
  return error;
}

function received(thread, message) {
  const task = thread.task;
  if (!task || message.id !== task.id) return;
  if (message.type === 'progress') {
    progressed(task, message);
    return;
  }
  free(thread);
  // A task stopped here (an abort, a failed progress callback) rejects
  // with the reason of that, once its thread has stopped it.
  if (task.stoppedWith !== undefined) settle(task, () => task.reject(task.stoppedWith));
  else if (message.type === 'done') settle(task, () => task.resolve(message.value));
  else settle(task, () => task.reject(errorOf(message.error)));
}

function progressed(task, {runs, elapsedMs}) {
  if (task.stoppedWith !== undefined || !task.onProgress) return;
  try {
    task.onProgress({runs, elapsedMs});
  } catch (e) {
    stop(task, e);
  }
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
                  transfer: message.password ? [message.password.buffer] : [], settled: false};
    if (signal) {
      task.onAbort = () => stop(task, abortReason(signal));
      signal.addEventListener('abort', task.onAbort);
    }
    queue.push(task);
    dispatch();
  });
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
    return await submit({...requestMessage('derive', request, form), progress: onProgress !== null},
                        {signal: request.signal, onProgress});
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

function poolSize() {
  return poolLimit;
}

// Written out name by name, so that Node's import of this file finds each.
module.exports = {derive, check, loadEngine, engineTimes, simdSupported, setPoolSize, poolSize};
