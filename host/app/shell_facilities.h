#pragma once

#include "calls/call_table.h"
#include "core/event_sink.h"
#include "notices/notifier.h"
#include "store/store_registry.h"
#include "tray/native_menus.h"
#include "tray/tray_facility.h"

#include <functional>
#include <memory>

namespace kelo {

class LoginItems;

// Everything native the controller drives besides the awake and system calls: menus, the tray
// icon, key-value stores, launch at login, desktop notices, the system locale, application facts,
// bundle resources and exit.
class ShellFacilities final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        EventSink& events;
        QDir dataFolder;
        std::unique_ptr<LoginItems> loginItems;
        std::function<std::optional<std::string>()> preferredLanguage;
        // Folders searched, in order, for bundle resources such as "icons/kelo/...".
        QStringList resourceFolders;
        std::unique_ptr<Notifier> notifier;
    };

    // Adds the operations to the table, which must outlive this object's calls.
    ShellFacilities(CallTable& calls, Dependencies dependencies, QObject* parent = nullptr);
    ~ShellFacilities() override;

    CallTable& calls() { return calls_; }
    TrayFacility& tray() { return tray_; }
    NativeMenus& menus() { return menus_; }
    StoreRegistry& stores() { return stores_; }

    // Saves open stores and ends the event loop with the code.
    void exit(int code);

private:
    void addMenuOperations();
    void addTrayOperations();
    void addStoreOperations();
    void addLaunchAtLoginOperations();
    void addNoticeOperations();
    void addApplicationOperations();

    CallTable& calls_;
    NativeMenus menus_;
    TrayFacility tray_;
    StoreRegistry stores_;
    std::unique_ptr<LoginItems> loginItems_;
    std::function<std::optional<std::string>()> preferredLanguage_;
    QStringList resourceFolders_;
    EventSink& events_;
    std::unique_ptr<Notifier> notifier_;
    std::uint32_t lastNotice_ = 0;
};

// A bundle resource path ("icons/kelo/kelo-awake/icon.ico") resolved in the first folder that
// has it. Throws OperationError for paths that are absolute, leave the folder or exist nowhere.
QString resolveResource(const QStringList& folders, const std::string& relativePath);

} // namespace kelo
