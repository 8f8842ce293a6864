// The cases of every test runner's test: passwords as a project's tests
// make them, each with its key (keys.json, which runners.test.js writes
// from Node's own scrypt, outside the runners): text, a Buffer, an array
// of a vm context (another realm's Uint8Array) and, where the environment
// has one, its own TextEncoder's array (jsdom's and happy-dom's are of the
// environment's realm).
'use strict';
const vm = require('node:vm');
const keys = require('./keys.json');

function cases() {
  const list = [
    ['text', 'hunter2', keys.hunter2],
    ['a Buffer', Buffer.from('hunter2'), keys.hunter2],
    ['a vm context\'s Uint8Array', vm.runInNewContext('new Uint8Array([104, 117, 110, 116])'), keys.hunt],
  ];
  if (typeof TextEncoder === 'function')
    list.push(['the environment\'s TextEncoder\'s array', new TextEncoder().encode('pâté'), keys['pâté']]);
  return list;
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

module.exports = {cases, hex};
