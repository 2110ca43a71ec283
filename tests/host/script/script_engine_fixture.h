#pragma once

#include "script/controller_engine.h"
#include "spin_until.h"

#include <QFuture>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelo {

// A controller engine with the host played by the test: calls are recorded and answered by
// `answer` (ready "ok null" unless a test says otherwise); reported errors are kept.
class ScriptEngineTest : public ::testing::Test {
protected:
    struct Call {
        QString name;
        QString argsJson;
    };

    ScriptEngineTest() { start(); }

    void start() {
        engine_ = std::make_unique<ControllerEngine>(
            ScriptHostCalls{[this](const QString& name, const QString& argsJson) {
                calls_.push_back({name, argsJson});
                return answer_(name, argsJson);
            }},
            [this](const QString& line) { errors_.push_back(line); }, limit_);
    }

    void run(const char* source) {
        ASSERT_TRUE(engine_->run(QString::fromUtf8(source), QStringLiteral("fixture.js")))
            << errors_.join(QLatin1Char('\n')).toStdString();
    }

    // The expression's value as JSON; a failure of the test when it has none.
    QString json(const char* expression) {
        const auto value = engine_->evaluateJson(QString::fromUtf8(expression));
        if (const auto* error = std::get_if<std::string>(&value)) {
            ADD_FAILURE() << expression << ": " << *error;
            return {};
        }
        return std::get<QString>(value);
    }

    // Runs the event loop until the script expression holds (bounded).
    bool spinUntilScript(const char* expression) {
        return spinUntil([&] { return json(expression) == QLatin1String("true"); });
    }

    std::function<QFuture<QString>(const QString&, const QString&)> answer_ = [](const QString&,
                                                                                 const QString&) {
        return QtFuture::makeReadyFuture(QStringLiteral("{\"ok\":true,\"value\":null}"));
    };
    std::vector<Call> calls_;
    QStringList errors_;
    std::chrono::milliseconds limit_ = ControllerEngine::kScriptTimeLimit;
    std::unique_ptr<ControllerEngine> engine_;
};

} // namespace kelo
