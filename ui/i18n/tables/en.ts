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
    },
    about: 'About {{name}}',
    visitWebsite: 'Visit Website',
    quit: 'Quit',
    automatic: {
      title: 'Automatically',
      whileMediaPlays: 'While media plays',
      whileFullScreen: 'While a window is full screen',
      onlyOnMainsPower: 'Only on mains power',
      playing: 'Playing: {{value}}',
      playingMore: 'Playing: {{value}} and {{count}} more',
      heldMedia: 'Kept awake automatically: media playing',
      heldFullScreen: 'Kept awake automatically: full-screen window',
      heldBoth: 'Kept awake automatically: media and full screen',
      onBattery: {
        title: 'Kelo no longer keeps the computer awake automatically',
        body: 'The computer is running on battery. Automatic keep-awake resumes on mains power.',
      },
    },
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
} as const;
