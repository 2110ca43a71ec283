/*
 * Works out which Chromium switches to add to the user's flags and writes the result back to the
 * environment. The calculation is a plain function of the flags and the sandbox state; only the
 * last function touches the environment. Plain switches are compared by name, while the timer
 * feature is merged into the user's own feature list.
 */
#include "popover/window/web_engine_switches.h"

#include <QByteArrayList>
#include <QtGlobal>

#include <array>

namespace kelo {

namespace {
constexpr std::array kSwitches = {
    "--renderer-process-limit=1",
    "--disable-gpu",
    "--disable-background-networking",
};
// Kept out of kSwitches because it depends on the sandbox: Chromium refuses to start without a
// zygote while the sandbox is on.
constexpr const char* kWithoutSandbox = "--no-zygote";
constexpr const char* kDisableFeatures = "--disable-features";
constexpr const char* kEnableFeatures = "--enable-features";
constexpr const char* kKeepTimersRunning = "IntensiveWakeUpThrottling";

QByteArray switchName(const QByteArray& word) {
    const qsizetype equals = word.indexOf('=');
    return equals < 0 ? word : word.left(equals);
}

// Compares names without values, so a user's "--renderer-process-limit=4" counts as given and ours
// with 1 is not added.
bool given(const QByteArrayList& words, const QByteArray& candidate) {
    const QByteArray name = switchName(candidate);
    for (const QByteArray& word : words)
        if (switchName(word) == name)
            return true;
    return false;
}

// The value of the last occurrence of a switch (Chromium keeps the last one), if any.
QByteArrayList lastList(const QByteArrayList& words, const QByteArray& name) {
    QByteArrayList list;
    // Each match replaces the list, so "--disable-features=A --disable-features=B" yields only B.
    for (const QByteArray& word : words)
        if (switchName(word) == name)
            list = word.mid(name.size() + 1).split(',');
    // A bare switch or a doubled comma leaves empty entries, which are not features.
    list.removeAll(QByteArray());
    return list;
}

// The feature switch to append, or nothing when the user's flags already decide the feature.
QByteArray featureSwitch(const QByteArrayList& words) {
    if (lastList(words, kEnableFeatures).contains(kKeepTimersRunning))
        return {};
    QByteArrayList disabled = lastList(words, kDisableFeatures);
    if (disabled.contains(kKeepTimersRunning))
        return {};
    // As the last list wins, the new one must repeat the user's entries: "--disable-features=A"
    // gets "--disable-features=A,IntensiveWakeUpThrottling" appended.
    disabled << kKeepTimersRunning;
    return QByteArray(kDisableFeatures) + '=' + disabled.join(',');
}
} // namespace

QByteArray withLightWebEngineSwitches(const QByteArray& userFlags, bool sandboxDisabled) {
    // Empty flags still split into one empty word, which matches no switch.
    const QByteArrayList words = userFlags.simplified().split(' ');
    QByteArrayList added;
    for (const char* candidate : kSwitches)
        if (!given(words, candidate))
            added << candidate;
    if (const QByteArray features = featureSwitch(words); !features.isEmpty())
        added << features;
    if ((sandboxDisabled || given(words, "--no-sandbox")) && !given(words, kWithoutSandbox))
        added << kWithoutSandbox;
    const QByteArray kept = userFlags.trimmed();
    if (added.isEmpty())
        return kept;
    return kept.isEmpty() ? added.join(' ') : kept + ' ' + added.join(' ');
}

void appendLightWebEngineSwitches() {
    // An unset or non-numeric variable reads as 0, so the sandbox then counts as on.
    const bool sandboxDisabled = qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            withLightWebEngineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), sandboxDisabled));
}

} // namespace kelo
