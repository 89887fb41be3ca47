// Where the built site and the native program are: the repository's build tree, unless
// LUMIVO_SITE and LUMIVO_NATIVE say otherwise.
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const sitePath = process.env.LUMIVO_SITE || resolve(root, 'build/web/site');
export const nativeProgram = process.env.LUMIVO_NATIVE || resolve(root, 'build/test/bin/lumivo');
