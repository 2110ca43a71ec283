#include "app/interrupt_handler.h"

#include <cerrno>
#include <csignal>
#include <semaphore.h>
#include <thread>

namespace kelo {

namespace {
sem_t interruptSemaphore;
bool installed = false;

extern "C" void onEndSignal(int) {
    const int savedErrno = errno;
    sem_post(&interruptSemaphore);
    errno = savedErrno;
}
} // namespace

bool installInterruptHandler(std::function<void()> onInterrupt) {
    if (installed)
        return false;
    if (sem_init(&interruptSemaphore, 0, 0) != 0)
        return false;

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Ctrl+C, a session's logout or `systemctl --user stop`, and a closed terminal.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigaction(signal, &action, nullptr) != 0)
            return false;
    }

    // A signal that arrives before the thread runs is kept by the semaphore's count.
    std::thread([onInterrupt = std::move(onInterrupt)] {
        while (sem_wait(&interruptSemaphore) != 0) {
            if (errno != EINTR)
                return;
        }
        onInterrupt();
    }).detach();
    installed = true;
    return true;
}

} // namespace kelo
