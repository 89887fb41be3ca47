// A plain static file server on a free port of the loopback address: the page must run
// from any such server, with nothing but its own folder.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// mounts: more folders, by the path they are served under ({ '/fixtures/': folder }).
export async function serveFolder(folder, mounts = {}) {
  const requested = [];
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requested.push(path);
    try {
      const mount = Object.keys(mounts).find(prefix => path.startsWith(prefix));
      const file = mount ? join(mounts[mount], path.slice(mount.length)) : join(folder, path);
      const body = await readFile(path.endsWith('/') ? file + '/index.html' : file);
      response.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requested,
    close: () => new Promise(resolve => server.close(resolve)),
  };
}
