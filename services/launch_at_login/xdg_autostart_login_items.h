#pragma once

#include "launch_at_login/login_items.h"

#include <QString>

namespace kelo {

// The Exec value of a desktop entry that runs `program` without arguments, quoted and escaped
// for both the Exec field and the desktop-entry string rules. Empty when the path cannot be
// expressed (a line break in it).
QString desktopEntryExec(const QString& program);

// Launch at login on freedesktop desktops: a desktop entry in the autostart folder
// ($XDG_CONFIG_HOME/autostart, or ~/.config/autostart).
class XdgAutostartLoginItems final : public LoginItems {
public:
    XdgAutostartLoginItems(QString autostartFolder, QString applicationId, QString displayName,
                           QString executablePath);

    Result<bool> isRegistered() override;
    Result<Done> registerItem() override;
    Result<Done> unregisterItem() override;

    QString entryPath() const;

private:
    QString folder_;
    QString applicationId_;
    QString displayName_;
    QString executable_;
};

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
QString defaultAutostartFolder();

} // namespace kelo
