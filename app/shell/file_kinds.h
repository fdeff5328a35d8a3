#pragma once

#include <QIcon>

namespace vexlo {

/// A web page is the one kind of document that is plain text.
enum class FileKind { picture, music, video, text, web_page, document, database, other };

/// The kind of an extension, given in upper case with its dot.
[[nodiscard]] FileKind DetermineMedia(const QString& extension);

/// The kind of a path, by its extension.
[[nodiscard]] FileKind ProcessFile(const QString& path);

[[nodiscard]] constexpr bool is_textual(FileKind kind) {
    return kind == FileKind::text || kind == FileKind::web_page;
}

[[nodiscard]] constexpr bool is_playable(FileKind kind) {
    return kind == FileKind::music || kind == FileKind::video;
}

[[nodiscard]] QIcon icon_of(FileKind kind);
[[nodiscard]] QIcon folder_icon();

/// The colour of the kind's icon, and of its tiles.
[[nodiscard]] QColor color_of(FileKind kind);

}  // namespace vexlo
