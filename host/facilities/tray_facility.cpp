#include "tray_facility.h"

#include "bridge/facility_router.h"
#include "linux/tray_host.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace kelo {

namespace {
// How often to look for an X11 tray while there is none; D-Bus trays announce themselves.
constexpr int kTrayHostRetryMs = 2000;
} // namespace

TrayFacility::TrayFacility(QObject* parent) : QObject(parent) {}

TrayFacility::~TrayFacility() = default;

void TrayFacility::create(const QString& id) {
    id_ = id;
    if (trayHostPresent())
        makeIcon();
    else
        showWhenTrayHostAppears();
}

bool TrayFacility::has(const QString& id) const { return !id_.isEmpty() && id == id_; }

bool TrayFacility::trayHostPresent() const {
    return statusNotifierHostPresent(QDBusConnection::sessionBus()) || x11SystemTrayPresent();
}

void TrayFacility::showWhenTrayHostAppears() {
    std::fprintf(stderr, "kelo: the desktop has no tray yet (no StatusNotifierWatcher on the "
                         "session bus and no X11 system tray); the icon appears when one starts\n");
    const auto check = [this] {
        if (!icon_ && trayHostPresent())
            makeIcon();
    };
    watcher_ = new QDBusServiceWatcher(kStatusNotifierWatcher, QDBusConnection::sessionBus(),
                                       QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, check);
    retry_ = new QTimer(this);
    retry_->setInterval(kTrayHostRetryMs);
    connect(retry_, &QTimer::timeout, this, check);
    retry_->start();
}

void TrayFacility::makeIcon() {
    delete std::exchange(watcher_, nullptr);
    delete std::exchange(retry_, nullptr);
    icon_ = new QSystemTrayIcon(this);
    icon_->setObjectName(id_);
    if (imagePath_.isEmpty()) {
        // Qt only publishes an icon that has an image; until the UI sets one the slot shows a
        // transparent image.
        QPixmap blank(22, 22);
        blank.fill(Qt::transparent);
        icon_->setIcon(QIcon(blank));
    } else {
        icon_->setIcon(QIcon(imagePath_));
    }
    icon_->setToolTip(tooltip_);
    if (menu_)
        icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                record();
                if (reason == QSystemTrayIcon::Trigger && menuOnLeftClick_ && menu_)
                    menu_->popup(QCursor::pos());
            });
    icon_->show();
}

void TrayFacility::record() {
    const QRect geometry = icon_ ? icon_->geometry() : QRect();
    if (geometry.isValid() && !geometry.isEmpty())
        iconRect_ = geometry;
    else
        iconRect_ = QRect(QCursor::pos(), QSize(1, 1));
}

void TrayFacility::setMenu(QMenu* menu) {
    menu_ = menu;
    if (menu_)
        connect(menu_, &QMenu::aboutToShow, this, &TrayFacility::record, Qt::UniqueConnection);
    if (icon_)
        icon_->setContextMenu(menu);
}

void TrayFacility::setShowMenuOnLeftClick(bool show) { menuOnLeftClick_ = show; }

void TrayFacility::setIcon(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        throw OperationError("no image file at " + path.toStdString());
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        throw OperationError("cannot read the image " + path.toStdString() + ": " +
                             reader.errorString().toStdString());
    imagePath_ = path;
    if (icon_)
        icon_->setIcon(QIcon(path));
}

void TrayFacility::setTitle(const QString& title) {
    tooltip_ = title;
    if (icon_)
        icon_->setToolTip(title);
}

} // namespace kelo
