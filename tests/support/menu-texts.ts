// The tray menu as both the controller's tests and the whole-program tests expect to see it.
// Disabled rows are in parentheses, separators are "---".

/** The English menu with nothing running. */
export const IDLE_MENU = [
  '(Kelo is not running)',
  '---',
  'Start Kelo',
  'Keep awake for...',
  'While using apps...',
  'Automatically',
  '---',
  'Preferences',
  '---',
  'What keeps this computer awake',
  '---',
  'About kelo',
  'Quit',
];

/** The rows of "Keep awake for...". */
export const DURATIONS_EN = [
  'Indefinitely',
  '10 minutes',
  '30 minutes',
  '1 hour',
  '2 hours',
  '4 hours',
  '8 hours',
  '12 hours',
  '24 hours',
  'Custom...',
];

/** The rows of "Wach halten für...". */
export const DURATIONS_DE = [
  'Unbegrenzt',
  '10 Minuten',
  '30 Minuten',
  '1 Stunde',
  '2 Stunden',
  '4 Stunden',
  '8 Stunden',
  '12 Stunden',
  '24 Stunden',
  'Benutzerdefiniert...',
];
