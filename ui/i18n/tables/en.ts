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
    noMatch: 'No applications match',
  },
  calendar: {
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
    },
    remaining: 'Time left: {{value}}',
    whileUsingApps: 'While using apps...',
    monitoring: 'Monitoring {{value}} Apps',
    stopMonitoring: 'Stop monitoring apps',
    preferences: {
      title: 'Preferences',
      launchAtLogin: 'Launch at login',
      preventDisplaySleep: 'Prevent display sleep',
    },
    about: 'About {{name}}',
    visitWebsite: 'Visit Website',
    quit: 'Quit',
  },
  about: {
    version: 'Version {{value}}',
    hero: 'Keep your Mac awake while it works.',
    copyright: COPYRIGHT,
    close: 'Close',
  },
} as const;
