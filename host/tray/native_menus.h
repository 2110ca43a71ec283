#pragma once

#include "core/event_sink.h"

#include <QObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;

namespace kelo {

// Native menus built from descriptions sent by the controller. Every menu and row gets a handle
// (rid) for later operations. A click on a row is announced as the event "menu-action" with
// {"rid", "id", "parentId", "position"}.
//
// A row description: {"kind": "normal" | "icon" | "check" | "submenu" | "separator",
//   "id"?: text, "text"?: text, "enabled"?: bool, "checked"?: bool (check rows),
//   "icon"?: status image name (icon rows), "accelerator"?: e.g. "CmdOrCtrl+Q",
//   "items"?: [row descriptions] (submenus)}.
class NativeMenus final : public QObject {
    Q_OBJECT
public:
    using Rid = std::uint32_t;

    explicit NativeMenus(EventSink& events, QObject* parent = nullptr);
    ~NativeMenus() override;

    // Each operation throws OperationError for unknown handles or bad descriptions.
    Rid create(const nlohmann::json& items);
    // A row with this id among the menu's rows or inside its submenus, depth first.
    std::optional<Rid> find(Rid menu, const std::string& id) const;
    // The rows of a menu or submenu, each {"rid", "id", "kind", "text", "enabled", "checked"}.
    nlohmann::json rows(Rid menu) const;
    void setText(Rid row, const std::string& text);
    void setEnabled(Rid row, bool enabled);
    void setChecked(Rid row, bool checked);
    void setIcon(Rid row, const std::string& icon);
    // Inserts a new row at the position (the end when past it); returns its handle.
    Rid insert(Rid menu, const nlohmann::json& row, std::int64_t position);
    void remove(Rid menu, Rid row);

    QMenu* menu(Rid rid) const;

private:
    struct Entry {
        QPointer<QAction> action; // the row; absent for a top-level menu
        QPointer<QMenu> submenu;  // the menu of a top-level menu or submenu row
        std::string id;
        std::string kind;
    };

    Rid addRow(QMenu* parent, const nlohmann::json& row, QAction* before);
    void fillMenu(QMenu* menu, const nlohmann::json& items);
    const Entry& entry(Rid rid) const;
    const Entry& row(Rid rid) const;
    std::optional<Rid> ridOf(const QAction* action) const;
    void announce(Rid rid) const;
    nlohmann::json describe(Rid rid) const;

    EventSink& events_;
    std::map<Rid, Entry> entries_;
    std::vector<std::unique_ptr<QMenu>> topLevel_;
    Rid next_ = 1;
};

} // namespace kelo
