import { computed, type ReadonlySignal } from '@preact/signals-core';
import type { Unlisten } from '../host/events';
import { onThemeChanged, theme } from '../host/theme';
import { LoadedValue } from './reactive';
import { isDarkAppearance, type ThemeColors } from '../shared/theme/theme-colors';
import { themeVariables, type ThemeVariable } from '../shared/theme/theme-variables';

async function getTheme(): Promise<ThemeColors | null> {
  try {
    return await theme.colors();
  } catch (error) {
    // The stylesheet's light or dark set stays until the first theme-changed event.
    console.error('Error fetching theme:', error);
    return null;
  }
}

/** The system colours and the page variables made from them. */
export class ThemeService {
  /** The latest colour map: the answer to `theme`, then each `theme-changed` payload. */
  readonly theme = new LoadedValue<ThemeColors | null>(null, getTheme);
  /** The variables to set on the document's root element; none before the first map. */
  readonly variables: ReadonlySignal<ThemeVariable[]> = computed(() => {
    const theme = this.theme.value;
    return theme ? themeVariables(theme) : [];
  });
  /** Whether the host shows a dark appearance; undefined while it is not known. */
  readonly dark: ReadonlySignal<boolean | undefined> = computed(() => {
    const theme = this.theme.value;
    return theme ? isDarkAppearance(theme) : undefined;
  });
  private readonly unlisten: Unlisten;

  constructor() {
    this.unlisten = onThemeChanged((colors) => this.theme.set(colors));
  }

  dispose(): void {
    this.unlisten();
  }
}
