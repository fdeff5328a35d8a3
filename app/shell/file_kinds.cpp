/*
 * Sorts files into kinds by extension and gives each kind its icon and colour, all from one
 * constant table. A path is reduced to a trimmed, upper-case extension, which is then looked up in
 * the table's rows. Icons are drawn once per name and kept in a cache shared by all callers, so
 * kinds that name the same icon share one entry.
 */
#include "app/shell/file_kinds.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "app/shell/paths.h"

namespace vexlo {
namespace {

struct Kind {
    FileKind kind;
    const char* icon;
    QRgb color;
    // The blank ends the match: ".DOC " is not found in ".DOCX ", while a bare ".DOC" would be.
    QLatin1StringView extensions;  ///< Each followed by a blank.
};

using enum FileKind;
using namespace Qt::StringLiterals;

constexpr Kind kinds[] = {
    {picture, "picture", 0x2f9e5b, ".BMP .GIF .ICO .JPEG .JPG .PNG .TIF .TIFF .WEBP .WMF "_L1},
    {music, "music", 0x9466e0, ".AAC .AIF .AIFF .FLAC .M4A .MP3 .OGG .OPUS .WAV .WMA "_L1},
    {video, "video", 0xd6609f, ".3GP .AVI .M4V .MKV .MOV .MP4 .MPEG .MPG .OGV .WEBM .WMV "_L1},
    {text, "text", 0x3d84e6, ".CFG .CSV .INI .JSON .LOG .MD .TEXT .TXT .XML .YAML .YML "_L1},
    {web_page, "document", 0xdd5555, ".HTM .HTML "_L1},
    {document, "document", 0xdd5555, ".DOC .DOCX .ODS .ODT .PDF .PPT .PPTX .RTF .XLS .XLSX "_L1},
    {database, "database", 0x1b9fa6, ".CDS .DAT .DB .DBF .MDB .SDB .SQLITE .SQLITE3 "_L1},
    {other, "question", 0x848c99, ""_L1},
};

const Kind& describe(FileKind kind) {
    // There is no check for a missing row, so each `FileKind` needs one in `kinds`.
    return *std::ranges::find(kinds, kind, &Kind::kind);
}

/// Thin coloured lines would vanish in the bar of a selected row, so there they take its text's
/// colour.
QIcon with_selected_look(const QIcon& icon) {
    QPixmap selected = icon.pixmap(64);
    QPainter painter(&selected);
    // Keeps the drawing's alpha and replaces its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(selected.rect(), QGuiApplication::palette().highlightedText());
    painter.end();

    QIcon result(icon.pixmap(192));
    result.addPixmap(selected, QIcon::Selected);
    return result;
}

/// Lists ask for an icon for every row, and each new `QIcon` would parse and draw its file again.
QIcon icon_named(const QString& name) {
    static QHash<QString, QIcon> icons;
    if (!icons.contains(name))
        icons.insert(name, with_selected_look(QIcon(":/icons/" + name + ".svg")));
    return icons.value(name);
}

}  // namespace

FileKind DetermineMedia(const QString& extension) {
    // Without this test "MP3" would match inside ".MP3 ".
    if (!extension.startsWith('.')) return other;
    const QString entry = extension + ' ';
    for (const Kind& kind : kinds) {
        if (kind.extensions.contains(entry)) return kind.kind;
    }
    return other;
}

FileKind ProcessFile(const QString& path) {
    return DetermineMedia(trim(extension_of(path)).toUpper());
}

QIcon icon_of(FileKind kind) {
    return icon_named(describe(kind).icon);
}

QIcon folder_icon() {
    return icon_named("folder");
}

QColor color_of(FileKind kind) {
    // `QColor` ignores the alpha of a `QRgb`, so the table's six digits give an opaque colour.
    return describe(kind).color;
}

}  // namespace vexlo
