/*
 * Turns messages into single lines of JSON and back. `encode` lets the variant's type choose the
 * fields and then adds the version, while `decode` goes by the "type" text and checks every field
 * it reads. The two halves share no table of names, so a field that is added or renamed must be
 * changed in both.
 */
#include "platform/tethering/wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace vexlo::tethering::wire {
namespace {

// Compared for equality when decoding, so after a change here, messages from programs with the old
// number are refused, and ours by them.
constexpr int version = 1;
/// The largest integer that every JSON reader keeps exactly. Sums of sizes cannot overflow either.
constexpr qint64 max_stream_size = (qint64{1} << 53) - 1;

// `std::visit` needs a result for every alternative of `Message`, so a new type without an
// overload here does not compile. `Decoder::Body` has no such check and must be extended by hand.
struct Encoder {
    QJsonObject operator()(const Search& search) const {
        return {{"type", "search"}, {"nonce", search.nonce}};
    }
    QJsonObject operator()(const Here& here) const {
        return {{"type", "here"},    {"manager", here.manager},         {"text", here.text},
                {"port", here.port}, {"password", here.needs_password}, {"nonce", here.nonce}};
    }
    QJsonObject operator()(const Pair& pair) const {
        return {{"type", "pair"}, {"manager", pair.manager}};
    }
    QJsonObject operator()(const Profiles& profiles) const {
        QJsonArray list;
        for (const Profile& profile : profiles) {
            list.append(QJsonObject{{"profile", profile.identifier}, {"text", profile.text}});
        }
        return {{"type", "profiles"}, {"profiles", list}};
    }
    QJsonObject operator()(const Offer& offer) const {
        return {{"type", "offer"},
                {"profile", offer.profile},
                {"description", offer.description_size},
                {"stream", offer.stream_size}};
    }
    QJsonObject operator()(const Ready&) const { return {{"type", "ready"}}; }
    QJsonObject operator()(const Taken&) const { return {{"type", "taken"}}; }
};

/// Reads on past a bad field, and gives nothing in the end.
class Decoder {
public:
    std::optional<Message> Decode(const QJsonObject& object) {
        Require(object["vexlo"] == version);
        Message message = Body(object);
        return valid_ ? std::optional(std::move(message)) : std::nullopt;
    }

private:
    Message Body(const QJsonObject& object) {
        const QString type = String(object["type"]);
        if (type == "search") return Search{String(object["nonce"])};
        if (type == "here") {
            // The cast may wrap, but the result is then never given out: a port of 70000 becomes
            // 4464, while `Number` has already marked the message as invalid.
            return Here{String(object["manager"]), String(object["text"]),
                        static_cast<quint16>(Number(object["port"], 1, 65535)),
                        Flag(object["password"]), String(object["nonce"])};
        }
        if (type == "pair") return Pair{String(object["manager"])};
        if (type == "profiles") return ProfileList(object["profiles"]);
        if (type == "offer") {
            return Offer{String(object["profile"]),
                         Number(object["description"], 0, max_description_size),
                         Number(object["stream"], 0, max_stream_size)};
        }
        if (type == "ready") return Ready{};
        // An unknown type ends up here too. It is returned as `Taken`, but `Decode` discards it
        // because the flag is now false.
        Require(type == "taken");
        return Taken{};
    }

    Profiles ProfileList(const QJsonValue& value) {
        Require(value.isArray());
        Profiles profiles;
        // A value that is not an array gives an empty list, so the loop is skipped and the message
        // fails by the check above. An element that is not an object has no "profile" and fails in
        // `String`. An empty array is valid.
        for (const QJsonArray list = value.toArray(); const auto& element : list) {
            const QJsonValue entry = element;
            profiles.append({String(entry["profile"]), String(entry["text"])});
        }
        return profiles;
    }

    QString String(const QJsonValue& value) {
        Require(value.isString());
        return value.toString();
    }

    qint64 Number(const QJsonValue& value, qint64 least, qint64 most) {
        // A missing value, a text or a fraction such as 1.5 becomes -1, which fails because the
        // ranges used here start at 0 or 1. A range that admits -1 would let them pass.
        const qint64 number = value.toInteger(-1);
        Require(least <= number && number <= most);
        return number;
    }

    bool Flag(const QJsonValue& value) {
        Require(value.isBool());
        return value.toBool();
    }

    // Once false, the flag stays false, so each line needs a fresh `Decoder`.
    void Require(bool condition) { valid_ = valid_ && condition; }

    bool valid_ = true;
};

}  // namespace

QByteArray encode(const Message& message) {
    QJsonObject object = std::visit(Encoder(), message);
    object["vexlo"] = version;
    // JSON escapes line feeds within texts and the compact form adds none, so the one appended
    // here is the only one and marks the end of the message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Message> decode(const QByteArray& line) {
    // Broken JSON, or a line that holds an array, gives an empty object, which then fails for want
    // of a version.
    return Decoder().Decode(QJsonDocument::fromJson(line).object());
}

QString new_identifier() {
    // `Id128` gives 32 hexadecimal digits, without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace vexlo::tethering::wire
