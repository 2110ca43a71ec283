#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace kelo {

inline constexpr const char* kUiScheme = "kelo";
inline constexpr const char* kUiHost = "app";

// Registers the scheme; must run before the application object is created.
void registerUiScheme();

// Serves the packaged UI (resources under :/ui) at kelo://app/. Nothing else is reachable.
class UiSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// The resource path for a request path, or an empty string if the path is not servable.
QString uiResourcePath(const QString& requestPath);

} // namespace kelo
