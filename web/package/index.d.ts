// Vardhash for JavaScript: the iterated, memory-hard scrypt of the
// Vardhash program (scrypt with N = 512, r = 256, p = 1 and a 32-byte
// output, each run salted with the previous run's output, all outputs
// XOR-ed), computed by the program's own engine as WebAssembly.

/** An engine form: WebAssembly SIMD, or portable WebAssembly. Both give the same bytes. */
export type EngineForm = 'simd' | 'portable';

/** The state of a derivation after a run. */
export interface Progress {
  /** The runs done so far. */
  readonly runs: number;
  /** The milliseconds since the derivation began. */
  readonly elapsedMs: number;
}

/**
 * What derive needs of an abort signal. Both the DOM's and Node's
 * AbortSignal are one.
 */
export interface AbortSignalLike {
  readonly aborted: boolean;
  readonly reason?: unknown;
  addEventListener(type: 'abort', listener: () => void): void;
  removeEventListener(type: 'abort', listener: () => void): void;
}

interface CommonOptions {
  /**
   * The password: a string (taken as UTF-8) or its bytes (a Uint8Array of
   * any realm, a Buffer among them). Empty when left out.
   */
  password?: string | Uint8Array;
  /** The salt, exactly 32 bytes; none when left out (not 32 zero bytes). */
  salt?: Uint8Array | null;
  /**
   * Called after every run, before the next one starts: its time counts
   * toward a duration (no run starts once the duration has passed, the
   * callback's time included). An exception it throws stops the
   * derivation, which rejects with it.
   */
  onProgress?: (progress: Progress) => void;
  /**
   * Stops the derivation between two runs (or while it waits for its
   * engine or its turn); derive then rejects with the signal's reason, an
   * AbortError DOMException unless the caller gave another.
   */
  signal?: AbortSignalLike | null;
  /** The engine form; "auto" (the default) times both and keeps the faster. */
  engine?: EngineForm | 'auto';
}

/**
 * What to derive: the password (any bytes), the salt (32 bytes, or none),
 * and either a run count (iterations) or a duration (seconds), not both;
 * with neither, the program's 5 seconds.
 */
export type DeriveOptions = CommonOptions & (
  | {
    /** The run count, from 1 to 4294967295. */
    iterations: number;
    seconds?: null;
  }
  | {
    iterations?: null;
    /**
     * The duration in seconds, from 1 to 4294967295: the first run always,
     * and another only while the duration has not passed.
     */
    seconds: number;
  }
  | {iterations?: null; seconds?: null}
);

/**
 * The result of a derivation. Printed (console.log, util.inspect) or
 * turned into JSON, it shows neither the key nor the report (which echoes
 * the password); they are read by name, and postMessage and the spread
 * operator take every field.
 */
export interface DeriveResult {
  /** The 32-byte key: the program's Output Key. */
  key: Uint8Array;
  /** The runs done: the count asked for, or those that fitted the duration. */
  iterations: number;
  /** The milliseconds the derivation took. */
  elapsedMs: number;
  /**
   * The program's report for the same request (CR LF line ends), as the
   * program prints it for the command line "vardhash PASSWORD [SALT]
   * [Ni|Ns]". It shows the password. null where that command line could not
   * carry the request (check says why): a password the program would read
   * as a salt, a count or a duration, one with a zero byte or that cannot
   * be quoted, or one that makes the line longer than 300 bytes. The key
   * is derived all the same; the program has no report for it.
   */
  report: string | null;
  /** The report's exact bytes (null with report). */
  reportBytes: Uint8Array | null;
  /** The engine form that derived the key. */
  engine: EngineForm;
}

/**
 * Derives the key of any password and salt. The promise resolves once the
 * derivation has ended. It rejects with a TypeError for an option of the
 * wrong type and a RangeError for a value out of range, each message
 * naming the value as given; with the signal's reason when aborted. In
 * Node the derivation runs on a worker thread of the package's pool (see
 * setPoolSize), and the calling thread is never held. Elsewhere (browsers,
 * Deno) derivations asked for at once run one after another on the
 * calling thread, each run holding it for one call into the engine (some
 * tens of milliseconds), with the event loop going on between runs; a
 * page keeps its main thread free by deriving in a Worker.
 */
export function derive(options: DeriveOptions): Promise<DeriveResult>;

/**
 * Whether the program's own command line could carry the request: null
 * when it could (derive then gives the program's report), else why not,
 * as a sentence (the message with which the page refuses it). For options
 * derive refuses, derive's message. onProgress and signal are not used.
 */
export function check(options: DeriveOptions): Promise<string | null>;

/**
 * Loads an engine form ahead of the first derivation and runs the
 * program's start-up self-test in it; "auto" (the default) times both
 * forms and keeps the faster. Resolves to the form loaded.
 */
export function loadEngine(engine?: EngineForm | 'auto'): Promise<EngineForm>;

/**
 * The milliseconds of a run's ROMix as "auto" timed each form (null for a
 * form it did not time).
 */
export function engineTimes(): {simd: number | null; portable: number | null};

/** Whether this WebAssembly engine runs the SIMD form. */
export function simdSupported(): boolean;

/**
 * Stops every derivation: those waiting for their turn reject at once with
 * an AbortError DOMException, those under way stop after their run in
 * progress and reject with one. In Node the pool's worker threads end (the
 * process may then exit); elsewhere the engines are released. Resolves
 * once everything has ended. A later derivation starts afresh.
 */
export function closePool(): Promise<void>;

/**
 * Sets the number of worker threads the package keeps for its
 * derivations in Node: by default one fewer than the machine's
 * processors (os.availableParallelism()), at least one, so that the
 * calling thread's event loop keeps a processor. Each thread derives one
 * request at a time; requests beyond the pool wait in order. A whole
 * number from 1 to 256, else a TypeError or RangeError. Outside Node there
 * is no pool (derivations take turns on the calling thread): the size is
 * checked and kept, and changes nothing.
 */
export function setPoolSize(size: number): void;

/** The number of worker threads the pool may keep. */
export function poolSize(): number;

/**
 * Sets how long, in milliseconds, a worker thread of Node's pool that has
 * nothing to do is kept before it ends (10,000 by default; 0 ends it at
 * once). An idle thread never holds the process open. A whole number from
 * 0 to 2147483647, else a TypeError or RangeError. Outside Node it is
 * checked and kept, and changes nothing.
 */
export function setPoolIdleTime(milliseconds: number): void;

/** How long an idle worker thread is kept, in milliseconds. */
export function poolIdleTime(): number;
