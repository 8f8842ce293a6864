/**
 * @jest-environment jsdom
 */
// Jest, its jsdom environment, ES modules: the package by import.
import {derive} from 'vardhash';
import runner from '../cases.cjs';

test.each(runner.cases())('derives from %s', async (name, password, key) => {
  expect(typeof window).toBe('object');
  expect(runner.hex((await derive({password, iterations: 1})).key)).toBe(key);
});
