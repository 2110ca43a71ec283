/**
 * Calls `onEscape` for each press of Escape that reaches `target` unhandled: a part of a page
 * that uses Escape itself (closing a list, say) prevents the default, and an input method
 * composing text keeps the key.
 */
export function listenForEscape(target: EventTarget, onEscape: () => void): () => void {
  const listener = (event: Event): void => {
    const key = event as KeyboardEvent;
    if (key.key !== 'Escape' || key.defaultPrevented || key.isComposing) return;
    onEscape();
  };
  target.addEventListener('keydown', listener);
  return () => target.removeEventListener('keydown', listener);
}
