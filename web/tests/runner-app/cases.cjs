// The cases of every test runner's test: passwords as a project's tests
// make them, each with its key by Node's own scrypt (OpenSSL): text, a
// Buffer, random bytes, an array of a vm context (another realm's
// Uint8Array) and, where the environment has one, its own TextEncoder's
// array (jsdom's and happy-dom's are of the environment's realm).
'use strict';
const crypto = require('node:crypto');
const vm = require('node:vm');

// The key of one run, no salt, by Node's scrypt.
const keyOf = (password) =>
  crypto.scryptSync(Buffer.from(password), Buffer.alloc(0), 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20})
    .toString('hex');

function cases() {
  const random = crypto.randomBytes(12);
  const list = [
    ['text', 'hunter2', keyOf('hunter2')],
    ['a Buffer', Buffer.from('hunter2'), keyOf('hunter2')],
    ['random bytes', random, keyOf(random)],
    ['a vm context\'s Uint8Array', vm.runInNewContext('new Uint8Array([104, 117, 110, 116])'), keyOf('hunt')],
  ];
  if (typeof TextEncoder === 'function')
    list.push(['the environment\'s TextEncoder\'s array', new TextEncoder().encode('pâté'), keyOf('pâté')]);
  return list;
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

module.exports = {cases, hex};
