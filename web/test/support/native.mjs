// The native program, headless, on the same script: its standard output, its shots and its X-rays.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { readIndexedPng, readRgbPng } from './indexed-png.mjs';
import { nativeProgram } from './paths.mjs';

// The views each `xray NAME` writes as NAME-VIEW.png.
export const xrayViews = ['depth', 'faces', 'copies', 'palette', 'maps'];

// Returns { status, output, shots: { NAME: { width, height, indices, palette } },
// xrays: { NAME: { json (NAME.json parsed), bins (NAME-bins.png), views: { VIEW: { width, height, rgb } } } } }.
export function runNative(script, shotNames, options = [], xrayNames = []) {
  const folder = mkdtempSync(join(tmpdir(), 'lumivo-native-'));
  try {
    const run = spawnSync(nativeProgram, ['--backend', 'headless', ...options, '--script', script], {
      cwd: folder,
      encoding: 'latin1',
      timeout: 120000,
    });
    if (run.error) throw run.error;
    const shots = {};
    for (const name of shotNames) {
      shots[name] = readIndexedPng(readFileSync(join(folder, name)));
      // A text-mode shot has its lines beside it.
      const text = join(folder, name.replace(/\.png$/, '.txt'));
      if (existsSync(text)) shots[name].text = readFileSync(text, 'latin1');
    }
    const xrays = {};
    for (const name of xrayNames) {
      const views = {};
      for (const view of [...xrayViews, 'timing']) views[view] = readRgbPng(readFileSync(join(folder, `${name}-${view}.png`)));
      xrays[name] = {
        json: JSON.parse(readFileSync(join(folder, name + '.json'), 'utf8')),
        bins: readIndexedPng(readFileSync(join(folder, name + '-bins.png'))),
        views,
      };
    }
    return { status: run.status, output: run.stdout, errors: run.stderr, shots, xrays };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A 6-bit DAC component as the shots' palettes have it.
export const dacTo8Bit = c => Math.floor((c * 255 + 31) / 63);
