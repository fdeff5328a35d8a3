#pragma once

#include <QAbstractButton>
#include <QGuiApplication>
#include <functional>

#include "app/shell/Dialogs.h"
#include "app/shell/OpenDialog.h"

namespace vexlo {

/// How every tab and page speaks to the user: the status line, the dialogs, and the wrapper that
/// each handler runs in.
class Shell : public QObject {
    Q_OBJECT

public:
    explicit Shell(Dialogs& dialogs) : dialogs_(dialogs), open_dialog_(dialogs) {}

    [[nodiscard]] Dialogs& dialogs() const { return dialogs_; }
    [[nodiscard]] OpenDialog& OpenDialog1() { return open_dialog_; }

    /// What the status line says. A complaint lasts only until a handler succeeds without a word
    /// of its own; a report stays until another sentence replaces it.
    enum class Sentence { report, complaint };

    [[nodiscard]] const QString& Status() const { return status_; }
    /// The one way to the status line.
    void SetStatus(const QString& status, Sentence kind = Sentence::report);
    /// Shows `passing` on the status line for a while, over the sentence that stands there, which
    /// it leaves as it is; an empty text brings that sentence back.
    void ShowPassing(const QString& passing);

    /// Runs a handler, and shows an exception that leaves it in a message box. One that succeeds
    /// clears a complaint that was there before it.
    void Run(const std::function<void()>& handler);

    /// Runs a method of `owner` in that way whenever `button` is clicked.
    template <class Owner, class Handler>
    void OnClick(QAbstractButton* button, Owner* owner, Handler handler) {
        connect(button, &QAbstractButton::clicked, owner,
                [=, this] { Run([&] { std::invoke(handler, owner); }); });
    }

signals:
    void StatusChanged(const QString& status);
    /// True from the start of the outermost handler to its end, dialogs and waits included.
    void BusyChanged(bool busy);

private:
    Dialogs& dialogs_;
    OpenDialog open_dialog_;
    QString status_;
    bool complaining_ = false;
    bool status_set_ = false;  ///< By the outermost handler that runs.
    int running_ = 0;
};

/// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace vexlo
