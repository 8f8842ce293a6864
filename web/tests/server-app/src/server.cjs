// The server (serve.cjs) in CommonJS, with the package required.
'use strict';
require('./serve.cjs')(require('vardhash'), require('node:http'));
