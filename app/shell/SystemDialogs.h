/*
 * Declares the implementation of the `Dialogs` interface that carries one folder as state from its
 * construction on.
 */
#pragma once

#include <QDir>

#include "app/shell/Dialogs.h"

namespace vexlo {

/// The platform's own dialogs.
class SystemDialogs : public Dialogs {
public:
    void Tell(Tone tone, const QString& message) override;
    bool Ask(Tone tone, const QString& question) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt) override;
    std::optional<QColor> ChooseColor(const QColor& current) override;
    QString ChooseFolder(const QString& current) override;
    QStringList ChooseFiles(const QString& filter) override;
    QString ChooseSavePath(const QString& proposal, const QString& filter,
                           int filter_index) override;

private:
    // Starts as the home folder and belongs to this object, so two instances do not share it.
    QString last_folder_ = QDir::homePath();
};

}  // namespace vexlo
