/*
 * Holds a Wayland session awake by keeping a one-pixel surface mapped with an idle inhibitor
 * attached. Connecting binds the compositor's globals on the caller's thread, and only then does a
 * dispatch thread start to poll the socket and run the listeners. The first hold builds the
 * surface and commits it empty, then waits while that thread receives the configure, attaches the
 * pixel and gets the sync answer that counts as mapped. One mutex guards the Wayland objects and
 * the hold count between callers and listeners, and a condition variable carries the result back
 * to the waiting hold.
 */
#include "awake/wayland_idle_inhibitor.h"

#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelo {

// Passed as user data to the registry, shell surface and sync listeners, so it must stay at one
// heap address for as long as events can arrive. The globals are filled in during connect and last
// as long as the connection. The members for the held surface are set by the first hold and
// cleared together by unmap; a null surface tells hold that it has to build one.
struct WaylandIdleInhibitor::Globals {
    std::string applicationId;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    // While held.
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;
    wl_buffer* buffer = nullptr;
    wl_callback* sync = nullptr; // done once the compositor has taken the first frame
    bool mapped = false;
    wl_display* display = nullptr;
    std::condition_variable* mappedSignal = nullptr;
};

namespace {
using Globals = WaylandIdleInhibitor::Globals;

// Binding a higher version than the compositor offers is a protocol error that ends the
// connection, hence the minimum: offered 6 and wanted 1 binds 1.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Runs for each global the compositor announces, during the roundtrip in connect. Interfaces not
// named here are passed over, and one that is never announced leaves its pointer null, which is
// how connect tells what is lacking. The decoration manager is optional, so hold checks for it
// again.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto& g = *static_cast<Globals*>(data);
    const auto is = [interface](const wl_interface& wanted) {
        return std::strcmp(interface, wanted.name) == 0;
    };
    if (is(wl_compositor_interface))
        g.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 1);
    else if (is(wl_shm_interface))
        g.shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    else if (is(xdg_wm_base_interface))
        g.shell = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    else if (is(zwp_idle_inhibit_manager_v1_interface))
        g.inhibitManager = bind<zwp_idle_inhibit_manager_v1>(
            registry, name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
    else if (is(zxdg_decoration_manager_v1_interface))
        g.decorations = bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
}
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{global, globalRemoved};

// A compositor may treat a client that leaves pings unanswered as hung, so the dispatch thread has
// to keep running for as long as the surface exists.
void ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shellListener{ping};

void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// Closing it would let the screen blank while the person's run goes on; it stays until the run
// ends.
void toplevelClose(void*, xdg_toplevel*) {}
// This event and the next belong to later versions of xdg_toplevel than the version 1 bound above.
// They fill their slots so that the listener table has no null entry.
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds,
                                             toplevelCapabilities};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
const zxdg_toplevel_decoration_v1_listener decorationListener{decorationConfigure};

// One transparent pixel.
wl_buffer* transparentPixel(wl_shm* shm) {
    // One ARGB8888 pixel takes 4 bytes, so this is the row length and also the size of the whole
    // file and pool.
    constexpr std::int32_t kStride = 4;
    const int fd = ::memfd_create("kelo-idle-inhibit", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    wl_buffer* buffer = nullptr;
    if (::ftruncate(fd, kStride) == 0) { // a new file reads as zeros: fully transparent
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, kStride);
        buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, kStride, WL_SHM_FORMAT_ARGB8888);
        // The buffer keeps the pool's memory alive on the compositor's side, so neither the pool
        // nor the descriptor is needed once the buffer has been created.
        wl_shm_pool_destroy(pool);
    }
    ::close(fd);
    return buffer;
}

// Run on the dispatch thread with the owner's mutex held.
void surfaceConfigure(void* data, xdg_surface* shellSurface, std::uint32_t serial);
// Declared ahead of the function bodies because the configure handler needs the sync listener, and
// hold needs this one.
const xdg_surface_listener shellSurfaceListener{surfaceConfigure};
void synced(void* data, wl_callback* callback, std::uint32_t);
const wl_callback_listener syncListener{synced};
} // namespace

std::unique_ptr<WaylandIdleInhibitor>
WaylandIdleInhibitor::connect(const std::string& applicationId, KeepFocus keepFocus) {
    // Without it libwayland would try "wayland-0", which may be another session's.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    auto globals = std::make_unique<Globals>();
    globals->applicationId = applicationId;
    globals->display = display;
    globals->registry = wl_display_get_registry(display);
    wl_registry_add_listener(globals->registry, &registryListener, globals.get());
    // The roundtrip returns once the compositor has answered everything sent before it, so all its
    // current globals have been announced by then. The listener runs on this thread; no dispatch
    // thread exists yet, so no lock is needed.
    if (wl_display_roundtrip(display) < 0 || !globals->compositor || !globals->shm ||
        !globals->shell || !globals->inhibitManager) {
        wl_display_disconnect(display);
        return nullptr;
    }
    xdg_wm_base_add_listener(globals->shell, &shellListener, nullptr);
    auto inhibitor = std::unique_ptr<WaylandIdleInhibitor>(
        new WaylandIdleInhibitor(display, std::move(globals)));
    // Set after the thread has started, which is fine because dispatch never reads it; only hold
    // does, and no caller has the object yet.
    inhibitor->keepFocus_ = std::move(keepFocus);
    return inhibitor;
}

WaylandIdleInhibitor::WaylandIdleInhibitor(wl_display* display, std::unique_ptr<Globals> globals)
    : display_(display), globals_(std::move(globals)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Has to be set before the thread starts, since the sync listener signals through this
    // pointer.
    globals_->mappedSignal = &mapped_;
    thread_ = std::thread([this] { dispatch(); });
}

// The order matters: wake the thread, join it, and only then take down the surface. After the join
// no listener can run, so unmap needs no lock here, and the display is disconnected last because
// unmap still sends requests on it.
WaylandIdleInhibitor::~WaylandIdleInhibitor() {
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The thread ends with the connection below at the latest.
    }
    thread_.join();
    ::close(wakeFd_);
    unmap();
    // Disconnecting destroys every remaining object on the compositor's side.
    wl_display_disconnect(display_);
}

// Follows libwayland's prepare, poll, read, dispatch sequence. The mutex is held while listeners
// run but not during the poll, so hold and release can get in while the connection is quiet.
void WaylandIdleInhibitor::dispatch() {
    const int fd = wl_display_get_fd(display_);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Preparing to read fails while events are still queued, so they are dispatched until
            // the queue is empty. Listeners can therefore run here as well as at the end of the
            // loop.
            while (wl_display_prepare_read(display_) != 0)
                wl_display_dispatch_pending(display_);
            // Sends what the listeners have just queued, such as pongs and the first frame, before
            // the thread goes to sleep.
            wl_display_flush(display_);
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents || !(fds[0].revents & POLLIN)) {
            // Each successful prepare must be matched by a read or a cancel. A poll cut short by a
            // signal reports nothing on either descriptor and goes round again; a wake-up or a
            // broken socket ends the loop.
            wl_display_cancel_read(display_);
            if (fds[1].revents || (fds[0].revents & (POLLERR | POLLHUP)))
                break;
            continue;
        }
        // Reading only moves events into the queue. The listeners run in the dispatch below, under
        // the mutex.
        const bool read = wl_display_read_events(display_) == 0;
        std::lock_guard lock(mutex_);
        if (!read || wl_display_dispatch_pending(display_) < 0)
            break;
    }
    // The compositor is gone: a waiting hold learns it at once.
    mapped_.notify_all();
}

namespace {
void surfaceConfigure(void* data, xdg_surface* shellSurface, std::uint32_t serial) {
    auto& g = *static_cast<Globals*>(data);
    // Every configure is acknowledged, but only the first one goes on to attach the pixel. A
    // buffer attached before the first acknowledged configure would be a protocol error, which is
    // why hold leaves this step to the listener.
    xdg_surface_ack_configure(shellSurface, serial);
    if (g.mapped || g.sync || !g.buffer)
        return;
    wl_surface_attach(g.surface, g.buffer, 0, 0);
    wl_surface_damage(g.surface, 0, 0, 1, 1);
    wl_surface_commit(g.surface);
    // The compositor handles requests in order, so its answer to this sync shows that it has
    // already processed the commit above.
    g.sync = wl_display_sync(g.display);
    wl_callback_add_listener(g.sync, &syncListener, &g);
}

void synced(void* data, wl_callback* callback, std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    wl_callback_destroy(callback);
    // Cleared because the callback is gone; otherwise unmap would destroy it a second time.
    g.sync = nullptr;
    g.mapped = true;
    g.mappedSignal->notify_all();
}
} // namespace

bool WaylandIdleInhibitor::hold() {
    std::unique_lock lock(mutex_);
    if (wl_display_get_error(display_) != 0)
        return false;
    Globals& g = *globals_;
    std::function<void()> giveFocusBack;
    if (!g.surface) {
        // Called with the mutex held, so the callback must not call hold or release on this
        // object. It runs before the surface exists, while the focus is still where it was.
        if (keepFocus_)
            giveFocusBack = keepFocus_();
        // Made before the surface, so a failure here leaves the surface null and the next hold
        // starts from the beginning.
        g.buffer = transparentPixel(g.shm);
        if (!g.buffer)
            return false;
        g.surface = wl_compositor_create_surface(g.compositor);
        // Clicks go through it to whatever lies below.
        wl_region* nothing = wl_compositor_create_region(g.compositor);
        wl_surface_set_input_region(g.surface, nothing);
        wl_region_destroy(nothing);
        g.shellSurface = xdg_wm_base_get_xdg_surface(g.shell, g.surface);
        xdg_surface_add_listener(g.shellSurface, &shellSurfaceListener, &g);
        g.toplevel = xdg_surface_get_toplevel(g.shellSurface);
        xdg_toplevel_add_listener(g.toplevel, &toplevelListener, nullptr);
        xdg_toplevel_set_title(g.toplevel, "Kelo");
        xdg_toplevel_set_app_id(g.toplevel, g.applicationId.c_str());
        // A fixed size: tiling compositors float it instead of giving it a tile.
        xdg_toplevel_set_min_size(g.toplevel, 1, 1);
        xdg_toplevel_set_max_size(g.toplevel, 1, 1);
        if (g.decorations) {
            g.decoration =
                zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, g.toplevel);
            zxdg_toplevel_decoration_v1_add_listener(g.decoration, &decorationListener, nullptr);
            // Drawn by the client, which draws nothing: no title bar, no border.
            zxdg_toplevel_decoration_v1_set_mode(g.decoration,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
        g.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitManager, g.surface);
        // This commit deliberately has no buffer: xdg-shell requires an empty first commit, and
        // the compositor replies with the configure that surfaceConfigure waits for.
        wl_surface_commit(g.surface);
        // The dispatch thread may already be asleep in its poll and flushes only before polling,
        // so without this the requests could sit in the client's buffer until the wait runs out.
        wl_display_flush(display_);
    }
    // Waiting releases the mutex, which the dispatch thread needs to run the listeners. When the
    // surface is already mapped the condition holds at once, so a further hold does not wait.
    const bool mapped = mapped_.wait_for(lock, std::chrono::milliseconds(kMapWaitMs), [&] {
        return g.mapped || wl_display_get_error(display_) != 0;
    });
    // The wait can also end because the connection failed, so mapped is checked on its own. With
    // no hold counted, the unfinished surface is taken down and a later hold can build a new one.
    if (!mapped || !g.mapped) {
        if (holds_ == 0)
            unmap();
        return false;
    }
    ++holds_;
    // Unlocked first so that the callback does not block the dispatch thread or other callers.
    // Only the hold that built the surface has a callback to run.
    lock.unlock();
    if (giveFocusBack)
        giveFocusBack();
    return true;
}

void WaylandIdleInhibitor::release() {
    std::lock_guard lock(mutex_);
    // A release with nothing held is ignored. With two holds, the first release leaves one and
    // keeps the surface; the second reaches zero and takes it down.
    if (holds_ == 0 || --holds_ > 0)
        return;
    unmap();
}

// Needs the mutex held, or the dispatch thread already joined. Objects go in the order the
// protocols demand: the decoration before its toplevel, the toplevel before its xdg_surface, and
// that before the wl_surface. The null checks let it run on a partly built surface or on none.
void WaylandIdleInhibitor::unmap() {
    Globals& g = *globals_;
    if (g.inhibitor)
        zwp_idle_inhibitor_v1_destroy(g.inhibitor);
    if (g.decoration)
        zxdg_toplevel_decoration_v1_destroy(g.decoration);
    if (g.toplevel)
        xdg_toplevel_destroy(g.toplevel);
    if (g.shellSurface)
        xdg_surface_destroy(g.shellSurface);
    if (g.surface)
        wl_surface_destroy(g.surface);
    if (g.buffer)
        wl_buffer_destroy(g.buffer);
    if (g.sync)
        wl_callback_destroy(g.sync);
    g.inhibitor = nullptr;
    g.decoration = nullptr;
    g.toplevel = nullptr;
    g.shellSurface = nullptr;
    g.surface = nullptr;
    g.buffer = nullptr;
    g.sync = nullptr;
    g.mapped = false;
    // Destroy requests are only queued until flushed, and the dispatch thread may be asleep, so
    // the inhibitor could otherwise outlive the last release.
    wl_display_flush(display_);
}

} // namespace kelo
