// A JavaScript form of Vardhash as vardhash-conformance's function adapter:
// each request through its derive, one JSON object a line each way.
//
//   node javascript_adapter.js MODULE    the page's engine: its vardhash.js
//   node javascript_adapter.js --package PROJECT
//                                        the npm package, as installed in
//                                        the project folder PROJECT
'use strict';
const path = require('node:path');
const readline = require('node:readline');

function load(args) {
  if (args[0] === '--package')
    return require(require.resolve('vardhash', {paths: [path.resolve(args[1])]}));
  return require(path.resolve(args[0]));
}

async function main() {
  const vardhash = load(process.argv.slice(2));
  const lines = readline.createInterface({input: process.stdin, crlfDelay: Infinity});
  for await (const line of lines) {
    const request = JSON.parse(line);
    const result = await vardhash.derive({
      password: Uint8Array.from(Buffer.from(request.password, 'hex')),
      salt: request.salt === null ? null : Uint8Array.from(Buffer.from(request.salt, 'hex')),
      iterations: request.n,
    });
    process.stdout.write(JSON.stringify({key: Buffer.from(result.key).toString('hex')}) + '\n');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
