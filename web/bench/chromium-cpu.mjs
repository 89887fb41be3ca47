// The CPU time of a headless Chromium's processes and threads, for the page's benchmarks.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'latin1' }));
export const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const read = path => { try { return readFileSync(path, 'latin1'); } catch { return null; } };
const statFields = text => text.slice(text.lastIndexOf(') ') + 2).split(' ');

// Every thread of this browser's processes (the descendants of this node process):
// tid -> { kind, thread, ticks }.
export function threadTicks() {
  const parents = new Map();
  for (const pid of readdirSync('/proc').filter(name => /^[0-9]+$/.test(name))) {
    const stat = read(`/proc/${pid}/stat`);
    if (stat) parents.set(Number(pid), Number(statFields(stat)[1]));
  }
  const descends = pid => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  const threads = new Map();
  for (const pid of parents.keys()) {
    if (!descends(pid)) continue;
    const command = (read(`/proc/${pid}/cmdline`) || '').split(/[\0 ]/);  // Chromium rewrites its arguments as one line
    const type = command.find(arg => arg.startsWith('--type='));
    const kind = type ? type.slice(7) + (command.includes('--utility-sub-type=network.mojom.NetworkService') ?
      ' (network)' : command.some(arg => arg.startsWith('--utility-sub-type=')) ? ' (other)' : '') : 'browser';
    let tids = [];
    try { tids = readdirSync(`/proc/${pid}/task`); } catch {}
    for (const tid of tids) {
      const stat = read(`/proc/${pid}/task/${tid}/stat`);
      if (!stat) continue;
      const fields = statFields(stat);
      const thread = (read(`/proc/${pid}/task/${tid}/comm`) || '?').trim().replace(/[0-9]+$/, '');
      threads.set(`${pid}/${tid}`, { kind, thread, ticks: Number(fields[11]) + Number(fields[12]) });
    }
  }
  return threads;
}

// The share of one core each kind of process and each thread (by name) took between two
// threadTicks() over secondsTaken, and the whole browser's.
export function spent(before, after, secondsTaken) {
  const byKind = new Map(), byThread = new Map();
  let total = 0;
  for (const [id, { kind, thread, ticks }] of after) {
    const share = (ticks - (before.get(id)?.ticks || 0)) / hz / secondsTaken;
    total += share;
    byKind.set(kind, (byKind.get(kind) || 0) + share);
    const name = `${kind}: ${thread}`;
    byThread.set(name, (byThread.get(name) || 0) + share);
  }
  return { total, byKind, byThread };
}

const percent = share => (100 * share).toFixed(1).padStart(5) + ' %';

// Prints the medians of some spent() results (each may hold passes, a rate): the whole
// browser, each kind of process, and the threads that took at least 0.2 % of a core.
export function report(label, results) {
  console.log(`${label}: all of Chromium ${percent(median(results.map(r => r.total)))}, ` +
    (results[0].passes === undefined ? '' : `${median(results.map(r => r.passes)).toFixed(1)} passes/s`));
  const medianOf = (key, name) => median(results.map(r => r[key].get(name) || 0));
  const kinds = [...new Set(results.flatMap(r => [...r.byKind.keys()]))];
  for (const kind of kinds.sort((a, b) => medianOf('byKind', b) - medianOf('byKind', a))) {
    console.log(`  ${percent(medianOf('byKind', kind))}  ${kind}`);
  }
  const threads = [...new Set(results.flatMap(r => [...r.byThread.keys()]))]
    .map(name => [name, medianOf('byThread', name)]).filter(([, share]) => share >= 0.002)
    .sort((a, b) => b[1] - a[1]);
  for (const [name, share] of threads) console.log(`      ${percent(share)}  ${name}`);
}
