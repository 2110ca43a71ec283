/*
 * Turns JSON row descriptions into Qt menus and keeps one entry per menu and row, keyed by a
 * handle. A description is validated in full first, and the building code then relies on that
 * without checking again. Handles lead to Qt objects through the entry map, while the way back
 * from a QAction to its handle is a scan of the same map. The order of rows is not stored: it is
 * read from the QMenu each time. A triggered action travels back through its handle to the event
 * sink.
 */
#include "tray/native_menus.h"

#include "calls/call_table.h"
#include "tray/status_images.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <array>

namespace kelo {

namespace {
// The same names are spelled out in the error text of validateRow and compared as plain strings in
// addRow, so a new kind has to be added in all three places.
constexpr std::array<std::string_view, 5> kKinds{"normal", "icon", "check", "submenu", "separator"};
constexpr std::size_t kMaxDepth = 8;
// Far above what a tray menu shows, and small enough that the menu the desktop reads over
// D-Bus stays within what the bus carries: the bus drops a client that sends too much.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxRowsPerMenu = 256;
// Compared with the size of the entry map, so it bounds the rows of all menus together, with each
// top-level menu counting as one more.
constexpr std::size_t kMaxRows = 8192;

// Counts the rows at this level and below. Two rows, one of them a submenu holding three, give 5.
// Any row with an `items` array is descended into, whatever its kind, so the count can exceed the
// entries addRow makes but does not fall short of them.
std::size_t rowCount(const nlohmann::json& items) {
    std::size_t count = 0;
    for (const auto& row : items) {
        ++count;
        const auto inner = row.is_object() ? row.find("items") : row.end();
        if (row.is_object() && inner != row.end() && inner->is_array())
            count += rowCount(*inner);
    }
    return count;
}

// The limit is on UTF-8 bytes, not characters, and applies before qtText doubles any '&'.
void checkText(const std::string& text) {
    if (text.size() > kMaxTextBytes)
        throw OperationError("a menu text may hold at most " + std::to_string(kMaxTextBytes) +
                             " bytes");
}

[[noreturn]] void invalid(const std::string& path, const std::string& why) {
    throw OperationError("invalid menu row " + path + ": " + why);
}

// An absent or null kind means a normal row. A kind that is not a text makes get throw, which is
// why validateRow checks the type before calling this.
std::string kindOf(const nlohmann::json& row) {
    const auto it = row.find("kind");
    return it == row.end() || it->is_null() ? "normal" : it->get<std::string>();
}

QString qtText(const std::string& text) {
    // '&' marks a mnemonic in Qt menus; the controller's texts are shown as they are.
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}

// Undoes qtText, so callers read back what they sent: "Save & Quit" is held by Qt as "Save &&
// Quit" and returned as "Save & Quit".
std::string plainText(const QString& text) {
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
}

QKeySequence accelerator(const std::string& text) {
    QString keys = QString::fromStdString(text);
    // The longer names must go first. Were "Cmd" replaced before "CmdOrCtrl", "CmdOrCtrl+Q" would
    // become "CtrlOrCtrl+Q" instead of "Ctrl+Q".
    keys.replace(QStringLiteral("CmdOrCtrl"), QStringLiteral("Ctrl"))
        .replace(QStringLiteral("CommandOrControl"), QStringLiteral("Ctrl"))
        .replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl"))
        .replace(QStringLiteral("Command"), QStringLiteral("Ctrl"));
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

// Checks a whole description before anything is built, so a bad one leaves nothing behind.
void validateRow(const nlohmann::json& row, const std::string& path, std::size_t depth) {
    if (!row.is_object())
        invalid(path, "expected an object");
    // Gives null both for a missing member and for a JSON null, so the checks below treat the two
    // alike.
    const auto member = [&](const char* name) -> const nlohmann::json* {
        const auto it = row.find(name);
        return it == row.end() || it->is_null() ? nullptr : &*it;
    };
    // Throws on failure, so each check may rely on those before it: the text's type is settled
    // before get_ref reads it.
    const auto expect = [&](const char* name, bool ok, const char* what) {
        if (!ok)
            invalid(path, std::string("`") + name + "` must be " + what);
    };
    if (const auto* kind = member("kind")) {
        expect("kind", kind->is_string(), "a text");
        const auto k = kind->get<std::string>();
        expect("kind", std::find(kKinds.begin(), kKinds.end(), k) != kKinds.end(),
               "one of normal, icon, check, submenu, separator");
    }
    const std::string kind = kindOf(row);
    if (const auto* id = member("id"))
        expect("id", id->is_string(), "a text");
    if (kind != "separator") {
        expect("text", member("text") && member("text")->is_string(), "a text");
        expect("text", member("text")->get_ref<const std::string&>().size() <= kMaxTextBytes,
               "a text of at most 1024 bytes");
    }
    for (const char* flag : {"enabled", "checked"})
        if (const auto* value = member(flag))
            expect(flag, value->is_boolean(), "a boolean");
    if (const auto* icon = member("icon")) {
        expect("icon", icon->is_string(), "a text");
        // addRow dereferences the image without looking, so an unknown name, the empty one
        // included, has to be refused here.
        expect("icon", statusImage(QString::fromStdString(icon->get<std::string>())).has_value(),
               "a known status image name");
    }
    if (const auto* keys = member("accelerator")) {
        expect("accelerator", keys->is_string(), "a text");
        const QKeySequence sequence = accelerator(keys->get<std::string>());
        // A sequence can hold several combinations, and one unknown key refuses the whole
        // accelerator. An empty text parses to an empty sequence and is refused too.
        bool known = !sequence.isEmpty();
        for (int i = 0; i < sequence.count(); ++i)
            known = known && sequence[static_cast<uint>(i)].key() != Qt::Key_unknown;
        expect("accelerator", known, "a key combination such as CmdOrCtrl+Q");
    }
    if (kind == "submenu") {
        const auto* items = member("items");
        expect("items", items && items->is_array(), "an array of rows");
        // Rows of the outermost menu have depth 0, so submenus at depths 0 to 7 pass and one at
        // depth 8 is refused. Checking before the loop also bounds this function's own recursion.
        if (depth >= kMaxDepth)
            invalid(path, "submenus are nested too deeply");
        if (items->size() > kMaxRowsPerMenu)
            invalid(path, "a menu may hold at most 256 rows");
        // The path grows with each level, so an error names the exact row, for example
        // "items[2].items[0]".
        for (std::size_t i = 0; i < items->size(); ++i)
            validateRow((*items)[i], path + ".items[" + std::to_string(i) + "]", depth + 1);
    }
}

// Members of a validated row; null counts as absent.
std::string textMember(const nlohmann::json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flagMember(const nlohmann::json& row, const char* name, bool fallback) {
    const auto it = row.find(name);
    return it != row.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void validateItems(const nlohmann::json& items) {
    if (!items.is_array())
        throw OperationError("the menu's rows must be an array");
    if (items.size() > kMaxRowsPerMenu)
        throw OperationError("a menu may hold at most 256 rows");
    for (std::size_t i = 0; i < items.size(); ++i)
        validateRow(items[i], "items[" + std::to_string(i) + "]", 0);
}
} // namespace

// The sink is held by reference and must outlive this object.
NativeMenus::NativeMenus(EventSink& events, QObject* parent) : QObject(parent), events_(events) {}

// Defined here because destroying `topLevel_` needs the complete QMenu type, which the header only
// declares.
NativeMenus::~NativeMenus() = default;

NativeMenus::Rid NativeMenus::create(const nlohmann::json& items) {
    validateItems(items);
    // The extra 1 is the entry of the menu itself. Validation has to come first, since the count
    // takes the rows' shape as given.
    if (entries_.size() + rowCount(items) + 1 > kMaxRows)
        throw OperationError("too many menu rows");
    auto menu = std::make_unique<QMenu>();
    const Rid rid = next_++;
    // A null action is what marks a top-level menu: row() refuses such a handle, while menu()
    // accepts it.
    entries_[rid] = Entry{nullptr, menu.get(), {}, "menu"};
    fillMenu(menu.get(), items);
    topLevel_.push_back(std::move(menu));
    return rid;
}

void NativeMenus::fillMenu(QMenu* menu, const nlohmann::json& items) {
    for (const auto& row : items)
        addRow(menu, row, nullptr);
}

NativeMenus::Rid NativeMenus::addRow(QMenu* parent, const nlohmann::json& row, QAction* before) {
    const std::string kind = kindOf(row);
    const auto text = [&] { return qtText(textMember(row, "text")); };
    // The row takes its handle before its children do, so a submenu's handle is lower than those
    // of the rows built inside it.
    const Rid rid = next_++;
    Entry entry{nullptr, nullptr, textMember(row, "id"), kind};

    if (kind == "separator") {
        entry.action = new QAction(parent);
        entry.action->setSeparator(true);
    } else if (kind == "submenu") {
        auto* submenu = new QMenu(text(), parent);
        entry.submenu = submenu;
        // A submenu row is represented by the action its QMenu supplies. That action belongs to
        // the submenu and goes away with it, which remove() relies on.
        entry.action = submenu->menuAction();
    } else {
        entry.action = new QAction(text(), parent);
        if (kind == "check") {
            entry.action->setCheckable(true);
            entry.action->setChecked(flagMember(row, "checked", false));
        }
        if (const std::string icon = textMember(row, "icon"); !icon.empty())
            entry.action->setIcon(*statusImage(QString::fromStdString(icon)));
        if (const std::string keys = textMember(row, "accelerator"); !keys.empty()) {
            entry.action->setShortcut(accelerator(keys));
            entry.action->setShortcutVisibleInContextMenu(true);
        }
        // The handle is captured rather than the entry, so a trigger that arrives after the row
        // was removed finds nothing in announce() and is dropped.
        connect(entry.action, &QAction::triggered, this, [this, rid] { announce(rid); });
    }
    entry.action->setEnabled(flagMember(row, "enabled", true));
    // With a null `before`, Qt appends the action, which is how fillMenu keeps the rows in the
    // order of the description.
    parent->insertAction(before, entry.action);
    entries_[rid] = entry;
    // `row` is const, so indexing does not create a missing member. Validation guarantees that a
    // submenu has its `items` array.
    if (kind == "submenu")
        fillMenu(entry.submenu, row["items"]);
    return rid;
}

const NativeMenus::Entry& NativeMenus::entry(Rid rid) const {
    const auto it = entries_.find(rid);
    // The pointers are QPointers and turn null when Qt destroys the object, so an entry whose
    // objects are gone is reported like an unknown handle.
    if (it == entries_.end() || (!it->second.action && !it->second.submenu))
        throw OperationError("no menu or menu row with handle " + std::to_string(rid));
    return it->second;
}

const NativeMenus::Entry& NativeMenus::row(Rid rid) const {
    const Entry& found = entry(rid);
    if (!found.action)
        throw OperationError("handle " + std::to_string(rid) + " is a menu, not a row");
    return found;
}

QMenu* NativeMenus::menu(Rid rid) const {
    const Entry& found = entry(rid);
    if (!found.submenu)
        throw OperationError("handle " + std::to_string(rid) + " is not a menu or submenu");
    return found.submenu;
}

// Walks all entries, so listing or searching a menu costs one scan for each row.
std::optional<NativeMenus::Rid> NativeMenus::ridOf(const QAction* action) const {
    for (const auto& [rid, e] : entries_)
        if (e.action == action)
            return rid;
    return std::nullopt;
}

std::optional<NativeMenus::Rid> NativeMenus::find(Rid menuRid, const std::string& id) const {
    for (QAction* action : menu(menuRid)->actions()) {
        const auto rid = ridOf(action);
        if (!rid)
            continue;
        const Entry& e = entries_.at(*rid);
        // An empty id means the row has none, so searching for an empty id matches nothing.
        if (!id.empty() && e.id == id)
            return rid;
        if (e.submenu)
            if (const auto inner = find(*rid, id))
                return inner;
    }
    return std::nullopt;
}

nlohmann::json NativeMenus::describe(Rid rid) const {
    // Expects the handle of a row: the action is used unchecked, and a top-level menu has none.
    const Entry& e = entries_.at(rid);
    nlohmann::json out;
    out["rid"] = rid;
    out["id"] = e.id.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.id);
    out["kind"] = e.kind;
    out["text"] = plainText(e.action->text());
    out["enabled"] = e.action->isEnabled();
    out["checked"] = e.action->isChecked();
    return out;
}

nlohmann::json NativeMenus::rows(Rid menuRid) const {
    nlohmann::json out = nlohmann::json::array();
    for (QAction* action : menu(menuRid)->actions())
        if (const auto rid = ridOf(action))
            out.push_back(describe(*rid));
    return out;
}

void NativeMenus::setText(Rid rid, const std::string& text) {
    const Entry& e = row(rid);
    // The kind is checked before the length, so a separator gives the same error whatever the
    // text.
    if (e.kind == "separator")
        throw OperationError("a separator has no text");
    checkText(text);
    e.action->setText(qtText(text));
}

void NativeMenus::setEnabled(Rid rid, bool enabled) {
    row(rid).action->setEnabled(enabled);
}

void NativeMenus::setChecked(Rid rid, bool checked) {
    const Entry& e = row(rid);
    if (e.kind != "check")
        throw OperationError("only check rows have a check mark");
    e.action->setChecked(checked);
}

void NativeMenus::setIcon(Rid rid, const std::string& icon) {
    const Entry& e = row(rid);
    const auto image = statusImage(QString::fromStdString(icon));
    if (!image)
        throw OperationError("unknown status image " + icon);
    e.action->setIcon(*image);
}

NativeMenus::Rid NativeMenus::insert(Rid menuRid, const nlohmann::json& description,
                                     std::int64_t position) {
    QMenu* parent = menu(menuRid);
    // Checked before anything is counted or built, so a refused row leaves the menu unchanged.
    validateRow(description, "item", 0);
    const QList<QAction*> actions = parent->actions();
    if (static_cast<std::size_t>(actions.size()) >= kMaxRowsPerMenu)
        throw OperationError("a menu may hold at most 256 rows");
    if (entries_.size() + rowCount(nlohmann::json::array({description})) > kMaxRows)
        throw OperationError("too many menu rows");
    // With three rows, position 1 puts the new row before the second, while 3, or a negative
    // position, gives null and so the end.
    QAction* before = position >= 0 && position < actions.size()
                          ? actions.at(static_cast<qsizetype>(position))
                          : nullptr;
    return addRow(parent, description, before);
}

void NativeMenus::remove(Rid menuRid, Rid rowRid) {
    QMenu* parent = menu(menuRid);
    const Entry& e = row(rowRid);
    // Only a direct row of the given menu qualifies; one inside a submenu has to be removed
    // through that submenu's handle.
    if (!parent->actions().contains(e.action.data()))
        throw OperationError("row " + std::to_string(rowRid) + " is not in menu " +
                             std::to_string(menuRid));
    // Forget the row and everything below it.
    std::vector<Rid> gone{rowRid};
    // The list grows while it is walked, so rows at every depth are reached. An index is used
    // because push_back may invalidate iterators.
    for (std::size_t i = 0; i < gone.size(); ++i) {
        const Entry& g = entries_.at(gone[i]);
        if (g.submenu)
            for (QAction* action : g.submenu->actions())
                if (const auto inner = ridOf(action))
                    gone.push_back(*inner);
    }
    parent->removeAction(e.action);
    // `e` refers into the map and dangles once its entry is erased, so both pointers are copied
    // first.
    QPointer<QMenu> submenu = e.submenu;
    QPointer<QAction> action = e.action;
    for (const Rid rid : gone)
        entries_.erase(rid);
    // Deleting the submenu takes its own action along, so just one of the two is scheduled.
    // Deletion waits for the event loop, which lets a signal still being delivered finish.
    if (submenu)
        submenu->deleteLater();
    else if (action)
        action->deleteLater();
}

void NativeMenus::announce(Rid rid) const {
    const auto it = entries_.find(rid);
    if (it == entries_.end() || !it->second.action)
        return;
    nlohmann::json payload;
    payload["rid"] = rid;
    payload["id"] = it->second.id.empty() ? nlohmann::json(nullptr) : nlohmann::json(it->second.id);
    payload["parentId"] = nullptr;
    payload["position"] = nullptr;
    // The parent is found by looking for the action in each menu, so `position` is the index at
    // the time of the click, after any insertions or removals. A top-level menu has no id: its
    // rows get a position but a null `parentId`.
    for (const auto& [parentRid, parent] : entries_) {
        if (!parent.submenu)
            continue;
        const auto index = parent.submenu->actions().indexOf(it->second.action.data());
        if (index < 0)
            continue;
        if (!parent.id.empty())
            payload["parentId"] = parent.id;
        payload["position"] = index;
        break;
    }
    events_.emitEvent("menu-action",
                      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace kelo
