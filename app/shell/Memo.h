#pragma once

#include <QPlainTextEdit>

namespace vexlo {

/// A field for plain text of several lines, which gives back exactly what it holds.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    /// The lines joined by line feeds. `toPlainText` would turn no-break spaces into blanks, and
    /// so hash, sign or encrypt another text than the user gave.
    [[nodiscard]] QString Content() const;

    /// For hexa, base32 and base64: a fixed-width font, and lines that break anywhere.
    /// Spelled as the forms' property `encoded` needs it.
    void setEncoded(bool encoded);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
};

[[nodiscard]] QFont fixed_width_font();

}  // namespace vexlo
