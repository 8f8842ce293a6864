// The server (serve.cjs) as an ES module, with the package imported.
import http from 'node:http';
import * as vardhash from 'vardhash';
import serve from './serve.cjs';

serve(vardhash, http);
