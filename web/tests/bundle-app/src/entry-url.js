// The app, its worker named where the page starts it: new Worker(new
// URL('./worker.js', import.meta.url)). vite bundles the script it names;
// for esbuild and rollup the worker is an entry of its own, whose bundle,
// worker.js, lies beside this one's.
import {runChecks} from './app.js';

runChecks(() => new Worker(new URL('./worker.js', import.meta.url), {type: 'module'}));
