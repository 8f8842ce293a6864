// Processor time of a browser's processes, from Linux's /proc: for the
// speed comparison, the page's start-up and the stop of a cancelled
// derivation, where the wall clock also counts the time a thread waited
// for a core on a shared machine.
'use strict';
const fs = require('fs');

// The process root and all its descendants.
function processTree(root) {
  const parent = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process has ended
    }
  }
  const inTree = (pid) => pid === root || (parent.has(pid) && pid > 1 && inTree(parent.get(pid)));
  return [...parent.keys()].filter(inTree);
}

// The processes of the tree whose command line holds the text.
function processesWith(root, text) {
  return processTree(root).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(text);
    } catch {
      return false;
    }
  });
}

// The processor time so far of every thread of the processes in pids, in
// nanoseconds by thread (/proc/PID/task/TID/schedstat: time on a CPU).
function threadTimes(pids) {
  const times = new Map();
  for (const pid of pids) {
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;  // the process has ended
    }
    for (const tid of tasks) {
      try {
        times.set(tid, Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]));
      } catch {
        // the thread has ended
      }
    }
  }
  return times;
}

// The processor time between two threadTimes, in milliseconds, thread by
// thread: a thread that ended in between takes its whole past with it from
// any sum, so only the threads still there count, each from its start or
// from the first reading.
function processorMsBetween(before, after) {
  let ns = 0;
  for (const [tid, time] of after) ns += time - (before.get(tid) || 0);
  return ns / 1e6;
}

// The processor, as every figure of speed is reported with it.
function processorName() {
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const field = (name) => (new RegExp(`^${name}\\s*: (.*)$`, 'm').exec(cpu) || [])[1];
  return `${field('model name')} (family ${field('cpu family')}, model ${field('model')})`;
}

module.exports = {processTree, processesWith, threadTimes, processorMsBetween, processorName};
