import { COPYRIGHT } from './copyright';
import type { TableShape } from './table-shape';

// Typographic apostrophes (U+2019) except in about.hero, which has the plain one.
export const fr: TableShape = {
  apps: {
    button: {
      one: 'Surv. {{value}} appli',
      other: 'Surv. {{value}} applis',
    },
    empty: 'Aucune application trouvée',
    failed: 'Impossible de lister les applications',
    filter: 'Filtrer les applications',
    noMatch: 'Aucune application correspondante',
  },
  calendar: {
    selectFutureDate: 'Choisir une date',
    startUntil: 'Jusqu\u2019à {{value}}',
  },
  menu: {
    running: 'Kelo actif',
    notRunning: 'Kelo arrêté',
    start: 'Démarrer Kelo',
    stop: 'Arrêter Kelo',
    keepAwakeFor: {
      title: 'Rester éveillé...',
      indefinitely: 'Indéfiniment',
      minutes: '{{value}} minutes',
      hour: '1 heure',
      hours: '{{value}} heures',
      custom: 'Personnalisé...',
    },
    remaining: 'Restant : {{value}}',
    whileUsingApps: 'Pendant l\u2019usage des applis...',
    monitoring: '{{value}} applis actives',
    stopMonitoring: 'Arrêter la surv.',
    preferences: {
      title: 'Réglages',
      launchAtLogin: 'Au démarrage',
      preventDisplaySleep: 'Garder l\u2019écran allumé',
    },
    about: 'À propos de {{name}}',
    visitWebsite: 'Visiter le site web',
    quit: 'Quitter',
  },
  about: {
    version: 'Version {{value}}',
    hero: "Gardez votre Mac éveillé pendant qu'il travaille.",
    copyright: COPYRIGHT,
    close: 'Fermer',
  },
};
