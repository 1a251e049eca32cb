// The window and the signals that end a program from outside: Ctrl-C in the
// terminal it was started from (SIGINT), termination (SIGTERM) and a closed
// terminal (SIGHUP). Left to their default, they end the program at once and
// a running flux reader lives on without it, later writing an image under a
// name the next capture refuses. Caught here, they end it like the window's
// close button: the close query ends the reader and keeps the settings.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace wp1::gui {

class EndSignals final : public QObject {
public:
    // Calls onSignal on the GUI thread after one of the signals came; while
    // this object lives.
    explicit EndSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace wp1::gui
