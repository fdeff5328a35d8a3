#pragma once

#include <QString>
#include <ostream>

// Let a failed expectation show Qt's texts as texts.

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toPercentEncoding(" ").toStdString() << '"';
}
