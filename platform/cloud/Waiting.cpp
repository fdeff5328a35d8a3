/*
 * Ends a wait in an event loop when too little moves or when a step throws. `Pace` judges the
 * bytes of each window and `Steps` keeps the first exception; both leave the loop with
 * `wait_over`, and the reason is read from them afterwards.
 */
#include "platform/cloud/Waiting.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/cloud/HttpClient.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

constexpr qint64 slowest_rate = 1 << 10;  // Said as "1 KiB" in the message.

class WallClock : public PaceClock {
public:
    void EachWindow(std::chrono::milliseconds length, QObject& context,
                    std::function<void()> look) override {
        // A child of the context, so that the calls stop when the context is destroyed.
        auto* timer = new QTimer(&context);
        QObject::connect(timer, &QTimer::timeout, &context, std::move(look));
        timer->start(length);
    }
};

}  // namespace

PaceClock& PaceClock::Wall() {
    static WallClock wall;
    return wall;
}

// A timeout of 30000 ms asks for 30720 bytes in each window. The minimum of 1 makes a window in
// which nothing moved fail whatever the timeout.
Pace::Pace(std::chrono::milliseconds timeout, QEventLoop& loop, PaceClock& clock)
    : timeout_(timeout), least_moved_(std::max<qint64>(slowest_rate * timeout.count() / 1000, 1)) {
    clock.EachWindow(timeout, windows_, [this, &loop] {
        const qint64 window = std::exchange(moved_, 0);
        if (window >= least_moved_) return;
        trickling_ = window > 0;
        loop.exit(wait_over);
    });
}

QString Pace::Failure(const QString& host, bool all_sent) const {
    const double seconds = static_cast<double>(timeout_.count()) / 1000;
    // The end of a request may trickle out in the last window. If all of it is sent and nothing
    // came back, the server is at fault, not the rate.
    if (!trickling_ || (!answered_ && all_sent)) {
        return QString("%1 did not answer in %2 seconds.").arg(host).arg(seconds);
    }
    return QString("The transfer with %1 stayed under 1 KiB a second for %2 seconds.")
        .arg(host)
        .arg(seconds);
}

void Pace::Fail(const QString& host, bool all_sent) const {
    fail(Failure(host, all_sent));
}

void Steps::Run(const std::function<void()>& step) {
    // After a failure later steps are skipped, so the first exception is the one kept. It must not
    // pass through Qt's event loop, which does not support that.
    if (failure_) return;
    try {
        step();
    } catch (...) {
        failure_ = std::current_exception();
        loop_.exit(wait_over);
    }
}

std::string connection_failure(const QString& host, const QString& reason) {
    return QString("The connection to %1 failed: %2").arg(host, reason).toStdString();
}

void fail_connection(const QString& host, const QString& reason) {
    throw Exception(connection_failure(host, reason));
}

}  // namespace vexlo
