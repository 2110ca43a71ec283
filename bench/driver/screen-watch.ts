import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { Child } from '../../tests/e2e/harness/processes';
import { compareInk, type Pixels, type ScreenRect } from '../../tests/e2e/harness/screen-pixels';

/** A picture of the whole screen and the wall-clock time it was read back by. */
interface Frame {
  at: number;
  file: string;
  width: number;
  height: number;
}

// As in the whole-program test of the popover on screen: nearly all of the page's drawing.
const SHOWN = 0.9;

/** The rectangle of a screen picture (4 bytes a pixel, blue, green, red, unused) as RGBA. */
function crop(frame: Frame, rect: ScreenRect): Pixels {
  const screen = readFileSync(frame.file);
  const data = Buffer.alloc(rect.width * rect.height * 4);
  for (let y = 0; y < rect.height; y++) {
    for (let x = 0; x < rect.width; x++) {
      const from = ((rect.y + y) * frame.width + rect.x + x) * 4;
      const to = (y * rect.width + x) * 4;
      data[to] = screen[from + 2] ?? 0;
      data[to + 1] = screen[from + 1] ?? 0;
      data[to + 2] = screen[from] ?? 0;
      data[to + 3] = 255;
    }
  }
  return { width: rect.width, height: rect.height, data };
}

/**
 * Every distinct picture of the X screen while it runs (`kelo-bench-screen-probe`), to find when
 * a page's own pixels first reached the screen rather than when the page says it painted.
 */
export class ScreenWatch {
  private readonly frames: Frame[] = [];
  private readonly folder = mkdtempSync(join(tmpdir(), 'kelo-bench-screen-'));
  private readonly child: Child;

  private constructor(command: string, env: NodeJS.ProcessEnv) {
    const process = spawn(command, [this.folder], { env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.child = new Child(process, 'screen probe');
    if (process.stdout)
      createInterface({ input: process.stdout }).on('line', (line) => {
        const [word, at, file, width, height] = line.split(' ');
        if (word === 'frame' && file)
          this.frames.push({ at: Number(at), file, width: Number(width), height: Number(height) });
      });
  }

  static async start(command: string, env: NodeJS.ProcessEnv): Promise<ScreenWatch> {
    const watch = new ScreenWatch(command, env);
    await watch.child.lineMatching(/^ready$/);
    return watch;
  }

  /**
   * Stops watching and returns when the screen first showed the `rendered` page in `rect` at
   * or after `after`; undefined if it never did while watched.
   */
  async stop(rect: ScreenRect, rendered: Pixels, after: number): Promise<number | undefined> {
    this.child.process.stdin?.end();
    await this.child.exitWithin(5000);
    await this.child.stop();
    try {
      for (const frame of this.frames) {
        if (frame.at < after) continue;
        const { ink, shown } = compareInk(rendered, crop(frame, rect));
        if (ink > 0 && shown >= SHOWN) return frame.at;
      }
      return undefined;
    } finally {
      rmSync(this.folder, { recursive: true, force: true });
    }
  }
}
