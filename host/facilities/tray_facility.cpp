#include "tray_facility.h"

#include "bridge/facility_router.h"

#include <QCursor>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kelo {

TrayFacility::TrayFacility(QObject* parent) : QObject(parent) {}

void TrayFacility::create(const QString& id) {
    id_ = id;
    icon_ = new QSystemTrayIcon(this);
    icon_->setObjectName(id);
    // Qt only publishes an icon that has an image; until the UI sets one the slot shows a
    // transparent image.
    QPixmap blank(22, 22);
    blank.fill(Qt::transparent);
    icon_->setIcon(QIcon(blank));
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                record();
                if (reason == QSystemTrayIcon::Trigger && menuOnLeftClick_ && menu_)
                    menu_->popup(QCursor::pos());
            });
    icon_->show();
}

bool TrayFacility::has(const QString& id) const { return icon_ && id == id_; }

void TrayFacility::record() {
    const QRect geometry = icon_->geometry();
    if (geometry.isValid() && !geometry.isEmpty())
        iconRect_ = geometry;
    else
        iconRect_ = QRect(QCursor::pos(), QSize(1, 1));
}

void TrayFacility::setMenu(QMenu* menu) {
    menu_ = menu;
    if (menu_)
        connect(menu_, &QMenu::aboutToShow, this, &TrayFacility::record, Qt::UniqueConnection);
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
    icon_->setIcon(QIcon(path));
}

void TrayFacility::setTitle(const QString& title) { icon_->setToolTip(title); }

} // namespace kelo
