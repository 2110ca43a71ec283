#include "tray/status_images.h"

#include <QPainter>
#include <QPixmap>

namespace kelo {

namespace {
QIcon dot(const QColor& fill) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(fill.darker(130), size / 16.0));
        painter.setBrush(fill);
        const qreal inset = size * 0.22;
        painter.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
        painter.end();
        // The status row is disabled, and Qt greys a disabled row's icon unless it has its own
        // image for that mode: the dot's colour is the status, so it stays.
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}
} // namespace

std::optional<QIcon> statusImage(const QString& name) {
    if (name == "NSImageNameStatusNone")
        return dot(QColor(0x9e, 0x9e, 0x9e));
    if (name == "NSImageNameStatusAvailable")
        return dot(QColor(0x34, 0xc7, 0x59));
    if (name == "NSImageNameStatusPartiallyAvailable")
        return dot(QColor(0xff, 0xcc, 0x00));
    if (name == "NSImageNameStatusUnavailable")
        return dot(QColor(0xff, 0x3b, 0x30));
    return std::nullopt;
}

} // namespace kelo
