import { invoke, listen, type Unlisten } from './transport/calls';

export interface PhysicalSize {
  width: number;
  height: number;
}

/** The popover window. */
export const popoverWindow = {
  isVisible: (): Promise<boolean> => invoke<boolean>('window.isVisible'),
  show: (): Promise<null> => invoke('window.show'),
  hide: (): Promise<null> => invoke('window.hide'),
  setFocus: (): Promise<null> => invoke('window.setFocus'),
  scaleFactor: (): Promise<number> => invoke<number>('window.scaleFactor'),
  /** In physical pixels. */
  innerSize: (): Promise<PhysicalSize> => invoke<PhysicalSize>('window.innerSize'),
  /** In logical units. */
  setSize: (width: number, height: number): Promise<null> =>
    invoke('window.setSize', { width, height }),
  /** Places the window centred on the tray icon. */
  moveToTrayCenter: (): Promise<null> => invoke('positioner.moveToTrayCenter'),
  /** Focus gained (true) or lost (false). */
  onFocusChanged: (handler: (focused: boolean) => void): Unlisten =>
    listen<{ focused: boolean }>('window-focus', (event) => handler(event.focused)),
};
