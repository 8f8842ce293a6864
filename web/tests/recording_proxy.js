// A proxy on the loopback interface that records every request a browser
// asks it to carry and carries none: set as the browser's HTTP and HTTPS
// proxy, it sees each request the browser would send over the network.
'use strict';
const http = require('http');

async function startRecordingProxy() {
  const requested = [];
  const server = http.createServer((request, response) => {
    requested.push(request.url);
    response.writeHead(502).end();
  });
  server.on('connect', (request, socket) => {
    requested.push(`https://${request.url}`);
    socket.end('HTTP/1.1 502 Bad Gateway\r\n\r\n');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {requested, host: '127.0.0.1', port: server.address().port, close: () => server.close()};
}

module.exports = {startRecordingProxy};
