#pragma once

#include "appearance/lxqt_menu_look.h"

#include <QObject>

#include <memory>

namespace kelo {

class WatchedFiles;

// Follows how LXQt draws menus: reads the look at once and again whenever an lxqt.conf of
// `places` is made, replaced or removed (LXQt's appearance settings replace the user's file).
// lookChanged() is emitted only for a look that differs. Main thread.
class LxqtMenuLookWatch final : public QObject {
    Q_OBJECT
public:
    explicit LxqtMenuLookWatch(LxqtPlaces places, QObject* parent = nullptr);
    ~LxqtMenuLookWatch() override;

    const LxqtMenuLook& look() const { return look_; }

signals:
    void lookChanged();

private:
    void read();

    LxqtPlaces places_;
    LxqtMenuLook look_;
    std::unique_ptr<WatchedFiles> files_;
};

} // namespace kelo
