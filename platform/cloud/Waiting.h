#pragma once

#include <QEventLoop>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace vexlo {

/// Tells a wait that came to its end from one that ended because the program is quitting.
inline constexpr int wait_over = 1;

/// What the pace of a transfer is timed by: the wall clock, or one that a test moves on.
class PaceClock {
public:
    virtual ~PaceClock() = default;
    /// Calls `look` at the end of each window of `length`, for as long as `context` lives.
    virtual void EachWindow(std::chrono::milliseconds length, QObject& context,
                            std::function<void()> look) = 0;

    static PaceClock& Wall();
};

/// Ends a wait that moves too little: nothing, or under 1 KiB a second, over a whole timeout. A
/// server that trickles a body, or reads one a byte at a time, would otherwise hold the program for
/// ever.
class Pace {
public:
    Pace(std::chrono::milliseconds timeout, QEventLoop& loop, PaceClock& clock);

    void Moved(qint64 count) { moved_ += count; }
    void Answered() { answered_ = true; }

    /// What ended a wait that `Pace` ended. `all_sent`: whether the whole request has gone out,
    /// so that nothing moves until the server answers.
    [[nodiscard]] QString Failure(const QString& host, bool all_sent) const;
    /// Raises that.
    [[noreturn]] void Fail(const QString& host, bool all_sent) const;

private:
    std::chrono::milliseconds timeout_;
    qint64 least_moved_;
    qint64 moved_ = 0;  ///< Since the last look.
    bool trickling_ = false;
    bool answered_ = false;  ///< Whether the server has sent any byte at all.
    QObject windows_;        ///< Their context.
};

/// Runs the steps of a wait, and keeps the first failure until the wait is over: an exception must
/// not travel through Qt's event loop. After a failure no step runs.
class Steps {
public:
    explicit Steps(QEventLoop& loop) : loop_(loop) {}

    void Run(const std::function<void()>& step);
    [[nodiscard]] bool Failed() const { return static_cast<bool>(failure_); }
    void RaiseAnyFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    QEventLoop& loop_;
    std::exception_ptr failure_;
};

/// How a connection that failed is told of, on either way of sending a request.
[[nodiscard]] std::string connection_failure(const QString& host, const QString& reason);
[[noreturn]] void fail_connection(const QString& host, const QString& reason);

}  // namespace vexlo
