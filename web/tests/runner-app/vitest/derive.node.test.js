// @vitest-environment node
// Vitest, its node environment: the package by import.
import {expect, test} from 'vitest';
import {derive} from 'vardhash';
import runner from '../cases.cjs';

test.each(runner.cases())('derives from %s', async (name, password, key) => {
  expect(runner.hex((await derive({password, iterations: 1})).key)).toBe(key);
});
