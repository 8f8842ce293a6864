// What the "auto" choice of an engine must satisfy, for the tests that load
// both forms: the form kept is one whose timed run was the least. Two forms
// can time alike to the clock's grain (a browser's clock steps by a tenth
// of a millisecond or more), and then either one is a right choice.
'use strict';
const assert = require('node:assert/strict');

function assertFasterKept(chosen, times) {
  const other = chosen === 'simd' ? 'portable' : 'simd';
  assert.ok(times[chosen] <= times[other],
            `kept ${chosen}, which took longer: ${JSON.stringify(times)}`);
}

module.exports = {assertFasterKept};
