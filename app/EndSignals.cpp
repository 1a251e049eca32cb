/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call on the GUI thread: the handler writes one byte to a
 * socket pair, and a QSocketNotifier on the read end drains it and calls onSignal. The previous
 * handlers are saved on install and restored by the destructor. The descriptors are globals, so
 * only the first living instance installs anything.
 */
#include "app/EndSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <iterator>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace wp1::gui {
namespace {

// The handler may only write to a descriptor: the notifier reads it on the
// GUI thread. One watcher at a time.
int g_signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];

void OnEndSignal(int) {
    const char byte = 1;
    // The result is ignored.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

EndSignals::EndSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // While another watcher lives, or when socketpair fails, notifier_ stays null: no handlers are
    // installed and the destructor does nothing.
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Reads up to 16 bytes, so signals that arrive close together can be drained by one read
        // and give one call.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], bytes, sizeof bytes);
        if (onSignal_) onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
}

EndSignals::~EndSignals() {
    if (!notifier_) return;
    // The old handlers come back before the descriptors close, so the handler never writes to a
    // closed pair.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    delete notifier_;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    // Marked free so a later EndSignals can install again.
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

}  // namespace wp1::gui
