#pragma once

#include <QPlainTextEdit>

namespace vexlo {

/// A field for plain text of several lines, which gives back exactly what it holds.
///
/// Qt lays out a whole paragraph at once, which takes minutes for one of some megabytes. A very
/// long line is therefore held as several paragraphs, with folds between them that are no part of
/// the content and are not copied.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    /// The lines joined by line feeds. `toPlainText` would turn no-break spaces into blanks, and
    /// so hash, sign or encrypt another text than the user gave.
    [[nodiscard]] QString Content() const;
    void SetContent(const QString& text);

    /// For hexa, base32 and base64: a fixed-width font, and lines that break anywhere.
    /// Spelled as the forms' property `encoded` needs it.
    void setEncoded(bool encoded);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
};

[[nodiscard]] QFont fixed_width_font();

}  // namespace vexlo
