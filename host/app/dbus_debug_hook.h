#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>

#include <functional>
#include <string>
#include <variant>

class QDBusMessage;

namespace kelo {

// For whole-program tests only: app.kelo.Debug1 on Kelo's object evaluates an expression in the
// controller and answers its value as JSON. It runs any script it is given, so it exists only
// when the environment asks for it (KELO_DEBUG_HOOKS=1).
class DebugHookAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.kelo.Debug1")
public:
    // The value as JSON text, or why there is none.
    using Evaluator = std::function<std::variant<QString, std::string>(const QString& expression)>;

    DebugHookAdaptor(QObject* object, QDBusConnection bus, Evaluator evaluate);

    static constexpr const char* kInterface = "app.kelo.Debug1";
    static constexpr const char* kFailed = "app.kelo.Debug1.Error.Failed";
    static constexpr const char* kEnvironmentVariable = "KELO_DEBUG_HOOKS";

    // Adds the hook to `object` (before it is registered) when KELO_DEBUG_HOOKS is 1; answers
    // whether it did.
    static bool addIfEnabled(QObject& object, QDBusConnection bus, Evaluator evaluate);

public slots:
    QString Evaluate(const QString& expression, const QDBusMessage& message);

private:
    QDBusConnection bus_;
    Evaluator evaluate_;
};

} // namespace kelo
