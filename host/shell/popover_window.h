#pragma once

#include <QWidget>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace kelo {

// The popover: a small frameless window above all others, holding the web view of the UI.
// It is never closed, only hidden.
class PopoverWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 282;
    static constexpr int kHeight = 400;
    static constexpr int kCornerRadius = 8;

    PopoverWindow(QWebEngineProfile* profile, QWebChannel* channel);

    QWebEngineView* view() const { return view_; }
    void loadUi();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineView* view_;
};

// A profile that keeps nothing on disk and can reach only the packaged UI.
QWebEngineProfile* createUiProfile(QObject* parent);

} // namespace kelo
