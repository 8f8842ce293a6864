// A TypeScript user of the npm package, checked with tsc --noEmit --strict
// (tsconfig.json: Node's module resolution, through the exports map, with
// the DOM's AbortController): what a user writes must check, and what the
// interface refuses must not.
import {check, derive, engineTimes, loadEngine, simdSupported} from 'vardhash';
import type {DeriveOptions, DeriveResult, EngineForm, Progress} from 'vardhash';

const controller = new AbortController();
const options: DeriveOptions = {
  password: 'hunter2',
  salt: new Uint8Array(32),
  iterations: 2,
  signal: controller.signal,
  onProgress: (progress: Progress) => console.log(progress.runs, progress.elapsedMs),
  engine: 'auto',
};
const result: DeriveResult = await derive(options);
const key: Uint8Array = result.key;
const runs: number = result.iterations;
const form: EngineForm = result.engine;
const report: string | null = result.report;
const reportBytes: Uint8Array | null = result.reportBytes;
const problem: string | null = await check({password: new TextEncoder().encode('5s')});
const loaded: EngineForm = await loadEngine('portable');
const times: {simd: number | null; portable: number | null} = engineTimes();
const simd: boolean = simdSupported();
await derive({seconds: 1});
await derive({password: 'x', iterations: null, seconds: 3});
await derive({});
console.log(key, runs, form, report, reportBytes, problem, loaded, times, simd);
// @ts-expect-error the report is null where the program's command line could not carry the request
const reportText: string = result.report;
console.log(reportText);

try {
  await derive({iterations: 5, signal: AbortSignal.timeout(100)});
} catch (e: unknown) {
  if (!(e instanceof DOMException && e.name === 'TimeoutError')) throw e;
}

// @ts-expect-error a run count and a duration exclude each other
await derive({iterations: 1, seconds: 1});
// @ts-expect-error the salt is bytes, not text
await derive({salt: '00112233'});
// @ts-expect-error an engine form is "simd", "portable" or "auto"
await derive({engine: 'fast'});
// @ts-expect-error the options are an object
await derive('hunter2');
// @ts-expect-error the key is bytes
const text: string = result.key;
// @ts-expect-error progress is read-only
derive({onProgress: (p) => { p.runs = 0; }});
console.log(text);
