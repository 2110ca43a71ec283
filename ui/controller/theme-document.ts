import { effect } from '@preact/signals-core';
import type { ThemeService } from './theme-service';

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

/** Keeps the root element's colour variables and `dark` class in line with the service. */
export function bindThemeToDocument(theme: ThemeService): () => void {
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
