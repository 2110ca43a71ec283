import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, resolve } from 'node:path';
import { build } from 'vite';
import { png } from './png';

const CONFIG = resolve(import.meta.dirname, '../preview/vite.config.ts');
const OUT = resolve(import.meta.dirname, '../../../build/pages-preview');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

// Stands in for the product picture while the UI's own is not in the build.
function stubPicture(): Buffer {
  return png(128, (x, y) => {
    const inside = (x - 63.5) ** 2 + (y - 63.5) ** 2 < 60 ** 2;
    return inside ? [40, 110, 220, 255] : [220, 230, 245, 255];
  });
}

/** Builds the page preview as the shipped UI is built (target Chromium 102). */
export async function buildPreview(): Promise<string> {
  await build({ configFile: CONFIG, logLevel: 'warn' });
  return OUT;
}

/** Serves the built preview on 127.0.0.1; resolves with its address and the server. */
export async function servePreview(root: string): Promise<{ url: string; server: Server }> {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    const send = (body: Buffer, type: string) => {
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(body);
    };
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    readFile(file).then(
      (body) => send(body, TYPES[extname(file)] ?? 'application/octet-stream'),
      () => {
        if (path === '/icons/kelo.png' && !existsSync(file)) send(stubPicture(), 'image/png');
        else response.writeHead(404).end();
      },
    );
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}`, server };
}
