import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { PNG } from 'pngjs';

import type { CdpPage } from './cdp';

const run = promisify(execFile);

/** An image as 4 bytes a pixel, red, green, blue and alpha, row after row (as pngjs holds it). */
export interface Pixels {
  width: number;
  height: number;
  data: Buffer;
}

/** A rectangle of the screen in its own pixels. */
export interface ScreenRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** What the X server shows in `rect` of the display, read as a person's screenshot tool does. */
export async function screenPixels(display: string, rect: ScreenRect): Promise<PNG> {
  const { stdout } = await run(
    'import',
    [
      '-display',
      display,
      '-window',
      'root',
      '-crop',
      `${rect.width}x${rect.height}+${rect.x}+${rect.y}`,
      '+repage',
      'png:-',
    ],
    { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 },
  );
  return PNG.sync.read(stdout);
}

/** The page as its renderer draws it, whatever reaches the screen. */
export async function renderedPixels(page: CdpPage): Promise<PNG> {
  const { data } = (await page.send('Page.captureScreenshot', { format: 'png' })) as {
    data: string;
  };
  return PNG.sync.read(Buffer.from(data, 'base64'));
}

// A channel may differ this much before two pixels count as different colours: more than the
// rounding of a compositor, less than the page's faintest text on its background.
const SAME_COLOUR = 24;

function sameColour(a: Buffer, i: number, b: Buffer, j: number): boolean {
  for (let c = 0; c < 3; c++)
    if (Math.abs((a[i + c] ?? 0) - (b[j + c] ?? 0)) > SAME_COLOUR) return false;
  return true;
}

/** The colour most pixels of the image have: the page's background. */
function commonestColour(image: Pixels): number {
  const counts = new Map<number, number>();
  const { data } = image;
  for (let i = 0; i < data.length; i += 4) {
    const key = ((data[i] ?? 0) << 16) | ((data[i + 1] ?? 0) << 8) | (data[i + 2] ?? 0);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let best = 0;
  let most = -1;
  for (const [key, count] of counts) if (count > most) [best, most] = [key, count];
  return best;
}

/** How much of the page's drawing (everything but its background) the screen shows. */
export interface InkComparison {
  /** Pixels of the rendered page that are not its background colour. */
  ink: number;
  /** The share of those that the screen shows in the same colour, from 0 to 1. */
  shown: number;
}

/**
 * Compares the screen with the page's own rendering, pixel for pixel, on the page's ink only: a
 * window that shows just the background (or a faint ghost of the page) scores near 0, the page
 * itself near 1. The two images have the window's size; corners cut by the window's rounded
 * shape are a few pixels.
 */
export function compareInk(rendered: Pixels, screen: Pixels): InkComparison {
  const background = commonestColour(rendered);
  const bg = Buffer.from([(background >> 16) & 255, (background >> 8) & 255, background & 255]);
  const width = Math.min(rendered.width, screen.width);
  const height = Math.min(rendered.height, screen.height);
  let ink = 0;
  let shown = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const r = (y * rendered.width + x) * 4;
      if (sameColour(rendered.data, r, bg, 0)) continue;
      ink++;
      if (sameColour(rendered.data, r, screen.data, (y * screen.width + x) * 4)) shown++;
    }
  }
  return { ink, shown: ink ? shown / ink : 0 };
}
