/*
 * Builds the popover's web view and keeps it on the packaged UI. The profile function prepares a
 * web profile with its scheme handler, and the window's constructor puts a page on that profile,
 * gives it the web channel and connects the page's signals. Two of these lead back to loadUi: a
 * change to a foreign address at once, and the end of the renderer after a growing delay. Closing
 * only hides the window, so page and scripts live on.
 */
#include "popover/window/popover_window.h"

#include "core/product.h"
#include "popover/window/popover_page.h"
#include "popover/window/ui_scheme_handler.h"

#include <QCloseEvent>
#include <QFile>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

namespace kelo {

namespace {
// Page text becomes a window title: one line, bounded, never empty.
constexpr qsizetype kMaxTitleLength = 128;

// Simplifying turns line breaks and runs of spaces into single spaces before the cut to 128 UTF-16
// units, so padding does not use up the limit. A blank title gives the display name.
QString windowTitleFrom(const QString& pageTitle) {
    QString title = pageTitle.simplified().left(kMaxTitleLength);
    return title.isEmpty() ? QString::fromUtf8(product::kDisplayName) : title;
}

// Qt ships the page side of the web channel among its own resources.
QWebEngineScript webChannelClientScript() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QWebEngineScript script;
    // Without the resource the script stays empty, and the page then lacks the QWebChannel class
    // it needs to reach the host.
    if (!file.open(QIODevice::ReadOnly))
        return script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    // Injected at document creation and in the main world, so that the class already exists, and
    // is visible, when the page's own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}
} // namespace

QWebEngineProfile* createUiProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(parent); // off the record: nothing written to disk
    // The profile owns the handler, so the two go together.
    profile->installUrlSchemeHandler(kUiScheme, new UiSchemeHandler(profile));
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    return profile;
}

PopoverWindow::PopoverWindow(QWebEngineProfile* profile, QWebChannel* channel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      view_(new QWebEngineView(this)) {
    setObjectName(product::kWindowLabel);
    setWindowTitle(product::kName);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_ShowWithoutActivating, false);

    // The view owns the page, but the page only borrows the profile and the channel. The profile
    // must outlive the page, so destroy this window first.
    auto* page = new PopoverPage(profile, view_);
    page->scripts().insert(webChannelClientScript());
    page->setWebChannel(channel);
    view_->setPage(page);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                reloadAfterRendererEnded();
            });
    // Navigations the page cannot refuse to itself (about:blank, a reload of another document)
    // end on the packaged UI again.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // Passing over UI addresses keeps loadUi's own navigation from starting another one.
        if (!url.isEmpty() && !isUiUrl(url))
            loadUi();
    });
    // The page names the page it shows; window lists and screen readers read the window's title.
    connect(page, &QWebEnginePage::titleChanged, this,
            [this](const QString& title) { setWindowTitle(windowTitleFrom(title)); });
    // Only a finished load of the UI itself ends a row of renderer deaths; a foreign document that
    // loads well leaves the count as it is.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && showsUi())
            rendererRestarts_ = 0;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void PopoverWindow::loadUi() {
    view_->setUrl(QUrl(QStringLiteral("%1://%2/index.html").arg(kUiScheme, kUiHost)));
}

bool PopoverWindow::showsUi() const {
    return isUiUrl(view_->page()->url());
}

void PopoverWindow::reloadAfterRendererEnded() {
    constexpr int kFirstDelayMs = 500;
    constexpr int kLongestDelayMs = 30000;
    // The delay doubles with each death in a row: 500, 1000, 2000, 4000, 8000, 16000 ms, then
    // 32000 cut to 30000. Capping the shift at 6 keeps it from overflowing however high the count
    // climbs.
    const int delay = std::min(kFirstDelayMs << std::min(rendererRestarts_, 6), kLongestDelayMs);
    ++rendererRestarts_;
    std::fprintf(stderr, "kelo: the page's renderer ended; loading the page again in %d ms\n",
                 delay);
    QTimer::singleShot(delay, this, &PopoverWindow::loadUi);
}

void PopoverWindow::closeEvent(QCloseEvent* event) {
    // An accepted close could end the application or delete the window; ignoring it keeps the page
    // loaded for the next show.
    event->ignore();
    hide();
}

void PopoverWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath path;
    // The mask is in widget coordinates and fits one size only, so each resize computes it again.
    // Corners outside it are neither drawn nor clickable.
    path.addRoundedRect(rect(), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace kelo
