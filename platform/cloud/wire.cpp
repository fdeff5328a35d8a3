/*
 * Builds the URLs, form bodies and JSON requests sent to the cloud services, and reads checked
 * values out of their replies. Form bodies and queries share one encoder, so both escape values
 * alike. The readers of ids, arrays and required texts raise on what they cannot use, while a long
 * name is shortened and a bad time comes back null.
 */
#include "platform/cloud/wire.h"

#include <QJsonDocument>
#include <array>

#include "crypto/base/random.h"
#include "platform/conversions.h"

namespace vexlo::wire {

QString escaped(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// Only the values are escaped. Names go in as they stand, so they must hold no reserved
// characters.
QString form(const Fields& fields) {
    QStringList pairs;
    for (const auto& [name, value] : fields) pairs.append(name + '=' + escaped(value));
    return pairs.join('&');
}

QUrl address(const QString& path, const Fields& query) {
    return {query.isEmpty() ? path : path + '?' + form(query)};
}

QByteArray to_json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

HttpRequest json_request(const QByteArray& method, const QUrl& url, const QJsonObject& body) {
    return {method, url, {{"Content-Type", "application/json"}}, to_json(body)};
}

bool same_origin(const QUrl& a, const QUrl& b) {
    // An omitted port counts as 443 for https and as 80 otherwise.
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == "https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

QByteArray random_text() {
    std::array<std::uint8_t, 32> bytes{};
    raise_on_failure(rand_read_dev_urandom(bytes.size(), bytes.data()));
    return base64url(to_byte_array(bytes));
}

QByteArray base64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void fail_unexpected_reply() {
    fail("The cloud service gave an answer that cannot be understood.");
}

QString required_text(const QJsonValue& value) {
    if (value.toString().isEmpty()) fail_unexpected_reply();
    return value.toString();
}

QString name_of(const QJsonValue& value) {
    QString name = value.toString();
    if (name.size() <= longest_name) return name;
    // One unit is left for the ellipsis: 2000 units become 1023 plus one, or 1022 plus one where
    // the cut would split a surrogate pair.
    qsizetype kept = longest_name - 1;
    if (name[kept - 1].isHighSurrogate()) --kept;  // Not half a character.
    name.truncate(kept);
    return name + u'…';
}

QString id_of(const QJsonValue& value) {
    QString id = value.toString();
    if (id.size() > longest_id) fail_unexpected_reply();
    return id;
}

QString required_id(const QJsonValue& value) {
    QString id = id_of(value);
    if (id.isEmpty()) fail_unexpected_reply();
    return id;
}

QJsonArray required_array(const QJsonValue& value) {
    // `toArray` turns anything else into an empty array, which would pass for an empty listing.
    if (!value.isArray()) fail_unexpected_reply();
    return value.toArray();
}

QDateTime to_date(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

}  // namespace vexlo::wire
