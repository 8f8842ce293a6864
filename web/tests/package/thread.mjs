// The package in a worker_threads worker, as a server that keeps its event
// loop free would call it: derives what workerData asks for and posts the
// key and the run count.
import {parentPort, workerData} from 'node:worker_threads';
import {derive} from 'vardhash';

const {key, iterations} = await derive(workerData);
parentPort.postMessage({key, iterations});
