#pragma once

#include <QString>

/// Paths and names as texts. Nothing here touches the disk.
namespace vexlo {

inline constexpr QChar FILE_DELIM = u'/';

/// The position of the last `character` in `text`, counted from 1, or -1.
[[nodiscard]] qsizetype InStrRev(const QString& text, QChar character);

/// Without the blanks and control characters at both ends.
[[nodiscard]] QString trim(const QString& text);
[[nodiscard]] QStringView trim(QStringView text);

/// What follows the last delimiter.
[[nodiscard]] QString file_name_of(const QString& path);

/// The file name from its last dot on, or an empty text.
[[nodiscard]] QString extension_of(const QString& path);

[[nodiscard]] QString without_extension(const QString& path);

/// Joined by one delimiter, whether or not `folder` ends in it.
[[nodiscard]] QString join_path(const QString& folder, const QString& name);

/// Whether `name`, from a peer, a zip or a cloud service, can only mean an entry directly inside a
/// folder and shows as what it is: no delimiter, no "." or "..", no control, format or separator
/// character (bidirectional overrides, zero-width characters, U+2028, U+2029), no letter that draws
/// nothing (the Hangul fillers U+115F, U+1160, U+3164, U+FFA0 and the blank Braille U+2800), no
/// more than two spaces of any kind in a row, no space but U+0020 in a name with a dot, at most
/// NAME_MAX bytes as the file system stores it, and not `is_temporary_name`.
[[nodiscard]] bool is_plain_file_name(const QString& name);

/// Whether `name` has the shape of the hidden files that writes wait in, which a write refuses
/// (`ETemporaryName`).
[[nodiscard]] bool is_temporary_name(const QString& name);

/// The sentence that refuses such a name.
[[nodiscard]] QString temporary_name_refusal(const QString& name);

/// `name` in at most `most` UTF-16 units, `most` >= 8: a longer one loses its middle to an
/// ellipsis, so that its extension still shows, cut on whole characters.
[[nodiscard]] QString shortened_in_the_middle(const QString& name, qsizetype most);

/// The most UTF-16 units of a name that a question shows, which keeps its buttons on the screen.
inline constexpr qsizetype longest_shown = 100;

/// `text`, from a peer, a zip or a cloud service, with nothing that would hide what it says or
/// break it in lines: each run of control characters, line or paragraph separators, spaces of any
/// kind and letters that draw nothing becomes one space, format characters and lone surrogates go,
/// and the ends are trimmed. Beyond `longest`
/// units, "…" stands for the rest, from a whole character on.
[[nodiscard]] QString shown_plainly(const QString& text, qsizetype longest = longest_shown);

}  // namespace vexlo
