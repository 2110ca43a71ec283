#pragma once

#include <QWebEnginePage>

namespace kelo {

// The popover's page: stays on the packaged UI and opens no windows.
class PopoverPage final : public QWebEnginePage {
    Q_OBJECT
public:
    PopoverPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// Whether a URL belongs to the packaged UI.
bool isUiUrl(const QUrl& url);

} // namespace kelo
