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
    heading: 'Apps, die den Computer wach halten',
    noMatch: 'Keine passenden Apps',
    running: '{{name}}, läuft',
    unrecognised: '{{name}}, Kelo kann nicht erkennen, ob die App läuft',
    status: {
      running: 'Läuft',
      unrecognised: 'Nicht erkennbar',
    },
    endsRun: {
      timed: 'Das Überwachen von Apps beendet den aktuellen Lauf (noch {{value}}).',
      untimed: 'Das Überwachen von Apps beendet den aktuellen, unbegrenzten Lauf.',
    },
  },
  calendar: {
    heading: 'Eigenes Ende',
    time: 'Endzeit',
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
      whileMonitoring: 'App-Überwachung stoppen, um eine Dauer zu wählen',
    },
    remaining: 'Übrig: {{value}}',
    endsAt: 'Endet um {{time}}',
    endsOn: 'Endet am {{date}} um {{time}}',
    whileUsingApps: 'Während Apps laufen...',
    commands: {
      one: 'Wach gehalten von {{value}} Befehl',
      other: 'Wach gehalten von {{value}} Befehlen',
    },
    monitoring: {
      one: 'Überwache {{value}} App',
      other: 'Überwache {{value}} Apps',
    },
    stopMonitoring: 'App-Überwachung stoppen',
    preferences: {
      title: 'Einstellungen',
      launchAtLogin: 'Beim Anmelden starten',
      preventDisplaySleep: 'Bildschirm am Einschlafen hindern',
      notifyWhenRunEnds: 'Benachrichtigen, wenn ein Lauf endet',
      stopOnLowBattery: 'Unter 20 % Akku stoppen',
      shortcut: 'Tastenkürzel...',
      shortcutKeys: 'Tastenkürzel: {{keys}}...',
      shortcutUnavailable: 'Tastenkürzel: {{keys}} (funktioniert nicht)...',
    },
    about: 'Über {{name}}',
    visitWebsite: 'Website besuchen',
    quit: 'Beenden',
  },
  about: {
    version: 'Version {{value}}',
    hero: 'Halte deinen Computer wach, während er arbeitet.',
    heroMac: 'Halte deinen Mac wach, während er arbeitet.',
    copyright: COPYRIGHT,
    close: 'Schließen',
  },
  notice: {
    startFailed: 'Kelo konnte den Computer nicht wach halten',
    reason: {
      unsupported:
        'Kein Energieverwaltungsdienst hat geantwortet: logind oder der Bildschirmschoner-Dienst fehlt.',
      notPermitted: 'Das System hat die Erlaubnis verweigert, ihn wach zu halten.',
      timeout: 'Der Energieverwaltungsdienst hat nicht rechtzeitig geantwortet.',
      serviceError: 'Der Energieverwaltungsdienst hat einen Fehler gemeldet (Code {{value}}).',
      alreadyRunning: 'Kelo hält ihn bereits wach.',
      notRunning: 'Der vorherige Lauf war bereits beendet.',
      releaseFailed: 'Der vorherige Lauf konnte nicht beendet werden (Code {{value}}).',
      unexpected: 'Unerwarteter Fehler: {{value}}',
    },
    runEnded: {
      title: 'Kelo gestoppt: Der Computer darf wieder schlafen',
      body: 'Die eingestellte Zeit ist um.',
    },
    runEnding: {
      title: {
        one: 'Kelo stoppt in {{value}} Minute',
        other: 'Kelo stoppt in {{value}} Minuten',
      },
      body: 'Danach darf der Computer wieder schlafen.',
      extend: '1 Stunde mehr',
    },
    lowBattery: {
      title: 'Kelo gestoppt: Der Akku ist fast leer',
      body: 'Der Akku hat noch {{value}} %. Der Computer darf wieder schlafen.',
    },
  },
  shortcut: {
    heading: 'Tastenkürzel',
    intro: 'Drücken Sie die Tasten, mit denen Sie Kelo überall starten und stoppen.',
    field: 'Tasten des Kürzels',
    placeholder: 'Tasten drücken',
    none: 'Keines',
    needsModifier:
      'Nehmen Sie Strg, Alt oder Super hinzu: Eine einzelne Taste würde sonst beim Tippen fehlen. Nur F1 bis F35 funktionieren allein.',
    notAKey: 'Diese Taste kann nicht Teil eines Tastenkürzels sein.',
    save: 'Speichern',
    clear: 'Entfernen',
    cancel: 'Abbrechen',
    status: {
      none: 'Kein Tastenkürzel festgelegt.',
      pending: '{{keys}} wird eingerichtet...',
      registered: 'Mit {{keys}} starten und stoppen Sie Kelo überall.',
    },
    problem: {
      taken: 'Ein anderes Programm verwendet {{keys}} bereits. Wählen Sie andere Tasten.',
      refused: 'Die Arbeitsumgebung hat {{keys}} nicht angenommen.',
      notOnKeyboard: 'Diese Tastatur hat keine Taste für {{keys}}.',
      unsupported:
        'Diese Arbeitsumgebung erlaubt keinem Programm ein globales Tastenkürzel; {{keys}} bleibt gespeichert.',
      invalid: 'Das gespeicherte Kürzel {{keys}} ist keine Tastenkombination.',
    },
    keys: {
      ctrl: 'Strg',
      alt: 'Alt',
      shift: 'Umschalt',
      meta: 'Super',
      space: 'Leertaste',
    },
  },
};
