// A small HTTP server that derives with the package it is given, over
// the node:http it is given (the server's entries, server.cjs and
// server.mjs, give both as require and import find them; this file
// requires nothing, so that a bundle of ES modules takes it as it is): GET /key?password=P&iterations=N answers
// the key in hexadecimal, /health answers "ok". On SIGTERM it stops taking
// connections and closes the package's pool, whose derivations under way
// answer 503, and the process ends by itself.
'use strict';

module.exports = function serve({closePool, derive}, http) {
  async function answer(request, response) {
    // One request a connection, so that the server's close ends them all.
    response.setHeader('Connection', 'close');
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/health') {
      response.end('ok\n');
      return;
    }
    try {
      const {key} = await derive({password: url.searchParams.get('password'),
                                  iterations: Number(url.searchParams.get('iterations'))});
      response.end(Buffer.from(key).toString('hex') + '\n');
    } catch (e) {
      response.statusCode = e.name === 'AbortError' ? 503 : 500;
      response.end(`${e.name}: ${e.message}\n`);
    }
  }

  const server = http.createServer(answer);
  server.listen(0, '127.0.0.1', () => console.log(`listening on ${server.address().port}`));
  process.once('SIGTERM', async () => {
    server.close();
    await closePool();
    console.log('closed');
  });
};
