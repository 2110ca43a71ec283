/*
 * Collects signs that the desktop's look or language changed and passes them on as events. Qt's
 * palette event and colour scheme signal go straight to theme_.notify(), while the portal's value
 * and the GTK theme's are kept apart, combined in applyDesktopScheme and announced only when the
 * result differs. A locale change is sent to the sink directly. The application object must exist
 * before an observer is made, and the sink must outlive it, as only a reference is kept.
 */
#include "appearance_observer.h"

#include "gtk_theme.h"
#include "preferred_language.h"
#include "theme_command.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include <nlohmann/json.hpp>

namespace kelo {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Portal values arrive wrapped in one or more variants (Read wraps twice, ReadOne once).
std::optional<unsigned> portalUnsigned(QVariant value) {
    // A loop rather than a fixed count lets the replies of Read and ReadOne and the change signal
    // share this code.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    // Keeps a value that is no number apart from a real 0.
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

AppearanceObserver::AppearanceObserver(EventSink& sink, QObject* parent)
    : AppearanceObserver(sink, Seams{}, parent) {}

// `theme_` is built from seams_.clock, so `seams_` has to be declared before it in the class:
// members initialise in declaration order.
AppearanceObserver::AppearanceObserver(EventSink& sink, Seams seams, QObject* parent)
    : QObject(parent), sink_(sink), seams_(std::move(seams)),
      theme_(sink, currentThemeColors, seams_.clock) {
    // Fills an empty seam, so emitLocale can call it without a check.
    if (!seams_.preferredLanguage)
        seams_.preferredLanguage = [] { return preferredLanguageTag(); };
    // A filter on the application object sees the events of every object in its thread, hence the
    // check of `watched` in eventFilter.
    QCoreApplication::instance()->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            [this] { theme_.notify(); });
#endif
    watchPortal();
}

bool AppearanceObserver::eventFilter(QObject* watched, QEvent* event) {
    // The application object gets one of each per change; widgets get their own copies.
    if (watched == QCoreApplication::instance()) {
        if (event->type() == QEvent::ApplicationPaletteChange)
            theme_.notify();
        else if (event->type() == QEvent::LocaleChange)
            emitLocale();
    }
    // The base class returns false, so the event still reaches its target; true would swallow it.
    return QObject::eventFilter(watched, event);
}

// The payload is JSON: the tag en-GB is sent as a string with its quotes, and no tag as null.
void AppearanceObserver::emitLocale() {
    const std::optional<std::string> tag = seams_.preferredLanguage();
    sink_.emitEvent("locale-changed", tag ? nlohmann::json(*tag).dump() : "null");
}

void AppearanceObserver::watchPortal() {
    // Without a session bus the portal is left out; the Qt sources connected in the constructor
    // still work.
    if (!seams_.portalBus.isConnected())
        return;
    // Subscribes before the first read, so a change between the two is not missed. SLOT matches by
    // text at run time: renaming the slot or changing its parameter breaks this without a compile
    // error.
    seams_.portalBus.connect(kPortalService, kPortalPath, kPortalSettings,
                             QStringLiteral("SettingChanged"), this,
                             SLOT(onPortalSettingChanged(QDBusMessage)));
    readPortalScheme(QStringLiteral("ReadOne"));
}

// Returns at once; the answer arrives in onPortalRead. `method` travels along so that the handler
// knows which call failed.
void AppearanceObserver::readPortalScheme(const QString& method) {
    QDBusMessage request =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, method);
    request << kAppearanceGroup << kColorSchemeKey;
    auto* call = new QDBusPendingCallWatcher(seams_.portalBus.asyncCall(request), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* finished) { onPortalRead(finished, method); });
}

void AppearanceObserver::onPortalRead(QDBusPendingCallWatcher* call, const QString& method) {
    // Deleted later, not here, because the watcher is still emitting the signal that led to this
    // call.
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Portals before version 2 only have the older Read.
        if (method == QStringLiteral("ReadOne") &&
            reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            readPortalScheme(QStringLiteral("Read"));
        // A failed Read also ends here, as only ReadOne has a fallback, so there are at most two
        // calls. `portal_` keeps its value.
        return;
    }
    applyPortalScheme(colorSchemeFromPortalValue(portalUnsigned(reply.arguments().first())));
}

void AppearanceObserver::onPortalSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The signal reports every portal setting, so others are skipped; the size is tested first
    // because the indexing relies on it.
    if (args.size() == 3 && args[0].toString() == kAppearanceGroup &&
        args[1].toString() == kColorSchemeKey)
        applyPortalScheme(colorSchemeFromPortalValue(portalUnsigned(args[2])));
}

// Stores the portal's word separately, so that a later GTK theme change is combined with it, and
// the other way round.
void AppearanceObserver::applyPortalScheme(ColorScheme scheme) {
    portal_ = scheme;
    applyDesktopScheme();
}

void AppearanceObserver::setGtkThemeScheme(ColorScheme scheme) {
    gtkTheme_ = scheme;
    applyDesktopScheme();
}

void AppearanceObserver::applyDesktopScheme() {
    const ColorScheme scheme = combinedColorScheme(portal_, gtkTheme_);
    // A repeated report, such as the first read confirming the known scheme, causes no event.
    if (scheme == desktopColorScheme())
        return;
    // Set before the two announcements, so that whoever asks for the scheme in response gets the
    // new one.
    setDesktopColorScheme(scheme);
    theme_.notify();
    emit desktopSchemeChanged();
}

} // namespace kelo
