// Preloaded (node --require) into every thread of a process whose secrets
// test runs the npm package in Node, where the engines live in the
// package's worker threads. In each worker thread it keeps the memory of
// every WebAssembly instance made there and every array of bytes the
// thread was handed in a message (the passwords the calling thread
// posts), and answers a scan over the BroadcastChannel
// "vardhash-memory-scan" with what of the secrets it finds there and in
// the thread's JavaScript heap, as a heap snapshot shows it (every string
// the thread still holds). The main thread asks with scanWorkers
// (secrets.test.js).
//
//   -> {type: 'scan', id, secrets: [[name, bytes], ...]}
//   <- {type: 'found', id, thread, memories, arrays, heapStrings, found: [text, ...]}
'use strict';
const v8 = require('node:v8');
const {isMainThread, parentPort, threadId} = require('node:worker_threads');

const Channel = 'vardhash-memory-scan';

// The memory of every WebAssembly instance made in this thread.
function keepMemories(memories) {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (...args) {
    const made = await instantiate.apply(this, args);
    const instance = made instanceof WebAssembly.Instance ? made : made.instance;
    memories.push(Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory));
    return made;
  };
}

// Where each secret is found in the memories, as text.
function scan(memories, secrets, where) {
  const found = [];
  for (const [number, instanceMemory] of memories.entries()) {
    const memory = Buffer.from(instanceMemory.buffer);
    for (const [name, value] of secrets) {
      let count = 0;
      for (let at = memory.indexOf(value); at >= 0; at = memory.indexOf(value, at + 1)) ++count;
      if (count > 0) found.push(`${name}: ${count} in instance ${number} of ${memory.length} bytes${where}`);
    }
  }
  return found;
}

// Where each secret is found in the arrays, as text.
function scanArrays(arrays, secrets, where) {
  const found = [];
  for (const [number, array] of arrays.entries()) {
    const bytes = Buffer.from(array.buffer, array.byteOffset, array.byteLength);
    for (const [name, value] of secrets)
      if (bytes.indexOf(value) >= 0) found.push(`${name}: in array ${number} handed to ${where}`);
  }
  return found;
}

// Every string a heap snapshot of this thread shows; resolves to them.
function heapStrings() {
  return new Promise((resolve, reject) => {
    const chunks = [];
    v8.getHeapSnapshot().on('data', (chunk) => chunks.push(chunk)).on('error', reject)
      .on('end', () => resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')).strings));
  });
}

// Where each secret is found among the strings, as their UTF-8 and as
// their code units (a string made of bytes holds them one a unit).
function scanStrings(strings, secrets, where) {
  const joined = strings.join('\0');
  const forms = [Buffer.from(joined, 'utf8'), Buffer.from(joined, 'latin1')];
  const found = [];
  for (const [name, value] of secrets)
    if (forms.some((form) => form.indexOf(value) >= 0)) found.push(`${name}: in a string of ${where}'s heap`);
  return found;
}

if (!isMainThread) {
  const memories = [];
  keepMemories(memories);
  const arrays = [];
  parentPort.on('message', (message) => {
    if (message && message.password instanceof Uint8Array) arrays.push(message.password);
  });
  const channel = new BroadcastChannel(Channel);
  channel.unref();
  channel.onmessage = async ({data}) => {
    if (data.type !== 'scan') return;
    const secrets = data.secrets.map(([name, value]) => [name, Buffer.from(value)]);
    const where = `worker thread ${threadId}`;
    const strings = await heapStrings();
    channel.postMessage({type: 'found', id: data.id, thread: threadId, memories: memories.length,
                         arrays: arrays.length, heapStrings: strings.length,
                         found: [...scan(memories, secrets, ` of ${where}`), ...scanArrays(arrays, secrets, where),
                                 ...scanStrings(strings, secrets, where)]});
  };
}

// Asks every worker thread to scan; resolves to their answers once
// `threads` have answered, or fails after a while.
let nextScan = 1;
function scanWorkers(secrets, threads) {
  const channel = new BroadcastChannel(Channel);
  const id = nextScan++;
  return new Promise((resolve, reject) => {
    const answers = [];
    const timer = setTimeout(() => {
      channel.close();
      reject(new Error(`${answers.length} of ${threads} worker threads answered the scan`));
    }, 30000);
    channel.onmessage = ({data}) => {
      if (data.type !== 'found' || data.id !== id) return;
      answers.push(data);
      if (answers.length === threads) {
        clearTimeout(timer);
        channel.close();
        resolve(answers);
      }
    };
    channel.postMessage({type: 'scan', id, secrets});
  });
}

module.exports = {keepMemories, scan, scanWorkers};
