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
[[nodiscard]] QJsonArray required_array(const QJsonValue& value);

/// An RFC 3339 time, or null.
[[nodiscard]] QDateTime to_date(const QJsonValue& value);

}  // namespace vexlo::wire
