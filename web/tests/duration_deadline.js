// The duration's rule, as the C library keeps it, for a test of any form
// that runs in Node: with seconds: 1 and a progress callback that holds
// the calling thread for 1.5 s after the first run, no second run starts;
// the key is that one run's (by Node's scrypt), and the report says so,
// its time at least the duration (the hold's included), as the program's.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');

async function assertNoRunAfterDeadline(derive, options = {}) {
  const progress = [];
  const result = await derive({...options, password: 'x', seconds: 1, onProgress: ({runs}) => {
    progress.push(runs);
    if (runs === 1) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1500);
  }});
  assert.deepEqual(progress, [1]);
  assert.equal(result.iterations, 1);
  assert.ok(result.elapsedMs >= 1500, `${result.elapsedMs} ms`);
  const key = crypto.scryptSync('x', Buffer.alloc(0), 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20});
  assert.equal(Buffer.from(result.key).toString('hex'), key.toString('hex'));
  assert.match(result.report, /^\r\n  Password: x\r\n      Salt: <null>\r\n  Duration: 1 seconds\r\n\r\n/);
  assert.match(result.report, /\r\nOutput Key: [0-9a-f]{64}\r\nIterations: 1\r\n/);
}

module.exports = {assertNoRunAfterDeadline};
