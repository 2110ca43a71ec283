import { describe, expect, it } from 'vitest';
import { renderSettled } from '../../../ui/popover/render-settled';

/** Just enough of a Lit element: its children, its shadow root, and a pending update. */
class FakeElement {
  readonly children: FakeElement[] = [];
  shadowRoot: { children: FakeElement[] } | null = null;
  isUpdatePending = false;
  updateComplete: Promise<boolean> = Promise.resolve(true);
  rendered = 0;

  /** An update that renders after a few microtasks and then runs `then` (a child's own update, say). */
  update(then: () => void = () => undefined): void {
    this.isUpdatePending = true;
    this.updateComplete = (async () => {
      for (let tick = 0; tick < 3; tick++) await Promise.resolve();
      this.rendered++;
      this.isUpdatePending = false;
      then();
      return true;
    })();
  }
}

const settled = (root: FakeElement) => renderSettled(root as unknown as Element);

describe('renderSettled', () => {
  it('waits for updates nested in shadow roots, including those an update starts', async () => {
    const root = new FakeElement();
    const page = new FakeElement();
    const calendar = new FakeElement();
    root.shadowRoot = { children: [page] };
    page.shadowRoot = { children: [calendar] };
    // The page's first render gives the calendar its values, which it then renders.
    page.update(() => calendar.update());

    await settled(root);
    expect([page.rendered, calendar.rendered]).toEqual([1, 1]);
  });

  it('finds pending updates among light-DOM children too', async () => {
    const root = new FakeElement();
    const child = new FakeElement();
    root.children.push(child);
    child.update();
    await settled(root);
    expect(child.rendered).toBe(1);
  });

  it('gives up on an element that keeps asking for updates', async () => {
    const root = new FakeElement();
    const restless = (): void => {
      if (root.rendered < 100) root.update(restless);
    };
    restless();
    await settled(root);
    expect(root.rendered).toBeLessThan(100);
  });
});
