#pragma once

#include <QStringList>

/// Lines as they travel to a peer or into a file.
namespace vexlo {

/// The longest text that is taken from a peer or a zip, in bytes: a page's information text.
inline constexpr qsizetype most_text_bytes = 64 << 20;

/// The longest text file that is sent as a text, and so, with its byte-order mark, the longest
/// text message that a peer takes.
inline constexpr qsizetype most_text_file_bytes = 4 << 20;
inline constexpr qsizetype byte_order_mark_size = 3;

/// Whether a byte form is within that length, and has no more lines than a memo can hold.
[[nodiscard]] bool is_within_limits(const QByteArray& bytes);

/// The byte-order mark, then the lines in UTF-8 with one line feed between each two.
[[nodiscard]] QByteArray to_byte_form(const QStringList& lines);

/// Skips a byte-order mark, and splits at LF, CR LF and CR.
[[nodiscard]] QStringList from_byte_form(const QByteArray& bytes);

/// The lines of a memo's text. An empty memo has none.
[[nodiscard]] QStringList lines_of(QString text);

}  // namespace vexlo
