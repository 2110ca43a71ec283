import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';

/** Set (to 1) by `npm run test:pages:baselines`: the pictures taken become the new baselines. */
const RENEW_BASELINES = process.env['KELO_RENEW_BASELINES'] === '1';

/**
 * Per-pixel colour distance pixelmatch ignores (0 to 1): anti-aliasing and rounding that a font
 * rasteriser may vary, not a changed colour.
 */
const PIXEL_THRESHOLD = 0.12;
/** Share of pixels that may differ beyond that: a few glyph edges, never a lost colour or shift. */
const MAX_DIFF_RATIO = 0.002;

export interface Comparison {
  readonly differing: number;
  readonly ratio: number;
}

/**
 * Compares a screenshot with its committed baseline; throws with a readable message when they
 * differ more than the tolerance, leaving the picture and a difference image beside `failures`.
 */
export async function matchBaseline(
  actual: Buffer,
  baselinePath: string,
  failures: string,
): Promise<Comparison> {
  if (RENEW_BASELINES) {
    await mkdir(dirname(baselinePath), { recursive: true });
    await writeFile(baselinePath, actual);
    return { differing: 0, ratio: 0 };
  }
  if (!existsSync(baselinePath))
    throw new Error(`No baseline ${baselinePath}: run npm run test:pages:baselines`);
  const expected = PNG.sync.read(await readFile(baselinePath));
  const taken = PNG.sync.read(actual);
  await mkdir(dirname(failures), { recursive: true });
  if (expected.width !== taken.width || expected.height !== taken.height) {
    await writeFile(`${failures}-actual.png`, actual);
    throw new Error(
      `Size ${taken.width}x${taken.height} differs from the baseline's ${expected.width}x${expected.height}`,
    );
  }
  const diff = new PNG({ width: taken.width, height: taken.height });
  const differing = pixelmatch(expected.data, taken.data, diff.data, taken.width, taken.height, {
    threshold: PIXEL_THRESHOLD,
  });
  const ratio = differing / (taken.width * taken.height);
  if (ratio > MAX_DIFF_RATIO) {
    await writeFile(`${failures}-actual.png`, actual);
    await writeFile(`${failures}-diff.png`, PNG.sync.write(diff));
    throw new Error(
      `${differing} pixels (${(ratio * 100).toFixed(2)} %) differ from ${baselinePath}; see ${failures}-diff.png`,
    );
  }
  return { differing, ratio };
}
