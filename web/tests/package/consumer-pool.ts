// The pool's functions, which every entry of the package exports (Node's
// worker threads; elsewhere checked and kept): declared whatever module
// resolution a project uses, Node's and a bundler's alike.
import {closePool, derive, poolIdleTime, poolSize, setPoolIdleTime, setPoolSize} from 'vardhash';
import type {DeriveResult} from 'vardhash';

setPoolSize(2);
const size: number = poolSize();
setPoolIdleTime(0);
const idle: number = poolIdleTime();
const result: Promise<DeriveResult> = derive({password: 'hunter2', iterations: 2});
const closed: Promise<void> = closePool();
// @ts-expect-error the size is a number
setPoolSize('2');
console.log(size, idle, result, closed);
