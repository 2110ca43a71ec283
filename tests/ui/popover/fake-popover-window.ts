import type { FakeHost } from '../fakes/fake-host';

/**
 * The shell's popover window: hidden at first, placed by the positioner, focused on request.
 * `calls` lists the window operations in the order they arrived.
 */
export class FakePopoverWindow {
  visible = false;
  focused = false;
  scaleFactor = 1;
  /** Physical pixels. */
  inner = { width: 320, height: 400 };
  readonly calls: string[] = [];
  /** Logical sizes asked for. */
  readonly sizes: { width: number; height: number }[] = [];

  constructor(private readonly host: FakeHost) {
    const op = (name: string, act: () => unknown) => {
      host.handle(name, () => {
        this.calls.push(name);
        return act() ?? null;
      });
    };
    op('window.isVisible', () => this.visible);
    op('window.show', () => void (this.visible = true));
    op('window.hide', () => {
      this.visible = false;
      this.focused = false;
    });
    op('window.setFocus', () => void (this.focused = true));
    op('window.scaleFactor', () => this.scaleFactor);
    op('window.innerSize', () => this.inner);
    op('positioner.moveToTrayCenter', () => undefined);
    host.handle('window.setSize', (args) => {
      this.calls.push('window.setSize');
      const size = { width: args['width'] as number, height: args['height'] as number };
      this.sizes.push(size);
      this.inner = { width: size.width * this.scaleFactor, height: size.height * this.scaleFactor };
      return null;
    });
  }

  /** The user clicks somewhere else. */
  loseFocus(): void {
    this.focused = false;
    this.host.emit('window-focus', { focused: false });
  }

  gainFocus(): void {
    this.focused = true;
    this.host.emit('window-focus', { focused: true });
  }
}
