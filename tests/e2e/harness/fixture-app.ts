import { chmodSync, copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

import { start, type Child } from './processes';

/** An application bundle under a home folder's `Applications/`, as the program discovers it. */
export interface FixtureApp {
  name: string;
  /** The bundle folder: what the program lists as the application's path. */
  path: string;
  executable: string;
  /** The PNG stored in the bundle's ICNS icon, base64: what the page should show. */
  iconPngBase64: string;
  /** Runs the bundle's executable (a copy of sleep) until it is stopped. */
  launch(): Child;
}

const ICON_PIXELS = 128;

/**
 * Builds `HOME/Applications/NAME.app` with an Info.plist naming its icon, an executable that
 * only sleeps, and an ICNS icon holding one 128-pixel PNG in the colour given.
 */
export function makeFixtureApp(
  home: string,
  name: string,
  rgb: [number, number, number],
): FixtureApp {
  const bundle = join(home, 'Applications', `${name}.app`);
  const contents = join(bundle, 'Contents');
  mkdirSync(join(contents, 'MacOS'), { recursive: true });
  mkdirSync(join(contents, 'Resources'), { recursive: true });

  const exeName = name.toLowerCase();
  writeFileSync(join(contents, 'Info.plist'), infoPlist(name, exeName));
  const executable = join(contents, 'MacOS', exeName);
  copyFileSync('/bin/sleep', executable);
  chmodSync(executable, 0o755);

  const png = solidPng(ICON_PIXELS, rgb);
  // No ".icns" in the plist: the program adds the extension.
  writeFileSync(join(contents, 'Resources', 'AppIcon.icns'), icns([['ic07', png]]));

  return {
    name,
    path: bundle,
    executable,
    iconPngBase64: png.toString('base64'),
    launch: () => start(name, executable, ['600']),
  };
}

function infoPlist(name: string, executable: string): string {
  return `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key>
  <string>${name}</string>
  <key>CFBundleExecutable</key>
  <string>${executable}</string>
  <key>CFBundleIconFile</key>
  <string>AppIcon</string>
</dict>
</plist>
`;
}

/** An ICNS file: the "icns" header, then each element as type, length and data. */
function icns(elements: [string, Buffer][]): Buffer {
  const parts = elements.map(([type, data]) => {
    const header = Buffer.alloc(8);
    header.write(type, 0, 'latin1');
    header.writeUInt32BE(8 + data.length, 4);
    return Buffer.concat([header, data]);
  });
  const body = Buffer.concat(parts);
  const header = Buffer.alloc(8);
  header.write('icns', 0, 'latin1');
  header.writeUInt32BE(8 + body.length, 4);
  return Buffer.concat([header, body]);
}

/** A square RGBA PNG of one opaque colour. */
export function solidPng(size: number, [r, g, b]: [number, number, number]): Buffer {
  const row = Buffer.alloc(1 + size * 4);
  for (let x = 0; x < size; x++) row.set([r, g, b, 255], 1 + x * 4);
  const pixels = Buffer.concat(Array.from({ length: size }, () => row));
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = (CRC_TABLE[(crc ^ byte) & 0xff] ?? 0) ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}
