#include "app/dbus_debug_hook.h"

#include <QDBusMessage>

#include <utility>

namespace kelo {

DebugHookAdaptor::DebugHookAdaptor(QObject* object, QDBusConnection bus, Evaluator evaluate)
    : QDBusAbstractAdaptor(object), bus_(std::move(bus)), evaluate_(std::move(evaluate)) {}

bool DebugHookAdaptor::addIfEnabled(QObject& object, QDBusConnection bus, Evaluator evaluate) {
    if (qEnvironmentVariable(kEnvironmentVariable) != QLatin1String("1"))
        return false;
    new DebugHookAdaptor(&object, std::move(bus), std::move(evaluate));
    return true;
}

QString DebugHookAdaptor::Evaluate(const QString& expression, const QDBusMessage& message) {
    auto value = evaluate_(expression);
    if (auto* json = std::get_if<QString>(&value))
        return std::move(*json);
    message.setDelayedReply(true);
    bus_.send(message.createErrorReply(QString::fromLatin1(kFailed),
                                       QString::fromStdString(std::get<std::string>(value))));
    return {};
}

} // namespace kelo
