// Derives each case ({runs, password, salt} as hexadecimal, salt null for
// none) with the package; resolves to each key as hexadecimal and whether
// a report came with it.
import {derive} from 'vardhash';
import {bytes, hex} from './hex.js';

export async function deriveCases(cases) {
  const results = [];
  for (const c of cases) {
    const result = await derive({password: bytes(c.password), salt: c.salt === null ? null : bytes(c.salt),
                                 iterations: c.runs});
    results.push({key: hex(result.key), reported: result.report !== null});
  }
  return results;
}
