#include "app/shell/Shell.h"

namespace vexlo {

void Shell::SetStatus(const QString& status) {
    status_ = status;
    emit StatusChanged(status_);
}

void Shell::Run(const std::function<void()>& handler) {
    if (running_++ == 0) emit BusyChanged(true);
    try {
        handler();
    } catch (const std::bad_alloc&) {
        dialogs_.Tell(Dialogs::Tone::error, "There is not enough memory for that.");
    } catch (const std::exception& error) {
        dialogs_.Tell(Dialogs::Tone::error, QString::fromUtf8(error.what()));
    }
    if (--running_ == 0) emit BusyChanged(false);
}

}  // namespace vexlo
