#include "popover/window/popover_page.h"

#include "popover/window/ui_scheme_handler.h"

#include <QUrl>

namespace kelo {

bool isUiUrl(const QUrl& url) {
    return url.scheme() == kUiScheme && url.host() == kUiHost;
}

PopoverPage::PopoverPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

bool PopoverPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return isUiUrl(url);
}

QWebEnginePage* PopoverPage::createWindow(WebWindowType) {
    return nullptr;
}

} // namespace kelo
