
/**
 * Sets the number of worker threads the package keeps for its
 * derivations in Node: by default as many as the machine's processors
 * (os.availableParallelism()). Each thread derives one request at a time;
 * requests beyond the pool wait in order. Threads left idle hold no
 * process open and end after a while. A whole number from 1 to 256, else
 * a TypeError or RangeError.
 */
export function setPoolSize(size: number): void;

/** The number of worker threads the pool may keep. */
export function poolSize(): number;
