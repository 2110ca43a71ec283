/*
 * Turns the English texts of the command line into the user's language and fills in their values.
 * The English text itself is the key: say() looks it up in a constant table, takes the wording of
 * the current language and replaces each "{}" in turn. A text that is not in the table is used as
 * it was passed, so a missing entry shows English instead of failing. The language is one setting
 * for the whole process; languageOfTag derives a value for it from a language tag, and
 * setMessageLanguage has to store it before the first message that should appear in it.
 */
#include "cli/messages.h"

#include <algorithm>
#include <array>

namespace kelo::cli {

namespace {

// German quotes names with „…“, French with « … », as their own command-line tools do.
constexpr std::array kTranslations{
    // Parsing the command line.
    Translation{"unexpected argument '{}' after {}", "unerwartetes Argument „{}“ nach {}",
                "argument inattendu « {} » après {}"},
    Translation{"unknown option '{}'", "unbekannte Option „{}“", "option inconnue « {} »"},
    Translation{"unknown command '{}'", "unbekannter Befehl „{}“", "commande inconnue « {} »"},
    Translation{"option '{}' takes no value", "Option „{}“ nimmt keinen Wert an",
                "l’option « {} » ne prend pas de valeur"},
    Translation{"option '{}' needs a value ({})", "Option „{}“ braucht einen Wert ({})",
                "l’option « {} » demande une valeur ({})"},
    Translation{"option '{}' is given twice", "Option „{}“ ist zweimal angegeben",
                "l’option « {} » est donnée deux fois"},
    Translation{"{} and {} cannot be used together", "{} und {} gehen nicht zusammen",
                "{} et {} ne peuvent pas être utilisées ensemble"},
    Translation{"no command given ({})", "kein Befehl angegeben ({})",
                "aucune commande donnée ({})"},
    Translation{"unexpected argument '{}'", "unerwartetes Argument „{}“",
                "argument inattendu « {} »"},
    Translation{"give either a DURATION or --until, not both",
                "entweder eine DAUER oder --until angeben, nicht beides",
                "donnez soit une DURÉE, soit --until, pas les deux"},
    Translation{"invalid duration '{}': {}", "ungültige Dauer „{}“: {}",
                "durée invalide « {} » : {}"},
    Translation{"invalid time '{}': {}", "ungültige Zeit „{}“: {}", "heure invalide « {} » : {}"},
    Translation{"Try '{}' for more information.", "Mehr dazu mit „{}“.",
                "Pour en savoir plus : « {} »."},
    // Durations.
    Translation{"the duration is empty", "die Dauer ist leer", "la durée est vide"},
    Translation{"a duration cannot be negative", "eine Dauer kann nicht negativ sein",
                "une durée ne peut pas être négative"},
    Translation{"the duration is too long (at most {} seconds, about 136 years)",
                "die Dauer ist zu lang (höchstens {} Sekunden, etwa 136 Jahre)",
                "la durée est trop longue (au plus {} secondes, environ 136 ans)"},
    Translation{"write the duration without spaces, such as 1h30m",
                "die Dauer ohne Leerzeichen schreiben, etwa 1h30m",
                "écrivez la durée sans espaces, par exemple 1h30m"},
    Translation{"expected a number at '{}'", "bei „{}“ wurde eine Zahl erwartet",
                "un nombre est attendu à « {} »"},
    Translation{"unknown unit '{}' (use d, h, m or s)",
                "unbekannte Einheit „{}“ (d, h, m oder s verwenden)",
                "unité inconnue « {} » (utilisez d, h, m ou s)"},
    Translation{"units go from the largest to the smallest (d, h, m, s), each at most once",
                "die Einheiten folgen von der größten zur kleinsten (d, h, m, s), jede höchstens "
                "einmal",
                "les unités vont de la plus grande à la plus petite (d, h, m, s), chacune au plus "
                "une fois"},
    Translation{"the last number has no unit (d, h, m or s)",
                "die letzte Zahl hat keine Einheit (d, h, m oder s)",
                "le dernier nombre n’a pas d’unité (d, h, m ou s)"},
    Translation{"the duration must be longer than zero", "die Dauer muss länger als null sein",
                "la durée doit être supérieure à zéro"},
    // Times for --until.
    Translation{"expected a time of day such as 17:30", "erwartet wurde eine Uhrzeit wie 17:30",
                "une heure telle que 17:30 est attendue"},
    Translation{"the time of day is out of range (00:00 to 23:59:59)",
                "die Uhrzeit liegt außerhalb des Bereichs (00:00 bis 23:59:59)",
                "l’heure est hors limites (de 00:00 à 23:59:59)"},
    Translation{"unexpected '{}' after the time", "unerwartetes „{}“ nach der Uhrzeit",
                "« {} » inattendu après l’heure"},
    Translation{"that time of day does not exist in the local time zone",
                "diese Uhrzeit gibt es in der lokalen Zeitzone nicht",
                "cette heure n’existe pas dans le fuseau horaire local"},
    Translation{"expected HH:MM or an ISO 8601 date and time such as 2026-12-24T08:00",
                "erwartet wurde HH:MM oder Datum und Uhrzeit nach ISO 8601 wie 2026-12-24T08:00",
                "HH:MM ou une date et heure ISO 8601 telle que 2026-12-24T08:00 est attendue"},
    Translation{"there is no such date", "dieses Datum gibt es nicht", "cette date n’existe pas"},
    Translation{"that time does not exist in the local time zone",
                "diese Zeit gibt es in der lokalen Zeitzone nicht",
                "ce moment n’existe pas dans le fuseau horaire local"},
    Translation{"invalid offset '{}' (expected +HH:MM, +HHMM or +HH, from -23:59 to +23:59)",
                "ungültiger Versatz „{}“ (erwartet +HH:MM, +HHMM oder +HH, von -23:59 bis "
                "+23:59)",
                "décalage invalide « {} » (attendu +HH:MM, +HHMM ou +HH, de -23:59 à +23:59)"},
    Translation{"unexpected '{}' after the time (expected Z or an offset such as +01:00)",
                "unerwartetes „{}“ nach der Uhrzeit (erwartet Z oder einen Versatz wie +01:00)",
                "« {} » inattendu après l’heure (attendu Z ou un décalage tel que +01:00)"},
    Translation{"unexpected '{}' after the offset", "unerwartetes „{}“ nach dem Versatz",
                "« {} » inattendu après le décalage"},
    Translation{"the time is empty", "die Zeit ist leer", "l’heure est vide"},
    Translation{"that time is not in the future", "diese Zeit liegt nicht in der Zukunft",
                "ce moment n’est pas dans le futur"},
    Translation{"that time is too far away (at most {} seconds from now)",
                "diese Zeit liegt zu weit entfernt (höchstens {} Sekunden ab jetzt)",
                "ce moment est trop lointain (au plus {} secondes à partir de maintenant)"},
    // Talking to the running Kelo.
    Translation{"cannot reach the session bus (is DBUS_SESSION_BUS_ADDRESS set?)",
                "der Sitzungsbus ist nicht erreichbar (ist DBUS_SESSION_BUS_ADDRESS gesetzt?)",
                "le bus de session est injoignable (DBUS_SESSION_BUS_ADDRESS est-il défini ?)"},
    Translation{"cannot start Kelo: {}", "Kelo kann nicht gestartet werden: {}",
                "impossible de démarrer Kelo : {}"},
    Translation{"Kelo is running but cannot be reached on the session bus",
                "Kelo läuft, ist aber auf dem Sitzungsbus nicht erreichbar",
                "Kelo est lancé mais injoignable sur le bus de session"},
    Translation{"Kelo ended during its start", "Kelo hat sich während des Starts beendet",
                "Kelo s’est arrêté pendant son démarrage"},
    Translation{"Kelo did not come up on the session bus in time",
                "Kelo ist nicht rechtzeitig auf dem Sitzungsbus erschienen",
                "Kelo n’est pas apparu à temps sur le bus de session"},
    Translation{"refused: Kelo is watching applications, which takes priority (see \"While "
                "using apps...\" in its menu)",
                "abgelehnt: Kelo überwacht Apps, und das hat Vorrang (siehe „Während Apps "
                "laufen...“ in seinem Menü)",
                "refusé : Kelo surveille des applis, ce qui a la priorité (voir « Pendant "
                "l’usage des applis... » dans son menu)"},
    Translation{"cannot keep the computer awake: {}",
                "der Computer kann nicht wach gehalten werden: {}",
                "impossible de garder l’ordinateur éveillé : {}"},
    Translation{"Kelo did not answer in time", "Kelo hat nicht rechtzeitig geantwortet",
                "Kelo n’a pas répondu à temps"},
    Translation{"Kelo is busy with other requests; try again in a moment",
                "Kelo ist mit anderen Anfragen beschäftigt; bitte gleich noch einmal versuchen",
                "Kelo est occupé par d’autres demandes ; réessayez dans un instant"},
    Translation{"the running Kelo cannot be controlled from the command line; quit it and "
                "start it again",
                "das laufende Kelo lässt sich nicht von der Befehlszeile steuern; bitte beenden "
                "und neu starten",
                "le Kelo en cours ne peut pas être piloté en ligne de commande ; quittez-le et "
                "relancez-le"},
    Translation{"Kelo answered with an error: {} ({})", "Kelo antwortete mit einem Fehler: {} ({})",
                "Kelo a répondu par une erreur : {} ({})"},
    Translation{"the power services are missing (logind on the system bus, and a screen saver "
                "service or X11 for the display)",
                "die Energiedienste fehlen (logind auf dem Systembus und ein "
                "Bildschirmschoner-Dienst oder X11 für den Bildschirm)",
                "les services d’énergie manquent (logind sur le bus système, et un service "
                "d’économiseur d’écran ou X11 pour l’écran)"},
    Translation{"the power services did not answer in time",
                "die Energiedienste haben nicht rechtzeitig geantwortet",
                "les services d’énergie n’ont pas répondu à temps"},
    Translation{"the power services refused the request", "die Energiedienste haben abgelehnt",
                "les services d’énergie ont refusé la demande"},
    Translation{"the power services refused the request ({})",
                "die Energiedienste haben abgelehnt ({})",
                "les services d’énergie ont refusé la demande ({})"},
    // What a command did.
    Translation{"Keeping the computer awake, with no time limit.",
                "Der Computer wird wach gehalten, ohne Zeitlimit.",
                "L’ordinateur reste éveillé, sans limite de durée."},
    Translation{"Keeping the computer and the display awake, with no time limit.",
                "Computer und Bildschirm werden wach gehalten, ohne Zeitlimit.",
                "L’ordinateur et l’écran restent éveillés, sans limite de durée."},
    Translation{"Keeping the computer awake for {}, until {}.",
                "Der Computer wird {} lang wach gehalten, bis {}.",
                "L’ordinateur reste éveillé pendant {}, jusqu’à {}."},
    Translation{"Keeping the computer and the display awake for {}, until {}.",
                "Computer und Bildschirm werden {} lang wach gehalten, bis {}.",
                "L’ordinateur et l’écran restent éveillés pendant {}, jusqu’à {}."},
    Translation{"Stopped: the computer may sleep again.",
                "Gestoppt: Der Computer darf wieder schlafen.",
                "Arrêté : l’ordinateur peut de nouveau se mettre en veille."},
    Translation{"Kelo was not keeping the computer awake.",
                "Kelo hat den Computer nicht wach gehalten.",
                "Kelo ne gardait pas l’ordinateur éveillé."},
    // The status.
    Translation{"Kelo is not running.", "Kelo läuft nicht.", "Kelo n’est pas lancé."},
    Translation{"Awake: no", "Wach: nein", "Éveillé : non"},
    Translation{"Awake: only for commands", "Wach: nur für Befehle",
                "Éveillé : seulement pour des commandes"},
    Translation{"Awake: automatically", "Wach: automatisch", "Éveillé : automatiquement"},
    Translation{"Kept awake automatically: {}", "Automatisch wach gehalten: {}",
                "Maintenu éveillé automatiquement : {}"},
    Translation{"Awake: yes, no time limit (since {})", "Wach: ja, ohne Zeitlimit (seit {})",
                "Éveillé : oui, sans limite de durée (depuis {})"},
    Translation{"Awake: yes, {} left (until {})", "Wach: ja, noch {} (bis {})",
                "Éveillé : oui, encore {} (jusqu’à {})"},
    Translation{"Held through: {}", "Gehalten über: {}", "Maintenu via : {}"},
    Translation{"Kept awake by {} command:", "Wach gehalten von {} Befehl:",
                "Maintenu éveillé par {} commande :"},
    Translation{"Kept awake by {} commands:", "Wach gehalten von {} Befehlen:",
                "Maintenu éveillé par {} commandes :"},
    Translation{"Watching: {} application", "Überwacht: {} App", "Surveillée : {} appli"},
    Translation{"Watching: {} applications", "Überwacht: {} Apps", "Surveillées : {} applis"},
    Translation{"Display: kept on too ({}: what keeps this desktop awake keeps it on)",
                "Bildschirm: bleibt auch an ({}: was diesen Desktop wach hält, hält ihn an)",
                "Écran : reste allumé aussi ({} : ce qui garde ce bureau éveillé le garde "
                "allumé)"},
    Translation{"Display: may sleep", "Bildschirm: darf schlafen",
                "Écran : peut se mettre en veille"},
    Translation{"Display: kept on", "Bildschirm: bleibt an", "Écran : reste allumé"},
    Translation{"Display: cannot be kept on here (nothing on this desktop takes the request); "
                "the computer stays awake",
                "Bildschirm: kann hier nicht angehalten werden (nichts auf diesem Desktop nimmt "
                "die Anfrage an); der Computer bleibt wach",
                "Écran : impossible de le garder allumé ici (rien sur ce bureau ne prend la "
                "demande) ; l’ordinateur reste éveillé"},
    Translation{"Display: kept on ({})", "Bildschirm: bleibt an ({})", "Écran : reste allumé ({})"},
};

// Shared by every call of say() in the process, and English until setMessageLanguage changes it,
// so messages printed before that come out in English. It is a plain variable without a lock: set
// it before other threads begin to produce messages.
Language currentLanguage = Language::English;

// Picks one wording of a table entry. The result is a view of text in the constant table, not a
// copy, so it stays valid for as long as the program runs and the caller need not keep anything
// alive for it.
std::string_view inLanguage(const Translation& translation, Language language) {
    // There is no default case, which lets a compiler that checks switches over enumerations warn
    // when a new Language is added without a wording here.
    switch (language) {
    case Language::German:
        return translation.german;
    case Language::French:
        return translation.french;
    case Language::English:
        break;
    }
    // Reached for English, and also for a value that matches no case, so the function returns a
    // text whatever it is given.
    return translation.english;
}

} // namespace

// Reduces a language tag to one of the three supported languages. Only the part before the first
// hyphen counts: "de-AT" and "de" both give German, "fr-CA" gives French. The comparison is exact,
// so "DE" or a locale name such as "de_DE" does not match and gives English, as do an empty tag,
// an absent one and any other language.
Language languageOfTag(const std::optional<std::string>& tag) {
    // Has to come before the tag is read, since an empty optional must not be dereferenced.
    if (!tag)
        return Language::English;
    // Without a hyphen find() answers npos, and substr() then takes the whole tag. The view points
    // into the caller's string, which outlives this call, so nothing is copied for the
    // comparisons.
    const std::string_view language = std::string_view(*tag).substr(0, tag->find('-'));
    if (language == "de")
        return Language::German;
    if (language == "fr")
        return Language::French;
    return Language::English;
}

// Takes effect from the next call of say(). Strings that say() has already returned are finished
// copies and keep the language they were made in.
void setMessageLanguage(Language language) {
    currentLanguage = language;
}

// Answers the language the next say() will use, which is English when none has been set.
Language messageLanguage() {
    return currentLanguage;
}

// Values go into the placeholders strictly by position, as "{}" carries no number. A translation
// must therefore name its values in the same order as the English text, even where its grammar
// would prefer another. In German, "unknown option '{}'" with the value --foo becomes "unbekannte
// Option „--foo“". The values are only views, but they are copied into the result before the call
// returns, so callers may pass temporary strings that live until the end of the statement.
std::string say(std::string_view english, std::initializer_list<std::string_view> values) {
    // Searches from the start of the table and takes the first entry whose English text is equal
    // in every character, placeholders and punctuation included. Rewording a message therefore
    // means changing the table and the calling code together; if only one changes, German and
    // French users silently get English. How a long literal is split over source lines makes no
    // difference, as the pieces are joined at compile time.
    const auto found =
        std::find_if(kTranslations.begin(), kTranslations.end(),
                     [english](const Translation& t) { return t.english == english; });
    // An unknown text falls back to the caller's own, and its placeholders are still filled below.
    // That view only has to last for this call, because the result is built as a new string.
    const std::string_view text =
        found == kTranslations.end() ? english : inLanguage(*found, currentLanguage);
    std::string out;
    auto value = values.begin();
    // The first byte of the text that has not been copied yet; everything before it is already in
    // the result.
    std::size_t from = 0;
    // Searches the message text, not the result, so a value that itself contains "{}" is inserted
    // literally and does not use up the next value. Searching by bytes is sound for the accented
    // and quoted texts too, because in UTF-8 no part of a multi-byte character equals a brace.
    for (std::size_t at = text.find("{}"); at != std::string_view::npos;
         at = text.find("{}", from)) {
        // Copies the plain text before the placeholder. In "Awake: yes, {} left (until {})" the
        // placeholders are at 12 and 27, so the pieces are "Awake: yes, ", " left (until " and,
        // after the loop, ")". With the values 1h 30m and 18:00 this gives "Awake: yes, 1h 30m
        // left (until 18:00)".
        out += text.substr(from, at - from);
        // With fewer values than placeholders the remaining ones disappear from the result; the
        // check keeps the iterator from being read past its end. Surplus values are ignored.
        if (value != values.end())
            out += *value++;
        // Steps over the two characters of "{}", which moves the search forward each time and so
        // lets the loop end.
        from = at + 2;
    }
    // Adds what follows the last placeholder, or the whole text when there is none. If the text
    // ends in a placeholder, `from` equals its length, which substr() accepts and answers with an
    // empty piece.
    out += text.substr(from);
    return out;
}

// Gives read access to the whole table, in its own order and without copying. The table is
// constant and lives as long as the program, so the span can be kept.
std::span<const Translation> translations() {
    return kTranslations;
}

} // namespace kelo::cli
