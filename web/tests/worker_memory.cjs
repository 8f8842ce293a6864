// Preloaded (node --require) into every thread of a process whose secrets
// test runs the npm package in Node, where the engines live in the
// package's worker threads: in each worker thread it keeps the memory of
// every WebAssembly instance made there, and answers a scan over the
// BroadcastChannel "vardhash-memory-scan" with what of the secrets it
// finds. The main thread asks with scanWorkers (secrets.test.js).
//
//   -> {type: 'scan', id, secrets: [[name, bytes], ...]}
//   <- {type: 'found', id, thread, memories, found: [text, ...]}
'use strict';
const {isMainThread, threadId} = require('node:worker_threads');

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

if (!isMainThread) {
  const memories = [];
  keepMemories(memories);
  const channel = new BroadcastChannel(Channel);
  channel.unref();
  channel.onmessage = ({data}) => {
    if (data.type !== 'scan') return;
    const secrets = data.secrets.map(([name, value]) => [name, Buffer.from(value)]);
    channel.postMessage({type: 'found', id: data.id, thread: threadId, memories: memories.length,
                         found: scan(memories, secrets, ` of worker thread ${threadId}`)});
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
