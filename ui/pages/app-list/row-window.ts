import { LIST_HEIGHT, LIST_PADDING, ROW_HEIGHT } from './app-list-styles';

/** How far below the visible part rows are built in advance. */
const BUILD_AHEAD_PX = LIST_HEIGHT;

/** Rows needed to fill an unscrolled list and the part below it that is built ahead. */
export function initialRows(): number {
  return Math.ceil((LIST_HEIGHT + BUILD_AHEAD_PX - LIST_PADDING) / ROW_HEIGHT);
}

/** Rows needed to fill the visible part of the list and the part below it that is built ahead. */
export function rowsToReach(list: HTMLElement): number {
  return Math.ceil(
    (list.scrollTop + list.clientHeight + BUILD_AHEAD_PX - LIST_PADDING) / ROW_HEIGHT,
  );
}

/** The height that stands in for the rows not built yet, so the scroll bar shows the whole list. */
export function restHeight(shownRows: number, builtRows: number): number {
  return (shownRows - Math.min(builtRows, shownRows)) * ROW_HEIGHT + LIST_PADDING;
}

/** Whether the list holds more rows than it shows at once; only then is a filter worth having. */
export function overflowsList(rows: number): boolean {
  return rows >= Math.floor((LIST_HEIGHT - LIST_PADDING) / ROW_HEIGHT) + 1;
}
