import type { ContentSize } from './resize-throttle';

/** Reports each change of the element's content box; returns the function that stops it. */
export function observeContentSize(
  element: Element,
  onSize: (size: ContentSize) => void,
): () => void {
  const observer = new ResizeObserver((entries) => {
    const last = entries[entries.length - 1];
    if (!last) return;
    const { height, width } = last.contentRect;
    onSize({ height, width });
  });
  observer.observe(element);
  return () => observer.disconnect();
}
