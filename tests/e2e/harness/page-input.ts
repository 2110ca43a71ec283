import type { CdpPage } from './cdp';
import { waitFor } from './processes';

/**
 * An element of the popover page, named by one selector per shadow root on the way down:
 * ['app-root', 'app-app-list', 'button.primary'] is the button inside the list page inside the
 * root view.
 */
export type ElementPath = readonly string[];

/** A page expression for the element at `path`, or null. */
export function elementAt(path: ElementPath): string {
  return `(${JSON.stringify(path)}).reduce(
    (node, selector) => node && (node.shadowRoot ?? node).querySelector(selector),
    document,
  )`;
}

/** Evaluates `body` (an expression over `element`) for the element at `path`; undefined while it is missing. */
export async function readElement<T>(
  page: CdpPage,
  path: ElementPath,
  body: string,
): Promise<T | undefined> {
  const value = await page.evaluate<T | null>(`(() => {
    const element = ${elementAt(path)};
    return element ? (${body}) : null;
  })()`);
  return value ?? undefined;
}

/** Clicks the middle of the element with the primary button, as the pointer would. */
export async function clickElement(page: CdpPage, path: ElementPath): Promise<void> {
  const centre = await waitFor(`the element ${path.join(' > ')}`, () =>
    readElement<{ x: number; y: number }>(
      page,
      path,
      `(() => {
        element.scrollIntoView({ block: 'nearest' });
        const box = element.getBoundingClientRect();
        return box.width > 0 && box.height > 0 ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : null;
      })()`,
    ),
  );
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...centre });
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, ...centre, button: 'left', clickCount: 1 });
  }
}

/** Clicks near the left edge of the element: on a time field, that is its hours part. */
export async function clickStartOf(page: CdpPage, path: ElementPath): Promise<void> {
  const point = await waitFor(`the element ${path.join(' > ')}`, () =>
    readElement<{ x: number; y: number }>(
      page,
      path,
      `(() => {
        const box = element.getBoundingClientRect();
        return box.width > 0 ? { x: box.x + 16, y: box.y + box.height / 2 } : null;
      })()`,
    ),
  );
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, ...point, button: 'left', clickCount: 1 });
  }
}

/** Types each character as a key press into whatever has the keyboard focus. */
export async function typeKeys(page: CdpPage, text: string): Promise<void> {
  for (const key of text) {
    const code = /\d/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`;
    const keyCode = key.toUpperCase().charCodeAt(0);
    await page.send('Input.dispatchKeyEvent', {
      type: 'keyDown',
      key,
      code,
      text: key,
      unmodifiedText: key,
      windowsVirtualKeyCode: keyCode,
      nativeVirtualKeyCode: keyCode,
    });
    await page.send('Input.dispatchKeyEvent', {
      type: 'keyUp',
      key,
      code,
      windowsVirtualKeyCode: keyCode,
    });
  }
}
