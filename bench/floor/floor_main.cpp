// The floor of the benchmark: a bare Qt tray icon and a hidden window with a web view that has
// loaded an empty page. Its menu is attached once that page has loaded, the earliest moment at
// which a web UI could attach one, so its start-up time compares with Kelo's.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

namespace {
QIcon dotIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::gray);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(5, 5, 12, 12));
    return QIcon(pixmap);
}
} // namespace

int main(int argc, char** argv) {
    // The same rule as Kelo: Chromium refuses its sandbox as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelo-bench-floor"));
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setFixedSize(282, 400);
    auto* profile = new QWebEngineProfile(&application); // off the record, like Kelo's
    auto* view = new QWebEngineView(&window);
    auto* page = new QWebEnginePage(profile, view);
    view->setPage(page);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    QMenu menu;
    menu.addAction(QStringLiteral("Floor"))->setEnabled(false);
    menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    QSystemTrayIcon tray;
    tray.setIcon(dotIcon());
    tray.show();
    QObject::connect(page, &QWebEnginePage::loadFinished, &tray,
                     [&tray, &menu](bool) { tray.setContextMenu(&menu); });
    page->setHtml(QStringLiteral("<!doctype html><title>floor</title>"));
    return QApplication::exec();
}
