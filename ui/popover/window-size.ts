import type { PhysicalSize } from '../host/window';

/** The window operations that fitting the height needs. */
export interface SizableWindow {
  scaleFactor(): Promise<number>;
  innerSize(): Promise<PhysicalSize>;
  setSize(width: number, height: number): Promise<null>;
}

/** The window's width in logical units. */
export function logicalWidth(inner: PhysicalSize, scaleFactor: number): number {
  return inner.width / (scaleFactor > 0 ? scaleFactor : 1);
}

/**
 * The window's logical size for a content height: the width stays what the window has, the
 * height is the content's raised to the next whole pixel so nothing is cut off.
 */
export function fittedSize(
  contentHeight: number,
  inner: PhysicalSize,
  scaleFactor: number,
): { width: number; height: number } {
  return { width: logicalWidth(inner, scaleFactor), height: Math.ceil(contentHeight) };
}
