#include "app/exchange/messages.h"

#include "app/shell/paths.h"

namespace vexlo {
namespace {

using namespace Qt::StringLiterals;

/// In the order of `MessageKind`.
constexpr QLatin1StringView prefixes[] = {"Vexlo"_L1, "FEncr"_L1, "Picture"_L1,
                                          "Text"_L1,  "Media"_L1, ""_L1};

constexpr auto before_user = " - "_L1;

/// No file system takes a name of more units than this; a longer one gives no name at all, rather
/// than a copy of what may be most of a long description. Users' names are cut there too.
constexpr qsizetype longest_name = 1024;

QLatin1StringView prefix_of(MessageKind kind) {
    return prefixes[static_cast<int>(kind)];
}

MessageKind kind_of(const QString& description) {
    int kind = 0;
    while (!description.startsWith(prefixes[kind]) && !prefixes[kind].isEmpty()) ++kind;
    return static_cast<MessageKind>(kind);
}

QString name_in(QStringView path) {
    const QStringView name = trim(path.sliced(path.lastIndexOf(FILE_DELIM) + 1));
    return name.size() <= longest_name ? name.toString() : QString();
}

}  // namespace

QString describe_for_peer(MessageKind kind, const QString& peer, const QString& payload) {
    return prefix_of(kind) + peer + '|' + payload;
}

QString describe_file(MessageKind kind, const QString& path, const QString& user) {
    return prefix_of(kind) + file_name_of(path) + before_user + user;
}

// Works on views: a description may be as long as an information text, and all lines feeds.
Message parse_description(const QString& description) {
    const MessageKind kind = kind_of(description);
    const bool is_file = kind == MessageKind::page_file || kind == MessageKind::media;
    const QStringView whole = description;

    if (const qsizetype bar = whole.indexOf(u'|'); !is_file && bar >= 0) {
        // The name stays within the payload, and within the last line of an information text.
        const QStringView payload = whole.sliced(bar + 1);
        return {kind, name_in(payload.sliced(payload.lastIndexOf(u'\n') + 1)), {}};
    }

    constexpr qsizetype name_start = 5;
    const auto separator = is_file && whole.contains(before_user) ? before_user : "-"_L1;
    const qsizetype name_end = whole.lastIndexOf(separator);
    if (name_end < name_start) return {kind, {}, {}};
    return {kind, name_in(whole.sliced(name_start, name_end - name_start)),
            whole.sliced(name_end + separator.size()).left(longest_name).toString().simplified()};
}

}  // namespace vexlo
