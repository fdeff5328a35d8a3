#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>

#include "crypto/base/Exception.h"
#include "crypto/base/types.h"

/// Between Qt's types and the library's.
namespace vexlo {

inline Text to_text(const QString& text) {
    return text.toStdU16String();
}

/// Unlike `QString::fromStdU16String`, keeps a leading U+FEFF.
inline QString from_text(TextView text) {
    return QStringView(text.data(), std::ssize(text)).toString();
}

inline std::filesystem::path to_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString from_path(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

inline ByteView view_of(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

inline QByteArray to_byte_array(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)};
}

/// Raises `Exception` with a message for the user.
[[noreturn]] inline void fail(const QString& message) {
    throw Exception(message.toStdString());
}

}  // namespace vexlo
