#include "app/exchange/messages.h"

#include "app/shell/paths.h"

namespace vexlo {
namespace {

using namespace Qt::StringLiterals;

/// In the order of `MessageKind`.
constexpr QLatin1StringView prefixes[] = {"Vexlo"_L1, "FEncr"_L1, "Picture"_L1,
                                          "Text"_L1,  "Media"_L1, ""_L1};

constexpr auto before_user = " - "_L1;

QLatin1StringView prefix_of(MessageKind kind) {
    return prefixes[static_cast<int>(kind)];
}

MessageKind kind_of(const QString& description) {
    int kind = 0;
    while (!description.startsWith(prefixes[kind]) && !prefixes[kind].isEmpty()) ++kind;
    return static_cast<MessageKind>(kind);
}

}  // namespace

QString describe_for_peer(MessageKind kind, const QString& peer, const QString& payload) {
    return prefix_of(kind) + peer + '|' + payload;
}

QString describe_file(MessageKind kind, const QString& path, const QString& user) {
    return prefix_of(kind) + file_name_of(path) + before_user + user;
}

Message parse_description(const QString& description) {
    const MessageKind kind = kind_of(description);
    const bool is_file = kind == MessageKind::page_file || kind == MessageKind::media;

    if (!is_file && description.contains('|')) {
        // The name stays within the payload, and within the last line of an information text.
        const QString payload = description.section('|', 1).section('\n', -1);
        return {kind, trim(file_name_of(payload)), {}};
    }

    constexpr qsizetype name_start = 5;
    const auto separator = is_file && description.contains(before_user) ? before_user : "-"_L1;
    const qsizetype name_end = description.lastIndexOf(separator);
    if (name_end < name_start) return {kind, {}, {}};
    return {kind, trim(file_name_of(description.sliced(name_start, name_end - name_start))),
            description.sliced(name_end + separator.size()).simplified()};
}

}  // namespace vexlo
