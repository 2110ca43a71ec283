#include "appearance/gtk_theme_watch.h"

#include "appearance/watched_file.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

namespace kelo {

namespace {

const QString kXfconfService = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfconfInterface = QStringLiteral("org.xfce.Xfconf");
const QString kChannel = QStringLiteral("xsettings");
const QString kThemeName = QStringLiteral("/Net/ThemeName");
const QString kPreferDark = QStringLiteral("/Gtk/ApplicationPreferDarkTheme");

QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

GtkThemeWatch::Sources GtkThemeWatch::fromEnvironment() {
    Sources sources;
    if (const char* theme = std::getenv("GTK_THEME"); theme && *theme)
        sources.gtkThemeVariable = QString::fromLocal8Bit(theme);
    const QString desktop = QString::fromLocal8Bit(std::getenv("XDG_CURRENT_DESKTOP"));
    sources.xfce =
        desktop.split(QLatin1Char(':')).contains(QStringLiteral("XFCE"), Qt::CaseInsensitive);
    sources.settingsIni = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/gtk-3.0/settings.ini");
    return sources;
}

GtkThemeWatch::GtkThemeWatch(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
    if (sources_.gtkThemeVariable) {
        apply(gtkThemeVariable(sources_.gtkThemeVariable->toStdString()));
        return;
    }
    if (sources_.xfce && sources_.sessionBus.isConnected()) {
        sources_.sessionBus.connect(kXfconfService, kXfconfPath, kXfconfInterface,
                                    QStringLiteral("PropertyChanged"), this,
                                    SLOT(onXfconfChanged(QString, QString, QDBusVariant)));
        readXfconf();
        return;
    }
    if (sources_.settingsIni.isEmpty())
        return;
    files_ = std::make_unique<WatchedFiles>(QStringList{sources_.settingsIni},
                                            [this] { readSettingsIni(); });
}

GtkThemeWatch::~GtkThemeWatch() = default;

void GtkThemeWatch::readXfconf() {
    for (const QString& property : {kThemeName, kPreferDark}) {
        QDBusMessage request = QDBusMessage::createMethodCall(
            kXfconfService, kXfconfPath, kXfconfInterface, QStringLiteral("GetProperty"));
        request << kChannel << property;
        auto* call = new QDBusPendingCallWatcher(sources_.sessionBus.asyncCall(request), this);
        connect(call, &QDBusPendingCallWatcher::finished, this,
                [this, property](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    const QDBusMessage reply = finished->reply();
                    // A property never set is an error reply: the default (light) stands.
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                        return;
                    onXfconfChanged(kChannel, property,
                                    QDBusVariant(unwrapped(reply.arguments().first())));
                });
    }
}

void GtkThemeWatch::onXfconfChanged(const QString& channel, const QString& property,
                                    const QDBusVariant& value) {
    if (channel != kChannel)
        return;
    const QVariant setting = unwrapped(value.variant());
    GtkThemeSettings settings = xfconf_;
    if (property == kThemeName)
        settings.themeName =
            setting.isValid() ? std::optional(setting.toString().toStdString()) : std::nullopt;
    else if (property == kPreferDark)
        settings.preferDark = setting.isValid() ? std::optional(setting.toBool()) : std::nullopt;
    else
        return;
    xfconf_ = settings;
    apply(settings);
}

void GtkThemeWatch::readSettingsIni() {
    QFile file(sources_.settingsIni);
    apply(file.open(QIODevice::ReadOnly) ? gtkSettingsIni(file.readAll().toStdString())
                                         : GtkThemeSettings{});
}

void GtkThemeWatch::apply(const GtkThemeSettings& settings) {
    const ColorScheme scheme = colorSchemeOfGtkTheme(settings);
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged(scheme);
}

} // namespace kelo
