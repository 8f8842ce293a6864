/**
 * @jest-environment jsdom
 */
// Jest, its jsdom environment, CommonJS: the package by require.
const {derive} = require('vardhash');
const {cases, hex} = require('../cases.cjs');

test.each(cases())('derives from %s', async (name, password, key) => {
  expect(typeof window).toBe('object');
  expect(hex((await derive({password, iterations: 1})).key)).toBe(key);
});
