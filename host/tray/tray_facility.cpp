#include "tray/tray_facility.h"

#include "calls/call_table.h"
#include "tray/dbus_menu_first_item.h"
#include "tray/sway_placement.h"
#include "tray/tray_host.h"
#include "tray/tray_position.h"

#include <QAction>
#include <QActionEvent>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <utility>

namespace kelo {

namespace {
// How often to look for an X11 tray while there is none; D-Bus trays announce themselves.
constexpr int kTrayHostRetryMs = 2000;
// The title of the menu's window on Wayland, by which sway is told which window to place.
constexpr const char* kMenuTitle = "Kelo menu";

Rect toRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}
} // namespace

TrayFacility::TrayFacility(QObject* parent) : QObject(parent), shown_(std::make_unique<QMenu>()) {
    connect(shown_.get(), &QMenu::aboutToShow, this, &TrayFacility::record);
    connect(shown_.get(), &QMenu::aboutToShow, this, &TrayFacility::menuAboutToShow);
    // The menu's window on Wayland (see showMenuOnWayland): it sizes itself again next time,
    // and another application taking the focus closes it, as a click beside a menu does.
    connect(shown_.get(), &QMenu::aboutToHide, this, [this] {
        shown_->setMinimumSize(0, 0);
        shown_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused && shown_->isVisible() &&
            QGuiApplication::platformName() == QLatin1String("wayland"))
            shown_->close();
    });
}

TrayFacility::~TrayFacility() {
    if (menu_)
        menu_->removeEventFilter(this);
    // The icon goes before the menu it shows.
    delete std::exchange(icon_, nullptr);
}

void TrayFacility::create(const QString& id) {
    id_ = id;
    if (trayHostPresent())
        makeIcon();
    else
        showWhenTrayHostAppears();
}

bool TrayFacility::has(const QString& id) const {
    return !id_.isEmpty() && id == id_;
}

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
    // Qt talks to a StatusNotifierItem host when one is there, else to the X11 tray.
    x11Tray_ = !statusNotifierHostPresent(QDBusConnection::sessionBus());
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
    // Before show(): a panel that reads the menu once must find one. On an X11 tray Qt would
    // open it at the pointer, over the icon; there the clicks below open it instead.
    if (!x11Tray_)
        icon_->setContextMenu(shown_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                record();
                const bool leftClick = reason == QSystemTrayIcon::Trigger && menuOnLeftClick_;
                const bool rightClick = reason == QSystemTrayIcon::Context && x11Tray_;
                if (!(leftClick || rightClick) || !menu_)
                    return;
                if (QGuiApplication::platformName() == QLatin1String("wayland"))
                    showMenuOnWayland();
                else
                    popUpMenu();
            });
    icon_->show();
    // Panels that read ItemIsMenu then draw their menu for a left click as for a right one.
    if (!x11Tray_)
        DBusMenuFirstItem::install(this);
}

// A Wayland menu opens from a window of the application's own, and Kelo has none under the
// pointer: the menu opens as a small window of its own instead. Its fixed size makes tiling
// compositors float it; on sway it is placed by the tray. It takes the keyboard (Escape closes it).
void TrayFacility::showMenuOnWayland() {
    const QSize size = shown_->sizeHint();
    shown_->setFixedSize(size);
    shown_->setWindowTitle(QString::fromLatin1(kMenuTitle));
    // No title bar or border of the compositor's around it, as around a menu.
    shown_->setWindowFlag(Qt::FramelessWindowHint);
    paletteInto(*shown_);
    const QRect pointer(QCursor::pos(), QSize(1, 1));
    const std::optional<QPoint> place = swayPlaceByTray(size, Rect{pointer.x(), pointer.y(), 1, 1});
    shown_->popup(place.value_or(pointer.topLeft()));
    if (place)
        placeOnSway(this, std::string("^") + kMenuTitle + "$", *place,
                    [this] { return shown_->isVisible(); });
}

void TrayFacility::record() {
    const QRect geometry = icon_ ? icon_->geometry() : QRect();
    if (geometry.isValid() && !geometry.isEmpty())
        iconRect_ = geometry;
    else
        iconRect_ = QRect(QCursor::pos(), QSize(1, 1));
}

void TrayFacility::popUpMenu() {
    const QRect icon = iconRect_.value_or(QRect(QCursor::pos(), QSize(1, 1)));
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    paletteInto(*shown_);
    shown_->ensurePolished();
    const QSize size = shown_->sizeHint();
    if (!screen) {
        shown_->popup(icon.bottomLeft());
        return;
    }
    // The pointer stands in for an icon whose place the tray does not tell; a panel that
    // reserves its space still keeps the menu off itself, as the available area excludes it.
    const Rect place = popoverRect(toRect(icon), size.width(), size.height(),
                                   toRect(screen->geometry()), toRect(screen->availableGeometry()));
    shown_->popup(QPoint(place.left, place.top));
}

void TrayFacility::setMenuPalette(const QPalette& palette) {
    menuPalette_ = palette;
    // Fusion etches a disabled row's text with the light colour, a grey ghost under it on a
    // dark menu; the desktops' menus draw that text flat.
    menuPalette_->setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    paletteInto(*shown_);
}

void TrayFacility::setMenuLook(const QString& styleSheet, const QString& font) {
    menuStyleSheet_ = styleSheet;
    menuFont_.reset();
    if (QFont described; !font.isEmpty() && described.fromString(font))
        menuFont_ = described;
    paletteInto(*shown_);
}

void TrayFacility::paletteInto(QMenu& menu) const {
    if (menuPalette_)
        menu.setPalette(*menuPalette_);
    if (menuFont_)
        menu.setFont(*menuFont_);
    if (!menuStyleSheet_.isEmpty() && menu.styleSheet() != menuStyleSheet_) {
        menu.setStyleSheet(menuStyleSheet_);
        // A theme's translucent menu background ("rgba(0, 0, 0, 80%)") shows what is under
        // the menu, as the panel's own menus do, not the palette's window colour. Only a
        // window not made yet takes it.
        if (!menu.testAttribute(Qt::WA_WState_Created))
            menu.setAttribute(Qt::WA_TranslucentBackground);
    }
    // Submenus are windows of their own, which take nothing from the menu above.
    for (QAction* action : menu.actions())
        if (QMenu* submenu = action->menu(); submenu && submenu != &menu)
            paletteInto(*submenu);
}

void TrayFacility::setMenu(QMenu* menu) {
    if (menu_)
        menu_->removeEventFilter(this);
    for (QAction* action : shown_->actions())
        shown_->removeAction(action);
    menu_ = menu;
    if (!menu_)
        return;
    shown_->addActions(menu_->actions());
    menu_->installEventFilter(this);
}

bool TrayFacility::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menu_ &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        const auto* change = static_cast<QActionEvent*>(event);
        if (event->type() == QEvent::ActionAdded)
            shown_->insertAction(change->before(), change->action());
        else
            shown_->removeAction(change->action());
    }
    return QObject::eventFilter(watched, event);
}

void TrayFacility::setShowMenuOnLeftClick(bool show) {
    menuOnLeftClick_ = show;
}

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

QMenu* TrayFacility::attachedMenu() const {
    return menu_.data();
}

} // namespace kelo
