import { COPYRIGHT } from './copyright';
import type { TableShape } from './table-shape';

export const de: TableShape = {
  apps: {
    button: {
      one: '{{value}} App überwachen',
      other: '{{value}} Apps überwachen',
    },
    empty: 'Keine Apps gefunden',
    failed: 'Die Apps konnten nicht aufgelistet werden',
    filter: 'Apps filtern',
    noMatch: 'Keine passenden Apps',
  },
  calendar: {
    selectFutureDate: 'Zukünftiges Datum auswählen',
    startUntil: 'Starten bis {{value}}',
  },
  menu: {
    running: 'Kelo läuft',
    notRunning: 'Kelo läuft nicht',
    start: 'Kelo starten',
    stop: 'Kelo stoppen',
    keepAwakeFor: {
      title: 'Wach halten für...',
      indefinitely: 'Unbegrenzt',
      minutes: '{{value}} Minuten',
      hour: '1 Stunde',
      hours: '{{value}} Stunden',
      custom: 'Benutzerdefiniert...',
    },
    remaining: 'Übrig: {{value}}',
    whileUsingApps: 'Während Apps laufen...',
    monitoring: 'Überwache {{value}} Apps',
    stopMonitoring: 'App-Überwachung stoppen',
    preferences: {
      title: 'Einstellungen',
      launchAtLogin: 'Beim Anmelden starten',
      preventDisplaySleep: 'Bildschirm am Einschlafen hindern',
    },
    about: 'Über {{name}}',
    visitWebsite: 'Website besuchen',
    quit: 'Beenden',
  },
  about: {
    version: 'Version {{value}}',
    hero: 'Halte deinen Mac wach, während er arbeitet.',
    copyright: COPYRIGHT,
    close: 'Schließen',
  },
};
