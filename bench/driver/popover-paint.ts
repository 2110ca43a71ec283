import { CdpPage } from '../../tests/e2e/harness/cdp';
import { sleep, waitFor } from '../../tests/e2e/harness/processes';
import { renderedPixels, type Pixels } from '../../tests/e2e/harness/screen-pixels';

const POPOVER_URL = 'kelo://app/';
const POLL_MS = 10;

// Resolves two frames after the page is visible and shows the About page, with the page's
// clock at each step. Hidden pages run no frames, so a hidden page waits for its visibilitychange; a visible
// one looks again each frame until the page is there. Pages keep their views in shadow roots.
const aboutPainted = `new Promise((resolve) => {
  const find = (root) => {
    if (root.querySelector('app-about')) return true;
    for (const element of root.querySelectorAll('*'))
      if (element.shadowRoot && find(element.shadowRoot)) return true;
    return false;
  };
  let done = false;
  let visibleAt = 0;
  const check = () => {
    if (done || document.visibilityState !== 'visible') return;
    visibleAt = visibleAt || Date.now();
    if (!find(document)) { requestAnimationFrame(check); return; }
    done = true;
    const foundAt = Date.now();
    document.removeEventListener('visibilitychange', check);
    requestAnimationFrame(() => requestAnimationFrame(() =>
      resolve({ visibleAt, foundAt, paintedAt: Date.now() })));
  };
  document.addEventListener('visibilitychange', check);
  check();
})`;

/** The popover's page target, or undefined while there is none (or no DevTools port yet). */
export async function popoverPage(debugPort: number): Promise<CdpPage | undefined> {
  try {
    return await CdpPage.connect(debugPort, POPOVER_URL);
  } catch {
    return undefined;
  }
}

/** The page's own clock at each step of its painting. */
export interface PaintSteps {
  visibleAt: number;
  foundAt: number;
  paintedAt: number;
}

/**
 * Watches for the About page to be painted, connecting to the popover's page as soon as its
 * target appears (a popover process that starts on the click has none before). `attempted`
 * settles after the first try, so a page that is already there is watched before the click.
 * `painted` resolves with the page's steps, the driver's clock when it heard of them, and the
 * page as its renderer draws it (to look for on the screen).
 */
export function watchAboutPainted(
  debugPort: number,
  timeoutMs = 30000,
): {
  attempted: Promise<void>;
  painted: Promise<{ at: number; steps: PaintSteps; rendered: Pixels }>;
} {
  let firstTry: () => void = () => undefined;
  const attempted = new Promise<void>((resolve) => (firstTry = resolve));
  const painted = (async () => {
    const deadline = Date.now() + timeoutMs;
    let page: CdpPage | undefined;
    try {
      while (Date.now() < deadline) {
        page ??= await popoverPage(debugPort);
        firstTry();
        if (page) {
          try {
            const steps = await withDeadline(page.evaluate<PaintSteps>(aboutPainted), deadline);
            const at = Date.now();
            return { at, steps, rendered: await renderedPixels(page) };
          } catch {
            // A page still loading replaces its document: watch the new one.
            page.close();
            page = undefined;
          }
        }
        await sleep(POLL_MS);
      }
      throw new Error(`the About page was not painted within ${timeoutMs} ms`);
    } finally {
      firstTry();
      page?.close();
    }
  })();
  return { attempted, painted };
}

function withDeadline<T>(promise: Promise<T>, deadline: number): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('past the deadline')), deadline - Date.now());
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Hides the popover the way a person does, with Escape, and waits until its page is hidden. */
export async function hidePopover(debugPort: number): Promise<void> {
  const page = await waitFor('the popover page', () => popoverPage(debugPort));
  try {
    await page.evaluate(
      `window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })), true`,
    );
    await waitFor('the popover to hide', async () =>
      (await page.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined,
    );
  } finally {
    page.close();
  }
}
