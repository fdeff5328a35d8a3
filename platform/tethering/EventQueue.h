#pragma once

#include <QEventLoop>
#include <QObject>
#include <deque>
#include <functional>

namespace vexlo::tethering {

/// Runs events from the event loop, in order and one at a time. A handler may therefore open a
/// dialog: no socket's code is on the stack beneath it, and the next event waits for it.
class EventQueue : public QObject {
public:
    void Post(std::function<void()> event);
    void Clear() { events_.clear(); }

    /// No event runs until each hold has had its release.
    void Hold() { ++holds_; }
    void Release();

private:
    void Schedule();
    void RunNext();

    std::deque<std::function<void()>> events_;
    int holds_ = 0;
};

/// The event loop of an operation that waits for a peer. While one exists, no `EventQueue` of the
/// thread runs an event: the wait could not end before a dialog opened above it was answered.
class Wait : public QEventLoop {
public:
    Wait();
    ~Wait() override;

    /// Until `quit`, without user input.
    void Run() { exec(ExcludeUserInputEvents); }

private:
    Wait* const outer_;
};

}  // namespace vexlo::tethering
