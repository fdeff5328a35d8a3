#pragma once

#include <QColor>
#include <QStringList>
#include <optional>

namespace vexlo {

/// Every question, notice and file dialog of the program. All are modal, and show plain text.
/// A filter lists descriptions and patterns in turn: "Zip Files | *.zip|All Files | *.*".
class Dialogs {
public:
    enum class Tone {
        notice,
        warning,
        error,
        /// A warning that nothing the user did brought up, such as a peer's question. It can
        /// appear while the user types, so no key answers Yes to it: only a click does.
        unbidden,
    };

    virtual ~Dialogs() = default;

    virtual void Tell(Tone tone, const QString& message) = 0;
    /// Asks with the buttons Yes and No.
    [[nodiscard]] virtual bool Ask(Tone tone, const QString& question) = 0;

    // These give nothing, or an empty result, when the user cancels.
    [[nodiscard]] virtual std::optional<QString> AskText(const QString& caption,
                                                         const QString& prompt) = 0;
    [[nodiscard]] virtual std::optional<QColor> ChooseColor(const QColor& current) = 0;
    [[nodiscard]] virtual QString ChooseFolder(const QString& current) = 0;
    /// Starts in the folder of the last choice.
    [[nodiscard]] virtual QStringList ChooseFiles(const QString& filter) = 0;
    /// `filter_index` counts from 1.
    [[nodiscard]] virtual QString ChooseSavePath(const QString& proposal, const QString& filter,
                                                 int filter_index) = 0;
};

}  // namespace vexlo
