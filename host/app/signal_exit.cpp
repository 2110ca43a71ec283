#include "app/signal_exit.h"

#include "app/interrupt_handler.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kelo {

namespace {
// How long an ending signal waits for the orderly exit before leaving without it.
constexpr std::chrono::seconds kSignalExitGrace{5};
} // namespace

struct SignalExit::State {
    std::mutex mutex;
    bool alive = true;
    std::function<void()> stop;
    std::function<void()> exitInOrder;
};

SignalExit::SignalExit(std::function<void()> stop, std::function<void()> exitInOrder)
    : state_(std::make_shared<State>()) {
    state_->stop = std::move(stop);
    state_->exitInOrder = std::move(exitInOrder);
    installInterruptHandler([state = state_] {
        {
            std::lock_guard lock(state->mutex);
            if (!state->alive)
                ::_exit(0);
            state->stop();
            // The settings are written and the popover process told to leave on the GUI
            // thread, as for Quit; should that thread not get there in time, out anyway.
            QMetaObject::invokeMethod(QCoreApplication::instance(), state->exitInOrder,
                                      Qt::QueuedConnection);
        }
        std::this_thread::sleep_for(kSignalExitGrace);
        std::fflush(nullptr);
        ::_exit(0);
    });
}

SignalExit::~SignalExit() {
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
}

} // namespace kelo
