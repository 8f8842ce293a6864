// Vardhash for JavaScript: the npm package's entry for Node's `import`,
// the very module that `require` gives (node.cjs), so that a program that
// does both shares one pool of worker threads.
import vardhash from './node.cjs';

export const {derive, check, loadEngine, engineTimes, simdSupported, closePool, setPoolSize, poolSize,
              setPoolIdleTime, poolIdleTime} = vardhash;
