import { COPYRIGHT } from './copyright';
import type { TableShape } from './table-shape';

// Typographic apostrophes (U+2019) except in about.hero and about.heroMac,
// which have the plain one.
export const fr: TableShape = {
  apps: {
    button: {
      one: 'Surv. {{value}} appli',
      other: 'Surv. {{value}} applis',
    },
    empty: 'Aucune application trouvée',
    failed: 'Impossible de lister les applications',
    filter: 'Filtrer les applications',
    heading: 'Applis qui gardent l\u2019ordinateur éveillé',
    noMatch: 'Aucune application correspondante',
    running: '{{name}}, en cours',
    unrecognised: '{{name}}, Kelo ne peut pas savoir si elle est lancée',
    status: {
      running: 'En cours',
      unrecognised: 'Non détectable',
    },
    endsRun: {
      timed: 'Surveiller des applis arrête l\u2019exécution en cours (reste {{value}}).',
      untimed:
        'Surveiller des applis arrête l\u2019exécution en cours, qui n\u2019a pas de limite de durée.',
    },
  },
  calendar: {
    heading: 'Heure de fin personnalisée',
    time: 'Heure de fin',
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
      whileMonitoring: 'Arrêtez la surveillance des applis pour choisir une durée',
    },
    remaining: 'Restant : {{value}}',
    endsAt: 'Se termine à {{time}}',
    endsOn: 'Se termine le {{date}} à {{time}}',
    whileUsingApps: 'Pendant l\u2019usage des applis...',
    commands: {
      one: 'Maintenu éveillé par {{value}} commande',
      other: 'Maintenu éveillé par {{value}} commandes',
    },
    monitoring: {
      one: '{{value}} appli active',
      other: '{{value}} applis actives',
    },
    stopMonitoring: 'Arrêter la surv.',
    preferences: {
      title: 'Réglages',
      launchAtLogin: 'Au démarrage',
      preventDisplaySleep: 'Garder l\u2019écran allumé',
      notifyWhenRunEnds: 'Avertir en fin d\u2019exécution',
      stopOnLowBattery: 'Arrêter sous 20 % de batterie',
      shortcut: 'Raccourci clavier...',
      shortcutKeys: 'Raccourci clavier : {{keys}}...',
      shortcutUnavailable: 'Raccourci clavier : {{keys}} (inactif)...',
    },
    about: 'À propos de {{name}}',
    visitWebsite: 'Visiter le site web',
    quit: 'Quitter',
  },
  about: {
    version: 'Version {{value}}',
    hero: "Gardez votre ordinateur éveillé pendant qu'il travaille.",
    heroMac: "Gardez votre Mac éveillé pendant qu'il travaille.",
    copyright: COPYRIGHT,
    close: 'Fermer',
  },
  notice: {
    startFailed: 'Kelo n\u2019a pas pu garder l\u2019ordinateur éveillé',
    reason: {
      unsupported:
        'Aucun service de gestion de l\u2019énergie n\u2019a répondu : logind ou le service d\u2019économiseur d\u2019écran est absent.',
      notPermitted: 'Le système a refusé de le garder éveillé.',
      timeout: 'Le service de gestion de l\u2019énergie n\u2019a pas répondu à temps.',
      serviceError:
        'Le service de gestion de l\u2019énergie a signalé une erreur (code {{value}}).',
      alreadyRunning: 'Kelo le garde déjà éveillé.',
      notRunning: 'L\u2019exécution précédente était déjà terminée.',
      releaseFailed: 'L\u2019exécution précédente n\u2019a pas pu être arrêtée (code {{value}}).',
      unexpected: 'Erreur inattendue : {{value}}',
    },
    runEnded: {
      title: 'Kelo arrêté : l\u2019ordinateur peut de nouveau se mettre en veille',
      body: 'La durée choisie est écoulée.',
    },
    runEnding: {
      title: {
        one: 'Kelo s\u2019arrête dans {{value}} minute',
        other: 'Kelo s\u2019arrête dans {{value}} minutes',
      },
      body: 'Ensuite, l\u2019ordinateur pourra se mettre en veille.',
      extend: '1 heure de plus',
    },
    lowBattery: {
      title: 'Kelo arrêté : batterie faible',
      body: 'La batterie est à {{value}} %. L\u2019ordinateur peut de nouveau se mettre en veille.',
    },
  },
  shortcut: {
    heading: 'Raccourci clavier',
    intro: 'Appuyez sur les touches qui démarrent et arrêtent Kelo depuis n\u2019importe où.',
    field: 'Touches du raccourci',
    placeholder: 'Appuyez sur des touches',
    none: 'Aucun',
    needsModifier:
      'Ajoutez Ctrl, Alt ou Super : seule, une touche gênerait la saisie. Seules les touches F1 à F35 peuvent servir seules.',
    notAKey: 'Cette touche ne peut pas faire partie d\u2019un raccourci.',
    save: 'Enregistrer',
    clear: 'Effacer',
    cancel: 'Annuler',
    status: {
      none: 'Aucun raccourci défini.',
      pending: 'Mise en place de {{keys}}...',
      registered: '{{keys}} démarre ou arrête Kelo depuis n\u2019importe où.',
    },
    problem: {
      taken: 'Un autre programme utilise déjà {{keys}}. Choisissez d\u2019autres touches.',
      refused: 'Le bureau n\u2019a pas accepté {{keys}}.',
      notOnKeyboard: 'Ce clavier n\u2019a pas de touche pour {{keys}}.',
      unsupported:
        'Ce bureau ne permet à aucun programme d\u2019utiliser un raccourci global ; {{keys}} reste enregistré.',
      invalid: 'Le raccourci enregistré {{keys}} n\u2019est pas une combinaison de touches.',
    },
    keys: {
      ctrl: 'Ctrl',
      alt: 'Alt',
      shift: 'Maj',
      meta: 'Super',
      space: 'Espace',
    },
  },
};
