import { describe, expect, it, vi } from 'vitest';
import { listenForEscape } from '../../../ui/popover/escape-key';

function keydown(key: string, options: { handled?: boolean; composing?: boolean } = {}): Event {
  const event = Object.assign(new Event('keydown', { cancelable: true }), {
    key,
    isComposing: !!options.composing,
  });
  if (options.handled) event.preventDefault();
  return event;
}

describe('listenForEscape', () => {
  it.each([
    ['Escape', keydown('Escape'), 1],
    ['another key', keydown('Enter'), 0],
    ['Escape that a part of the page has handled', keydown('Escape', { handled: true }), 0],
    ['Escape while an input method composes text', keydown('Escape', { composing: true }), 0],
  ])('%s', (_, event, calls) => {
    const target = new EventTarget();
    const onEscape = vi.fn();
    listenForEscape(target, onEscape);
    target.dispatchEvent(event);
    expect(onEscape).toHaveBeenCalledTimes(calls);
  });

  it('stops listening when told', () => {
    const target = new EventTarget();
    const onEscape = vi.fn();
    const stop = listenForEscape(target, onEscape);
    stop();
    target.dispatchEvent(keydown('Escape'));
    expect(onEscape).not.toHaveBeenCalled();
  });
});
