/** What a key press on the page means to the list's filter field. */
export interface TypedKey {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly isComposing: boolean;
  readonly defaultPrevented: boolean;
}

/**
 * Whether a key press elsewhere on the page should go to the filter field: one typed character
 * without a command modifier. Space stays with the focused element, where it ticks a row.
 */
export function typesIntoFilter(event: TypedKey, focusedElsewhere: boolean): boolean {
  if (event.defaultPrevented || event.isComposing) return false;
  if (event.key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return false;
  return !(event.key === ' ' && focusedElsewhere);
}
