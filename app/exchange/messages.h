#pragma once

#include <QStringList>

/// The descriptions of the five kinds of message that peers exchange; see docs/exchange.md.
namespace vexlo {

enum class MessageKind { information, page_file, picture, text, media, unknown };

/// For "Vexlo", "Picture" and "Text": the kind, the peer, "|", and the text or the file's path.
[[nodiscard]] QString describe_for_peer(MessageKind kind, const QString& peer,
                                        const QString& payload);

/// For "FEncr" and "Media": the kind, the file's name, " - ", and the sender's user.
[[nodiscard]] QString describe_file(MessageKind kind, const QString& path, const QString& user);

struct Message {
    MessageKind kind;
    QString file_name;  ///< Has no folders, but is otherwise the peer's word: check it before use.
    QString sender;
};

[[nodiscard]] Message parse_description(const QString& description);

}  // namespace vexlo
