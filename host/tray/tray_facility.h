#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace kelo {

// The tray icon and where it was last seen on screen. Some trays (StatusNotifierItem) tell
// nothing about the icon's place; then the pointer position at the last tray event stands in.
//
// Qt decides once, at the first tray icon, which kind of tray it talks to. So the icon is
// made only when the desktop has a tray to show it in; until then its menu, image and tooltip
// are kept and applied when a tray host appears.
//
// Some panels (LXQt) read an item's menu once, when the item appears. So the icon always
// carries the same menu object from the start: it shows the rows of the menu the controller
// attaches, and follows rows added to or removed from that menu later.
//
// Where the tray draws the menu itself (a StatusNotifierItem's right click, and its left click
// on panels that honour ItemIsMenu: see DBusMenuFirstItem) the desktop's look comes with it.
// Where Kelo draws it (any click on an X11 tray icon, and a left click where the panel only
// forwards it, as LXQt's does), it takes the desktop's palette, and the desktop's menu font and
// style where Kelo can read them, and opens beside the icon as the popover does, never over it.
class TrayFacility final : public QObject {
    Q_OBJECT
public:
    explicit TrayFacility(QObject* parent = nullptr);
    ~TrayFacility() override;

    // Creates the icon with the given identifier, without image, tooltip or menu.
    void create(const QString& id);
    bool has(const QString& id) const;
    // Whether the icon is on a tray now.
    bool shown() const { return icon_ != nullptr; }

    // Shows the rows of this menu in the icon's menu from now on.
    void setMenu(QMenu* menu);
    void setShowMenuOnLeftClick(bool show);
    // The palette of the menu when Kelo draws it: the desktop's, light or dark.
    void setMenuPalette(const QPalette& palette);
    // The desktop's own way of drawing menus, where it has one Kelo can follow: a style sheet of
    // QMenu rules and a Qt font description; either may be empty.
    void setMenuLook(const QString& styleSheet, const QString& font);
    // Throws OperationError when the file is missing or not an image.
    void setIcon(const QString& path);
    void setTitle(const QString& title);

    // The icon's rectangle (or a 1x1 one at the pointer) in screen pixels, once known.
    std::optional<QRect> iconRect() const { return iconRect_; }
    // The menu the controller attached, whether or not a tray shows it yet.
    QMenu* attachedMenu() const;
    // The menu the icon carries; empty until the controller attaches one.
    QMenu* shownMenu() const { return shown_.get(); }

signals:
    // The icon's menu is about to open (from the tray's D-Bus menu or Qt's own): the user may
    // be about to ask for the popover.
    void menuAboutToShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool trayHostPresent() const;
    void showWhenTrayHostAppears();
    void makeIcon();
    void record();
    // Shows the menu beside the icon, in the menu palette.
    void popUpMenu();
    void showMenuOnWayland();
    // The palette, font and style sheet into the menu and its submenus.
    void paletteInto(QMenu& menu) const;

    QString id_;
    QSystemTrayIcon* icon_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer* retry_ = nullptr;
    // The menu the controller attached; its rows are mirrored into shown_.
    QPointer<QMenu> menu_;
    std::unique_ptr<QMenu> shown_;
    QString imagePath_;
    QString tooltip_;
    bool menuOnLeftClick_ = false;
    // Whether the icon sits on an X11 tray, which leaves drawing the menu to the program.
    bool x11Tray_ = false;
    std::optional<QPalette> menuPalette_;
    QString menuStyleSheet_;
    std::optional<QFont> menuFont_;
    std::optional<QRect> iconRect_;
};

} // namespace kelo
