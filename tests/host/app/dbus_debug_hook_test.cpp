/*
 * Checks the D-Bus interface that evaluates controller expressions, which is exported only when an
 * environment variable asks for it. The fixture exports Kelo's object on one connection of a
 * private bus and calls it through a second one, spinning the event loop until the reply is there.
 * The variable is read when the object is exported, so a ScopedEnvironment has to be in place
 * before exportObject() is called.
 */
#include "app/dbus_debug_hook.h"
#include "control/dbus_activation.h"
#include "private_bus.h"
#include "spin_until.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelo {
namespace {

using testing::PrivateBus;

const QString kName = QStringLiteral("app.kelo.Kelo");
// The client addresses the object by this path and the name above, so both must match what
// DBusActivation exports.
const QString kPath = QStringLiteral("/app/kelo/Kelo");

// Sets the variable (or unsets it, for nullopt) for one test and puts it back afterwards.
class ScopedEnvironment {
public:
    // A variable that was not set is remembered as nullopt and one set to empty as an empty value,
    // so that the destructor restores exactly what was there.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : name_(name),
          saved_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                 : std::nullopt) {
        set(value);
    }
    ~ScopedEnvironment() { set(saved_); }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<QByteArray> saved_;
};

// Kelo's object on a private bus, with the hook added as the program adds it, evaluating
// through a stand-in for the controller.
class DebugHookTest : public ::testing::Test {
protected:
    ~DebugHookTest() override {
        // The object leaves the bus before its connection is closed. The bus itself goes last,
        // since bus_ is the first member declared.
        activation_.reset();
        QDBusConnection::disconnectFromBus(serverBus_.name());
        QDBusConnection::disconnectFromBus(client_.name());
    }

    // Tells whether the hook was added. The callback writes to a local variable by reference, so
    // DBusActivation has to call it before this function returns.
    bool exportObject() {
        bool added = false;
        activation_ = std::make_unique<DBusActivation>(
            serverBus_, kName, [] {}, nullptr,
            [&](QObject& object) {
                added = DebugHookAdaptor::addIfEnabled(
                    object, serverBus_,
                    [](const QString& expression) -> std::variant<QString, std::string> {
                        if (expression == QLatin1String("keloServices.caffeinate.status.value"))
                            return QStringLiteral("{\"running\":true}");
                        return "ReferenceError: " + expression.toStdString() + " is not defined";
                    });
            });
        EXPECT_TRUE(activation_->registered());
        return added;
    }

    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, interface, method);
        message.setArguments(arguments);
        // A blocking call would stop the event loop that the exported object needs to answer, so
        // the call is sent asynchronously and the loop is spun.
        QDBusPendingCall pending = client_.asyncCall(message, 10000);
        EXPECT_TRUE(spinUntil([&] { return pending.isFinished(); }, 10000));
        return pending.reply();
    }
    QString introspection() {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect", {});
        // value(0) gives an empty string rather than reading out of range when the reply has no
        // arguments.
        return reply.arguments().value(0).toString();
    }

    PrivateBus bus_;
    QDBusConnection serverBus_ = bus_.connect("kelo");
    QDBusConnection client_ = bus_.connect("test");
    std::unique_ptr<DBusActivation> activation_;
};

TEST_F(DebugHookTest, AbsentUnlessTheEnvironmentAsksForIt) {
    // Unset, empty, "0" and "true" all leave the hook out.
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""),
          std::optional<QByteArray>("0"), std::optional<QByteArray>("true")}) {
        const std::string shown = value ? "\"" + value->toStdString() + "\"" : "unset";
        ScopedEnvironment environment(DebugHookAdaptor::kEnvironmentVariable, value);
        EXPECT_FALSE(exportObject()) << shown;
        EXPECT_FALSE(introspection().contains(DebugHookAdaptor::kInterface)) << shown;
        const QDBusMessage reply = call(DebugHookAdaptor::kInterface, "Evaluate", {"1"});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << shown;
        // The error must come from the missing interface; kFailed would mean that an evaluator was
        // there and had refused the expression.
        EXPECT_NE(reply.errorName(), DebugHookAdaptor::kFailed) << shown;
        // Done before the next round, because exportObject() builds the new object before the
        // assignment drops the old one, and the name would still be taken.
        activation_.reset();
    }
}

TEST_F(DebugHookTest, EvaluatesToJsonOrAnswersTheError) {
    ScopedEnvironment environment(DebugHookAdaptor::kEnvironmentVariable, "1");
    ASSERT_TRUE(exportObject());
    const QString xml = introspection();
    for (const char* part : {"<interface name=\"app.kelo.Debug1\">", "<method name=\"Evaluate\">",
                             "<arg name=\"expression\" type=\"s\" direction=\"in\"/>",
                             "<arg type=\"s\" direction=\"out\"/>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();

    const QDBusMessage value =
        call(DebugHookAdaptor::kInterface, "Evaluate", {"keloServices.caffeinate.status.value"});
    ASSERT_EQ(value.type(), QDBusMessage::ReplyMessage) << value.errorMessage().toStdString();
    // The result is a plain string holding JSON, so a caller has no variant to unpack.
    EXPECT_EQ(value.signature(), "s");
    EXPECT_EQ(value.arguments().value(0).toString(), "{\"running\":true}");

    const QDBusMessage failure = call(DebugHookAdaptor::kInterface, "Evaluate", {"missing"});
    EXPECT_EQ(failure.errorName(), DebugHookAdaptor::kFailed);
    EXPECT_EQ(failure.errorMessage(), "ReferenceError: missing is not defined");
}

} // namespace
} // namespace kelo
