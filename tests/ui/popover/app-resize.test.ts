import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppResize } from '../../../ui/popover/app-resize';
import { popoverWindow } from '../../../ui/host/window';
import { installFakeHost, settle } from '../support/host-setup';
import { FakePopoverWindow } from './fake-popover-window';

let window: FakePopoverWindow;
let resize: AppResize;

beforeEach(() => {
  vi.useFakeTimers();
  window = new FakePopoverWindow(installFakeHost());
  resize = new AppResize(popoverWindow);
});

afterEach(() => {
  resize.dispose();
  vi.useRealTimers();
});

const heights = () => window.sizes.map((size) => size.height);

describe('following the content height', () => {
  it('content growing from 300 to 420 in three steps within 20 ms gives one resize at once and one 50 ms later', async () => {
    resize.observed({ height: 300, width: 320 });
    await settle();
    await vi.advanceTimersByTimeAsync(1000);
    window.sizes.length = 0;

    resize.observed({ height: 340, width: 320 });
    await vi.advanceTimersByTimeAsync(10);
    resize.observed({ height: 380, width: 320 });
    await vi.advanceTimersByTimeAsync(10);
    resize.observed({ height: 420, width: 320 });
    await settle();
    expect(heights()).toEqual([340]);

    await vi.advanceTimersByTimeAsync(29);
    expect(heights()).toEqual([340]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(heights()).toEqual([340, 420]);

    await vi.advanceTimersByTimeAsync(1000);
    expect(heights()).toEqual([340, 420]);
  });

  it.each([
    [
      'raises a fractional height to the next whole pixel',
      1,
      { width: 320, height: 400 },
      300.2,
      { width: 320, height: 301 },
    ],
    [
      'keeps a whole-number height',
      1,
      { width: 320, height: 400 },
      300,
      { width: 320, height: 300 },
    ],
    [
      'keeps the width, in logical units, on a 2x screen',
      2,
      { width: 640, height: 800 },
      250.5,
      { width: 320, height: 251 },
    ],
  ])('%s', async (_, scale, inner, contentHeight, expected) => {
    window.scaleFactor = scale;
    window.inner = inner;
    resize.observed({ height: contentHeight, width: 999 });
    await settle();
    expect(window.sizes).toEqual([expected]);
  });

  it('asks nothing of the window for an empty root view', async () => {
    resize.observed({ height: 0, width: 320 });
    await settle();
    expect(window.calls).toEqual([]);
  });

  it('drops a held-back size when the root view ends', async () => {
    resize.observed({ height: 300, width: 320 });
    await settle();
    resize.observed({ height: 310, width: 320 });
    resize.dispose();
    await vi.advanceTimersByTimeAsync(100);
    expect(heights()).toEqual([300]);
  });
});

describe('fitting a hidden window at once', () => {
  it('measures the content at the window’s logical width and sets its height without waiting', async () => {
    window.scaleFactor = 2;
    window.inner = { width: 640, height: 800 };
    resize.observed({ height: 300, width: 320 });
    await settle();
    const widths: number[] = [];
    await resize.fitNow((width) => {
      widths.push(width);
      return 412.4;
    });
    expect(widths).toEqual([320]);
    expect(window.sizes).toEqual([
      { width: 320, height: 300 },
      { width: 320, height: 413 },
    ]);
  });

  it('drops a size held back from before, which would undo the fit', async () => {
    resize.observed({ height: 300, width: 320 });
    await settle();
    resize.observed({ height: 310, width: 320 });
    await resize.fitNow(() => 450);
    await vi.advanceTimersByTimeAsync(100);
    expect(heights()).toEqual([300, 450]);
    // Later sizes still get through.
    resize.observed({ height: 470, width: 320 });
    await settle();
    expect(heights()).toEqual([300, 450, 470]);
  });

  it('leaves the window alone for an empty measure', async () => {
    await resize.fitNow(() => 0);
    expect(window.sizes).toEqual([]);
  });
});
