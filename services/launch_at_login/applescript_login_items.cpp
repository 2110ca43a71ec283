#include "launch_at_login/applescript_login_items.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace kelo {

namespace {
const char* const kPrefix = "tell application \"System Events\" to ";

struct ScriptRun {
    bool started = false;
    std::string startError;
    int status = 0; // exit code, or 1 when ended by a signal
    QByteArray output;
};

ScriptRun runScript(const std::string& script) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("osascript"),
                  {QStringLiteral("-e"), QString::fromStdString(kPrefix + script)});
    ScriptRun run;
    if (!process.waitForStarted(-1)) {
        run.startError = process.errorString().toStdString();
        return run;
    }
    run.started = true;
    process.closeWriteChannel();
    process.waitForFinished(-1);
    run.output = process.readAllStandardOutput();
    run.status = process.exitStatus() == QProcess::CrashExit ? 1 : process.exitCode();
    return run;
}

LoginItems::Result<LoginItems::Done> outcome(const ScriptRun& run) {
    if (!run.started)
        return run.startError;
    if (run.status != 0)
        return "Failed to execute apple script with status: " + std::to_string(run.status);
    return LoginItems::Done{};
}

bool isValidUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}
} // namespace

std::string bundlePathFor(const std::string& executablePath) {
    const std::string marker = ".app/";
    const auto first = executablePath.find(marker);
    if (first == std::string::npos ||
        executablePath.find(marker, first + marker.size()) != std::string::npos)
        return executablePath;
    return executablePath.substr(0, first) + ".app";
}

std::string loginItemNameFor(const std::string& bundlePath) {
    const auto slash = bundlePath.rfind('/');
    std::string name = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    const std::string suffix = ".app";
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

std::string appleScriptString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

AppleScriptLoginItems::AppleScriptLoginItems(const std::string& executablePath)
    : bundlePath_(bundlePathFor(executablePath)), itemName_(loginItemNameFor(bundlePath_)) {}

LoginItems::Result<bool> AppleScriptLoginItems::isRegistered() {
    const ScriptRun run = runScript("get the name of every login item");
    if (!run.started)
        return run.startError;
    if (run.status != 0)
        return false;
    const QString text = isValidUtf8(run.output) ? QString::fromUtf8(run.output) : QString();
    const QString name = QString::fromStdString(itemName_);
    for (const QString& piece : text.split(','))
        if (piece.trimmed() == name)
            return true;
    return false;
}

LoginItems::Result<LoginItems::Done> AppleScriptLoginItems::registerItem() {
    struct stat info {};
    if (::stat(bundlePath_.c_str(), &info) != 0)
        return "app path doesn't exist: " + bundlePath_;
    if (bundlePath_.empty() || bundlePath_.front() != '/')
        return "app path is not absolute: " + bundlePath_;
    return outcome(
        runScript("make login item at end with properties {name:" + appleScriptString(itemName_) +
                  ",path:" + appleScriptString(bundlePath_) + ",hidden:false}"));
}

LoginItems::Result<LoginItems::Done> AppleScriptLoginItems::unregisterItem() {
    return outcome(runScript("delete login item " + appleScriptString(itemName_)));
}

} // namespace kelo
