/*
 * Puts the native side of the shell behind named operations in a call table. Each operation reads
 * its arguments, calls one of the members held here and answers with JSON, null where there is
 * nothing to tell; failures found here leave as exceptions. Menus and stores are addressed by the
 * number that creating or loading them returned, so that call comes first. What happens later,
 * such as a picked notice action, goes out through the event sink instead of an answer. Exit saves
 * the stores before it queues the end of the event loop.
 */
#include "app/shell_facilities.h"

#include "core/product.h"
#include "launch_at_login/login_items.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace kelo {

namespace {
// An absent number becomes JSON null, so looking up an item that does not exist is an ordinary
// answer and not an error.
nlohmann::json orNull(const std::optional<NativeMenus::Rid>& rid) {
    return rid ? nlohmann::json(*rid) : nlohmann::json(nullptr);
}

// Turns a stored failure into a thrown OperationError and otherwise moves the value out. Callers
// with no use for the value still have to call it, or the failure would go unnoticed.
template <typename T> T unwrap(LoginItems::Result<T> result) {
    if (auto* failure = std::get_if<LoginItems::Failure>(&result))
        throw OperationError(*failure);
    return std::get<T>(std::move(result));
}
} // namespace

QString resolveResource(const QStringList& folders, const std::string& relativePath) {
    const QString path = QString::fromStdString(relativePath);
    // The path is split at slashes so that only a whole ".." segment is refused: "icons/../x"
    // fails, "icons/a..b" passes. These checks come before any folder is joined to the path,
    // because filePath returns an absolute path unchanged and would ignore the folder.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QChar(0)) ||
        path.contains('\\') || path.split('/').contains(QStringLiteral("..")))
        throw OperationError("a resource path must be relative and stay inside the resources: " +
                             relativePath);
    // The order of the folders decides: the first one holding a file of this path wins. A
    // directory of the same name is passed over and the search goes on.
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(path));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    throw OperationError("no such resource: " + relativePath);
}

// The operations capture this object, so none may be called through the table after it is gone.
// The event sink is held by reference and must live as long. The members are filled before the
// body runs, which matters for the notifier: its listener is attached while the operations are
// added.
ShellFacilities::ShellFacilities(CallTable& calls, Dependencies deps, QObject* parent)
    : QObject(parent), calls_(calls), menus_(deps.events, this), tray_(this),
      stores_(std::move(deps.dataFolder)), loginItems_(std::move(deps.loginItems)),
      preferredLanguage_(std::move(deps.preferredLanguage)),
      resourceFolders_(std::move(deps.resourceFolders)), events_(deps.events),
      notifier_(std::move(deps.notifier)) {
    addMenuOperations();
    addTrayOperations();
    addStoreOperations();
    addLaunchAtLoginOperations();
    addNoticeOperations();
    addApplicationOperations();
    // Stores are saved once more whichever way the event loop ends.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { stores_.flushAll(); });
}

// Defined here because the header only declares LoginItems, and the unique_ptr needs the complete
// type to delete it.
ShellFacilities::~ShellFacilities() = default;

// The zero timer fires once control is back in the event loop, so this returns to its caller
// first. It hangs on the application and captures just the code, so a pending exit does not depend
// on this object still being there.
void ShellFacilities::exit(int code) {
    stores_.flushAll();
    // After the answer to this call has gone out.
    QTimer::singleShot(0, QCoreApplication::instance(), [code] { QCoreApplication::exit(code); });
}

// The setters answer null, while create and insert answer with a value for the caller to use
// later. Arguments are read before the menu call they belong to is made.
void ShellFacilities::addMenuOperations() {
    calls_.add("menu.create", [this](const CallArguments& a) {
        return nlohmann::json(menus_.create(a.requiredArray("items")));
    });
    calls_.add("menu.get", [this](const CallArguments& a) {
        return orNull(menus_.find(a.requiredUint32("rid"), a.requiredString("id")));
    });
    calls_.add("menu.items",
               [this](const CallArguments& a) { return menus_.rows(a.requiredUint32("rid")); });
    calls_.add("menu.setText", [this](const CallArguments& a) {
        menus_.setText(a.requiredUint32("rid"), a.requiredString("text"));
        return nlohmann::json(nullptr);
    });
    calls_.add("menu.setEnabled", [this](const CallArguments& a) {
        menus_.setEnabled(a.requiredUint32("rid"), a.requiredBool("enabled"));
        return nlohmann::json(nullptr);
    });
    calls_.add("menu.setChecked", [this](const CallArguments& a) {
        menus_.setChecked(a.requiredUint32("rid"), a.requiredBool("checked"));
        return nlohmann::json(nullptr);
    });
    calls_.add("menu.setIcon", [this](const CallArguments& a) {
        menus_.setIcon(a.requiredUint32("rid"), a.requiredString("icon"));
        return nlohmann::json(nullptr);
    });
    // The position is asked for between 0 and 1048576 (1 << 20), both included.
    calls_.add("menu.insert", [this](const CallArguments& a) {
        return nlohmann::json(menus_.insert(a.requiredUint32("rid"), a.requiredObject("item"),
                                            a.requiredInt("position", 0, 1 << 20)));
    });
    calls_.add("menu.remove", [this](const CallArguments& a) {
        menus_.remove(a.requiredUint32("rid"), a.requiredUint32("item"));
        return nlohmann::json(nullptr);
    });
}

void ShellFacilities::addTrayOperations() {
    // The setters on the tray take no identifier, so this check is what keeps a call naming
    // another icon from changing this one. The operations capture it by copy, since the local ends
    // when this method returns.
    const auto checkedId = [this](const CallArguments& a) {
        const std::string id = a.requiredString("id");
        if (!tray_.has(QString::fromStdString(id)))
            throw OperationError("no tray icon with identifier " + id);
    };
    // Asking for an unknown icon answers false, where the operations below throw.
    calls_.add("tray.getById", [this](const CallArguments& a) {
        return nlohmann::json(tray_.has(QString::fromStdString(a.requiredString("id"))));
    });
    calls_.add("tray.setMenu", [this, checkedId](const CallArguments& a) {
        checkedId(a);
        tray_.setMenu(menus_.menu(a.requiredUint32("menu")));
        return nlohmann::json(nullptr);
    });
    calls_.add("tray.setShowMenuOnLeftClick", [this, checkedId](const CallArguments& a) {
        checkedId(a);
        tray_.setShowMenuOnLeftClick(a.requiredBool("show"));
        return nlohmann::json(nullptr);
    });
    calls_.add("tray.setIcon", [this, checkedId](const CallArguments& a) {
        checkedId(a);
        tray_.setIcon(QString::fromStdString(a.requiredString("path")));
        return nlohmann::json(nullptr);
    });
    // A call without a title is passed on as an empty text.
    calls_.add("tray.setTitle", [this, checkedId](const CallArguments& a) {
        checkedId(a);
        tray_.setTitle(QString::fromStdString(a.optionalString("title").value_or("")));
        return nlohmann::json(nullptr);
    });
}

void ShellFacilities::addStoreOperations() {
    calls_.add("store.load", [this](const CallArguments& a) {
        // Null stands for no defaults and becomes an empty object below; an array, a text or a
        // number is refused.
        const nlohmann::json defaults = a.anyValue("defaults");
        if (!defaults.is_null() && !defaults.is_object())
            a.fail("defaults", "expected an object");
        return nlohmann::json(stores_.load(a.requiredString("path"),
                                           defaults.is_null() ? nlohmann::ordered_json::object()
                                                              : nlohmann::ordered_json(defaults)));
    });
    calls_.add("store.entries", [this](const CallArguments& a) {
        return stores_.store(a.requiredUint32("rid")).entries();
    });
    // The store reports a value it did not take by returning false. That is raised as an error,
    // since a null answer would look like success.
    calls_.add("store.set", [this](const CallArguments& a) {
        if (!stores_.store(a.requiredUint32("rid"))
                 .set(a.requiredString("key"), a.anyValue("value")))
            throw OperationError("the value is too large for the store");
        return nlohmann::json(nullptr);
    });
}

// The login items are used without a null check, unlike the notifier, so the dependencies must
// supply them.
void ShellFacilities::addLaunchAtLoginOperations() {
    calls_.add("autostart.isEnabled", [this](const CallArguments&) {
        return nlohmann::json(unwrap(loginItems_->isRegistered()));
    });
    calls_.add("autostart.enable", [this](const CallArguments&) {
        unwrap(loginItems_->registerItem());
        return nlohmann::json(nullptr);
    });
    calls_.add("autostart.disable", [this](const CallArguments&) {
        unwrap(loginItems_->unregisterItem());
        return nlohmann::json(nullptr);
    });
}

namespace {
// Actions offered on a notice: [{"id", "label"}], at most a few, each named and labelled.
std::vector<NoticeAction> noticeActions(const CallArguments& a) {
    // The error text below spells this limit out as 3 and has to change with it.
    constexpr std::size_t kMaxActions = 3;
    constexpr qsizetype kMaxId = 64;
    constexpr qsizetype kMaxLabel = 100;
    const nlohmann::json list = a.anyValue("actions");
    std::vector<NoticeAction> actions;
    // No list is the same as an empty one: the notice has no actions.
    if (list.is_null())
        return actions;
    if (!list.is_array() || list.size() > kMaxActions)
        a.fail("actions", "expected an array of at most 3 {id, label} objects");
    for (const nlohmann::json& item : list) {
        // Reads one text field of the current item. Lengths are counted in UTF-16 units, so an
        // emoji outside the basic plane counts as two and 50 of them fill a label. Blank text is
        // refused, but accepted text keeps its surrounding spaces.
        const auto text = [&](const char* key, qsizetype max) {
            const auto it = item.is_object() ? item.find(key) : item.end();
            if (!item.is_object() || it == item.end() || !it->is_string())
                a.fail("actions", std::string("each action needs a text `") + key + "`");
            const QString value = QString::fromStdString(it->get<std::string>());
            if (value.trimmed().isEmpty() || value.size() > max)
                a.fail("actions", std::string("an action's `") + key + "` must have 1 to " +
                                      std::to_string(max) + " characters");
            return value;
        };
        NoticeAction action{text("id", kMaxId), text("label", kMaxLabel)};
        // The id is all that tells the controller which action was picked, so two alike in one
        // notice could not be told apart.
        for (const NoticeAction& earlier : actions)
            if (earlier.id == action.id)
                a.fail("actions", "two actions have the id " + action.id.toStdString());
        actions.push_back(std::move(action));
    }
    return actions;
}
} // namespace

// One listener serves all notices, and the number in its event says which one was meant.
void ShellFacilities::addNoticeOperations() {
    // Answers with the notice's number at once. When the desktop cannot show it, the event
    // "notice-undelivered" {"id", "reason"} follows, so the controller can tell the person
    // elsewhere. Picking one of its actions raises "notice-action" {"id", "action"}.
    if (notifier_)
        notifier_->setActionListener([this](std::uint32_t number, const QString& action) {
            const nlohmann::json payload{{"id", number}, {"action", action.toStdString()}};
            // The replace handler puts a substitute character where text is not valid UTF-8; the
            // default handler would throw from inside the listener.
            events_.emitEvent(
                "notice-action",
                payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        });
    calls_.add("notice.show", [this](const CallArguments& a) {
        constexpr qsizetype kMaxTitle = 200;
        constexpr qsizetype kMaxBody = 2000;
        const QString title = QString::fromStdString(a.requiredString("title"));
        const QString body = QString::fromStdString(a.optionalString("body").value_or(""));
        // A title of spaces alone is refused, while the length limit counts the spaces too. The
        // body may be empty.
        if (title.trimmed().isEmpty() || title.size() > kMaxTitle)
            a.fail("title", "expected a text of 1 to 200 characters");
        if (body.size() > kMaxBody)
            a.fail("body", "expected a text of at most 2000 characters");
        // The actions are checked before a number is drawn, so a refused call uses none up. The
        // first notice gets 1.
        std::vector<NoticeAction> actions = noticeActions(a);
        const std::uint32_t id = ++lastNotice_;
        // The notifier and the timer below end with this object, and their calls with them.
        const auto undelivered = [this, id](const QString& reason) {
            std::fprintf(stderr, "kelo: the desktop did not show a notice (%s)\n",
                         qPrintable(reason));
            const nlohmann::json payload{{"id", id}, {"reason", reason.toStdString()}};
            events_.emitEvent(
                "notice-undelivered",
                payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        };
        // Without a notifier the failure waits for the event loop, so the controller has the
        // number as its answer before an event mentions it.
        if (notifier_)
            notifier_->notify(Notice{id, title, body, std::move(actions)}, undelivered);
        else
            QTimer::singleShot(0, this, [undelivered] {
                undelivered(QStringLiteral("this system has no desktop notifications"));
            });
        return nlohmann::json(id);
    });
    // Withdrawing a notice that is gone (or never was) is no error.
    calls_.add("notice.close", [this](const CallArguments& a) {
        const std::uint32_t id = a.requiredUint32("id");
        if (notifier_)
            notifier_->close(id);
        return nlohmann::json(nullptr);
    });
}

void ShellFacilities::addApplicationOperations() {
    calls_.add("os.locale", [this](const CallArguments&) {
        // Calling an empty std::function would throw, so a missing source of the language is
        // treated like an unknown language: both answer null.
        const auto tag = preferredLanguage_ ? preferredLanguage_() : std::nullopt;
        return tag ? nlohmann::json(*tag) : nlohmann::json(nullptr);
    });
    calls_.add("app.name", [](const CallArguments&) { return nlohmann::json(product::kName); });
    calls_.add("app.version",
               [](const CallArguments&) { return nlohmann::json(product::version()); });
    calls_.add("app.resolveResource", [this](const CallArguments& a) {
        return nlohmann::json(
            resolveResource(resourceFolders_, a.requiredString("path")).toStdString());
    });
    calls_.add("app.exit", [this](const CallArguments& a) {
        // The bounds are those of a 32-bit int, so the cast loses nothing.
        exit(static_cast<int>(a.requiredInt("code", -2147483648LL, 2147483647LL)));
        return nlohmann::json(nullptr);
    });
}

} // namespace kelo
