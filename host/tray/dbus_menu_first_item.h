#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPointer>

namespace kelo {

// Qt's StatusNotifierItem tells every panel ItemIsMenu = false, so panels send Activate on a left
// click and draw the item's menu only on a right click: a left click then has to show a menu of
// Kelo's own, which looks unlike the panel's. This stand-in takes the item's object path on the
// connection Qt made for the icon and answers exactly as Qt's item does, except for ItemIsMenu:
//  - every property read is Qt's adaptor's own value (Get, GetAll), ItemIsMenu is true; Set
//    is refused, as all of the item's properties are read-only;
//  - Activate, SecondaryActivate, ContextMenu and Scroll go to Qt's adaptor unchanged;
//  - Qt's change signals (NewIcon, NewToolTip, NewStatus, …) go out from the item's path;
//  - introspection gives Qt's own description of the interface.
// Panels that honour ItemIsMenu (LXQt, XFCE, KDE, waybar) then draw the same menu for either
// button; the others still send Activate, which the tray answers with its own menu.
// Panels read ItemIsMenu once, when the item appears: it is fixed, not a setting.
class DBusMenuFirstItem final : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Puts the stand-in in front of the newest Qt StatusNotifierItem of this process; nullptr
    // (Qt's item left as it is) when there is none, or not in the shape this relies on.
    static DBusMenuFirstItem* install(QObject* parent);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    DBusMenuFirstItem(QDBusConnection connection, QObject* adaptor, QObject* parent);
    void relaySignals();
    void sendSignal(const char* name, const QVariantList& arguments = {});
    QDBusMessage properties(const QDBusMessage& message) const;
    QDBusMessage method(const QDBusMessage& message);

    QDBusConnection connection_;
    QPointer<QObject> adaptor_;

private slots:
    void newTitle();
    void newIcon();
    void newAttentionIcon();
    void newOverlayIcon();
    void newMenu();
    void newToolTip();
    void newStatus(const QString& status);
};

} // namespace kelo
