#include "platform/tethering/EventQueue.h"

#include <QPointer>
#include <utility>

namespace vexlo::tethering {
namespace {

thread_local Wait* innermost_wait = nullptr;

}  // namespace

void EventQueue::Post(std::function<void()> event) {
    events_.push_back(std::move(event));
    Schedule();
}

void EventQueue::Release() {
    --holds_;
    Schedule();
}

void EventQueue::Schedule() {
    if (events_.empty()) return;
    QMetaObject::invokeMethod(this, &EventQueue::RunNext, Qt::QueuedConnection);
}

void EventQueue::RunNext() {
    if (events_.empty() || holds_ > 0) return;
    if (innermost_wait) {
        connect(innermost_wait, &QObject::destroyed, this, &EventQueue::Schedule,
                Qt::UniqueConnection);
        return;
    }
    const auto event = std::move(events_.front());
    events_.pop_front();

    const QPointer self(this);  // The handler may close the window that owns this queue.
    Hold();
    event();
    if (self) Release();
}

Wait::Wait() : outer_(std::exchange(innermost_wait, this)) {}

Wait::~Wait() {
    innermost_wait = outer_;
}

}  // namespace vexlo::tethering
