/*
 * Keeps the lasting sentence of the status line and runs handlers so that their standard
 * exceptions end in a message box. Run and SetStatus share the flags that decide whether an old
 * complaint goes when a handler succeeds.
 */
#include "app/shell/Shell.h"

#include "app/shell/paths.h"
#include "crypto/files/FileReplacement.h"
#include "platform/conversions.h"

namespace vexlo {

void Shell::SetStatus(const QString& status, Sentence kind) {
    status_ = status;
    complaining_ = kind == Sentence::complaint;
    status_set_ = true;
    emit StatusChanged(status_);
}

void Shell::ShowPassing(const QString& passing) {
    emit StatusChanged(passing.isEmpty() ? status_ : passing);
}

void Shell::Run(const std::function<void()>& handler) {
    // A handler can start inside another, for instance while a dialog is open. Only the outermost
    // resets the flag and reports busy, so a sentence set by an inner one counts for the whole
    // run.
    if (running_++ == 0) {
        status_set_ = false;
        emit BusyChanged(true);
    }
    bool succeeded = false;
    try {
        handler();
        succeeded = true;
    } catch (const ETemporaryName& refused) {
        dialogs_.Tell(Dialogs::Tone::error,
                      temporary_name_refusal(from_path(refused.Path().filename())) +
                          " Nothing was written; choose another name.");
    } catch (const std::bad_alloc&) {
        dialogs_.Tell(Dialogs::Tone::error, "There is not enough memory for that.");
    } catch (const std::exception& error) {
        dialogs_.Tell(Dialogs::Tone::error, QString::fromUtf8(error.what()));
    }
    if (--running_ == 0) {
        // "You must Enter or Generate a Key." is wrong beside a key that has just worked.
        if (succeeded && complaining_ && !status_set_) SetStatus({});
        emit BusyChanged(false);
    }
}

}  // namespace vexlo
