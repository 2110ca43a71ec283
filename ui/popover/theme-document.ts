import { effect, type ReadonlySignal } from '@preact/signals-core';
import type { ThemeVariable } from '../shared/theme/theme-variables';

/** The appearance the document follows: the system colours' variables and the dark flag. */
export interface ThemeView {
  /** The variables to set on the document's root element; none before the first colours. */
  readonly variables: ReadonlySignal<readonly ThemeVariable[]>;
  /** Whether the system shows a dark appearance; undefined while it is not known. */
  readonly dark: ReadonlySignal<boolean | undefined>;
}

// The view side of the appearance: the `dark` class and the colour variables on <html>.

const DARK_QUERY = '(prefers-color-scheme: dark)';
let media: MediaQueryList | undefined;
let hostDark: boolean | undefined;

function applyDarkClass(): void {
  // The engine of Qt 6.4 does not follow the desktop's dark mode in its media query; the host
  // does (palette and desktop portal), so once its colours are known they decide.
  const dark = hostDark ?? media?.matches ?? false;
  document.documentElement.classList.toggle('dark', dark);
}

/** Sets the `dark` class from the system preference now and on every change. */
export function followColorScheme(): void {
  if (media) return;
  media = window.matchMedia(DARK_QUERY);
  media.addEventListener('change', applyDarkClass);
  applyDarkClass();
}

/** Keeps the root element's colour variables and `dark` class in line with the theme. */
export function bindThemeToDocument(theme: ThemeView): () => void {
  const root = document.documentElement;
  const stopVariables = effect(() => {
    // Inline, so these win over the stylesheet's sets; a colour missing from a later map keeps
    // its variable's previous value.
    for (const [name, value] of theme.variables.value) root.style.setProperty(name, value);
  });
  const stopDark = effect(() => {
    hostDark = theme.dark.value;
    applyDarkClass();
  });
  return () => {
    stopVariables();
    stopDark();
  };
}
