#include "popover/window/ui_scheme_handler.h"

#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kelo {

void registerUiScheme() {
    QWebEngineUrlScheme scheme(kUiScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure and CORS-enabled so module scripts load from it. Not a "local" scheme: those
    // can only be read by pages of schemes allowed local access, which would include our own.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString uiResourcePath(const QString& requestPath) {
    QString path =
        requestPath.isEmpty() || requestPath == "/" ? QStringLiteral("/index.html") : requestPath;
    // QUrl has already resolved dot segments; refuse anything odd that is left.
    if (!path.startsWith('/') || path.contains("..") || path.contains('\\'))
        return {};
    return QStringLiteral(":/ui") + path;
}

namespace {
QByteArray mimeTypeFor(const QString& path) {
    if (path.endsWith(".js"))
        return "text/javascript";
    if (path.endsWith(".css"))
        return "text/css";
    if (path.endsWith(".html"))
        return "text/html";
    if (path.endsWith(".json"))
        return "application/json";
    if (path.endsWith(".svg"))
        return "image/svg+xml";
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}
} // namespace

void UiSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != kUiHost || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString resource = uiResourcePath(url.path());
    auto* file = new QFile(resource, job);
    if (resource.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(mimeTypeFor(resource), file);
}

} // namespace kelo
