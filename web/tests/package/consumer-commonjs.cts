// A CommonJS user of the npm package (require, through the exports map's
// "require" condition), checked with tsc --noEmit --strict: Node's entry,
// with its pool of worker threads.
import vardhash = require('vardhash');

async function main(): Promise<void> {
  vardhash.setPoolSize(2);
  const size: number = vardhash.poolSize();
  vardhash.setPoolIdleTime(1000);
  const idle: number = vardhash.poolIdleTime();
  const result: vardhash.DeriveResult = await vardhash.derive({password: new Uint8Array([0, 1]), iterations: 1});
  const report: string | null = result.report;
  // @ts-expect-error the report is null where the program has none
  const text: string = result.report;
  console.log(size, idle, report, text);
  await vardhash.closePool();
}
main();
