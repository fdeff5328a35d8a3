#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "platform/cloud/HttpClient.h"

/// The pieces that requests are built from and replies are taken apart with.
namespace vexlo::wire {

using Fields = QList<std::pair<QString, QString>>;

/// `text` as one segment of a path, or as one value of a query.
[[nodiscard]] QString escaped(const QString& text);
/// The body of a form. Unlike `QUrlQuery`, escapes "+".
[[nodiscard]] QString form(const Fields& fields);
[[nodiscard]] QUrl address(const QString& path, const Fields& query = {});

[[nodiscard]] QByteArray to_json(const QJsonObject& object);
[[nodiscard]] HttpRequest json_request(const QByteArray& method, const QUrl& url,
                                       const QJsonObject& body);

/// Whether both addresses lead to one server: the same scheme, host and port.
[[nodiscard]] bool same_origin(const QUrl& a, const QUrl& b);

/// 256 random bits as 43 characters of base64url.
[[nodiscard]] QByteArray random_text();
[[nodiscard]] QByteArray base64url(const QByteArray& bytes);

/// Raises for a reply that lacks what it must hold, so that it is never taken for a success.
[[noreturn]] void fail_unexpected_reply();
/// A text that is not empty, or an array. Anything else is an unexpected reply.
[[nodiscard]] QString required_text(const QJsonValue& value);

/// The most UTF-16 units kept of a name: the services allow a few hundred characters. A listing
/// then holds what its items need, whatever a server puts in a name.
inline constexpr qsizetype longest_name = 1024;
/// An id or a path, which must stay whole to be of use, is refused beyond this.
inline constexpr qsizetype longest_id = 64 << 10;

/// A name, or the start of a longer one with "…" in place of the rest.
[[nodiscard]] QString name_of(const QJsonValue& value);
/// An id, or an empty text where there is none. Refuses one that is too long.
[[nodiscard]] QString id_of(const QJsonValue& value);
/// The same, but none is an unexpected reply too.
[[nodiscard]] QString required_id(const QJsonValue& value);
[[nodiscard]] QJsonArray required_array(const QJsonValue& value);

/// An RFC 3339 time, or null.
[[nodiscard]] QDateTime to_date(const QJsonValue& value);

}  // namespace vexlo::wire
