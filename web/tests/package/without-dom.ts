// The package's declarations need neither the DOM's nor Node's types: a
// program for any JavaScript engine checks against them alone.
import {derive} from 'vardhash';

export const key: Promise<Uint8Array> = derive({password: 'hunter2', iterations: 2}).then((r) => r.key);
