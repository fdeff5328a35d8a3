#pragma once

#include "app/shell/Dialogs.h"

namespace vexlo {

/// The window's one open dialog, which keeps its filter and its last choice between uses.
class OpenDialog {
public:
    static constexpr auto all_files = "All Files | *.*";

    explicit OpenDialog(Dialogs& dialogs) : dialogs_(dialogs) {}

    /// The chosen paths, or none when the user cancels.
    [[nodiscard]] QStringList Execute() {
        QStringList paths = dialogs_.ChooseFiles(filter_);
        if (!paths.isEmpty()) file_name_ = paths.first();
        return paths;
    }

    [[nodiscard]] QStringList Execute(const QString& filter) {
        filter_ = filter;
        return Execute();
    }

    /// The first path of the last choice that was confirmed.
    [[nodiscard]] const QString& FileName() const { return file_name_; }

private:
    Dialogs& dialogs_;
    QString filter_ = all_files;
    QString file_name_;
};

}  // namespace vexlo
