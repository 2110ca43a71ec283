import type { PluralTexts } from '../plural-texts';
import { COPYRIGHT } from './copyright';

export const en = {
  apps: {
    button: {
      one: 'Monitor {{value}} App',
      other: 'Monitor {{value}} Apps',
    } satisfies PluralTexts,
    empty: 'No applications found',
    failed: 'The applications could not be listed',
    filter: 'Filter applications',
    heading: 'Apps that keep the computer awake',
    noMatch: 'No applications match',
    running: '{{name}}, running',
    unrecognised: "{{name}}, Kelo can't tell when it is running",
    status: {
      running: 'Running',
      unrecognised: "Can't tell if running",
    },
    endsRun: {
      timed: 'Monitoring apps ends the current run ({{value}} left).',
      untimed: 'Monitoring apps ends the current run, which has no time limit.',
    },
  },
  calendar: {
    heading: 'Custom end time',
    time: 'End time',
    selectFutureDate: 'Pick a future date',
    startUntil: 'Run until {{value}}',
  },
  menu: {
    running: 'Kelo is running',
    notRunning: 'Kelo is not running',
    start: 'Start Kelo',
    stop: 'Stop Kelo',
    keepAwakeFor: {
      title: 'Keep awake for...',
      indefinitely: 'Indefinitely',
      minutes: '{{value}} minutes',
      hour: '1 hour',
      hours: '{{value}} hours',
      custom: 'Custom...',
      whileMonitoring: 'Stop monitoring apps to choose a duration',
    },
    remaining: 'Time left: {{value}}',
    endsAt: 'Ends at {{time}}',
    endsOn: 'Ends on {{date}} at {{time}}',
    whileUsingApps: 'While using apps...',
    commands: {
      one: 'Kept awake by {{value}} command',
      other: 'Kept awake by {{value}} commands',
    } satisfies PluralTexts,
    monitoring: {
      one: 'Monitoring {{value}} App',
      other: 'Monitoring {{value}} Apps',
    } satisfies PluralTexts,
    stopMonitoring: 'Stop monitoring apps',
    preferences: {
      title: 'Preferences',
      launchAtLogin: 'Launch at login',
      preventDisplaySleep: 'Prevent display sleep',
      notifyWhenRunEnds: 'Notify when a run ends',
      stopOnLowBattery: 'Stop below 20% battery',
      shortcut: 'Keyboard Shortcut...',
      shortcutKeys: 'Keyboard Shortcut: {{keys}}...',
      shortcutUnavailable: 'Keyboard Shortcut: {{keys}} (not working)...',
    },
    about: 'About {{name}}',
    visitWebsite: 'Visit Website',
    quit: 'Quit',
  },
  about: {
    version: 'Version {{value}}',
    hero: 'Keep your computer awake while it works.',
    heroMac: 'Keep your Mac awake while it works.',
    copyright: COPYRIGHT,
    close: 'Close',
  },
  notice: {
    startFailed: 'Kelo could not keep the computer awake',
    reason: {
      unsupported:
        'No power management service answered: logind or the screen saver service is missing.',
      notPermitted: 'The system refused permission to keep it awake.',
      timeout: 'The power management service did not answer in time.',
      serviceError: 'The power management service reported an error (code {{value}}).',
      alreadyRunning: 'Kelo is already keeping it awake.',
      notRunning: 'The previous run had already ended.',
      releaseFailed: 'The previous run could not be ended (code {{value}}).',
      unexpected: 'Unexpected error: {{value}}',
    },
    runEnded: {
      title: 'Kelo stopped: the computer may sleep again',
      body: 'The time you set is up.',
    },
    runEnding: {
      title: {
        one: 'Kelo stops in {{value}} minute',
        other: 'Kelo stops in {{value}} minutes',
      } satisfies PluralTexts,
      body: 'Then the computer may sleep again.',
      extend: '1 hour more',
    },
    lowBattery: {
      title: 'Kelo stopped: the battery is low',
      body: 'The battery is at {{value}}%. The computer may sleep again.',
    },
  },
  shortcut: {
    heading: 'Keyboard shortcut',
    intro: 'Press the keys that start and stop Kelo from anywhere.',
    field: 'Shortcut keys',
    placeholder: 'Press keys',
    none: 'None',
    needsModifier:
      'Add Ctrl, Alt or Super: a key alone would be lost to typing. Only F1 to F35 work alone.',
    notAKey: 'This key cannot be part of a shortcut.',
    save: 'Save',
    clear: 'Clear',
    cancel: 'Cancel',
    status: {
      none: 'No shortcut is set.',
      pending: 'Setting up {{keys}}...',
      registered: 'Pressing {{keys}} anywhere starts or stops Kelo.',
    },
    problem: {
      taken: 'Another program already uses {{keys}}. Choose other keys.',
      refused: 'The desktop did not accept {{keys}}.',
      notOnKeyboard: 'This keyboard has no key for {{keys}}.',
      unsupported: 'This desktop lets no program use a global shortcut; {{keys}} stays saved.',
      invalid: 'The saved shortcut {{keys}} is no key combination.',
    },
    keys: {
      ctrl: 'Ctrl',
      alt: 'Alt',
      shift: 'Shift',
      meta: 'Super',
      space: 'Space',
    },
  },
} as const;
