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
    // Whether the view shows the packaged UI (and not a page it was pushed away to).
    bool showsUi() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page's renderer ended: the UI starts afresh a moment later, from the host's state and
    // the settings file, as at start-up. Deaths in a row wait longer each time.
    void reloadAfterRendererEnded();

    QWebEngineView* view_;
    int rendererRestarts_ = 0;
};

// A profile that keeps nothing on disk and can reach only the packaged UI.
QWebEngineProfile* createUiProfile(QObject* parent);

} // namespace kelo
