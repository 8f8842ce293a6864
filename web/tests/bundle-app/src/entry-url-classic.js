// The app for webpack, which bundles a worker named by new URL(...) as a
// classic script.
import {runChecks} from './app.js';

runChecks(() => new Worker(new URL('./worker.js', import.meta.url)));
