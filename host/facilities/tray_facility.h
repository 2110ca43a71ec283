#pragma once

#include "tray_position.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace kelo {

// The tray icon and where it was last seen on screen. Some trays (StatusNotifierItem) tell
// nothing about the icon's place; then the pointer position at the last tray event stands in.
class TrayFacility final : public QObject {
    Q_OBJECT
public:
    explicit TrayFacility(QObject* parent = nullptr);

    // Creates the icon with the given identifier, without image, tooltip or menu.
    void create(const QString& id);
    bool has(const QString& id) const;

    void setMenu(QMenu* menu);
    void setShowMenuOnLeftClick(bool show);
    // Throws OperationError when the file is missing or not an image.
    void setIcon(const QString& path);
    void setTitle(const QString& title);

    // The icon's rectangle (or a 1x1 one at the pointer) in screen pixels, once known.
    std::optional<QRect> iconRect() const { return iconRect_; }

private:
    void record();

    QSystemTrayIcon* icon_ = nullptr;
    QString id_;
    QMenu* menu_ = nullptr;
    bool menuOnLeftClick_ = false;
    std::optional<QRect> iconRect_;
};

} // namespace kelo
