#pragma once

#include <QStringList>

#include "crypto/base/Exception.h"

/// The information text describes one Encrypt page so that another instance can put it back. Other
/// programs read it too: its layouts, in docs/exchange.md, are fixed. Line 0 is the page's caption.
namespace vexlo {

/// The texts of the items chosen in the three combo boxes that every page has.
struct Choices {
    QString mode, format, key_length;
};

/// The AES, AES GCM, SPECK and Salsa pages. Only AES GCM has a tag.
struct CipherState {
    Choices choices;
    QString key, plain, result, tag;
    QString source_path, output_path, tag_path;
};

struct RSAState {
    Choices choices;
    QString modulus, private_exponent, public_exponent;
    QString ciphertext, message, signature;
    QString path;
};

struct SHA3State {
    Choices choices;
    QString version, size;
    QString text, text_digest, file_digest;
    QString path;
};

// The builders raise when a key or path holds a line break, which the text cannot carry.
[[nodiscard]] QStringList TETethAESInformation(const CipherState& page);
[[nodiscard]] QStringList TETethAESGCMInformation(const CipherState& page);
[[nodiscard]] QStringList TETethSPECKInformation(const CipherState& page);
[[nodiscard]] QStringList TETethSalsaInformation(const CipherState& page);
[[nodiscard]] QStringList TETethRSAInformation(const RSAState& page);
[[nodiscard]] QStringList TETethSHA3Information(const SHA3State& page);

/// A text that is cut short or has a bad count. The message is meant for the status line.
class EBadInformation : public Exception {
public:
    using Exception::Exception;
};

// The readers overwrite `page` in the order of the lines; after `EBadInformation` it holds what
// came before the fault. Of each path they keep only the file name, and put it into `folder`.
void CopyAESSpecks(const QStringList& lines, const QString& folder, CipherState& page);
void CopyAESGCMSpecks(const QStringList& lines, const QString& folder, CipherState& page);
void CopySPKSpecks(const QStringList& lines, const QString& folder, CipherState& page);
void CopySalsaSpecks(const QStringList& lines, const QString& folder, CipherState& page);
void CopyRSASpecks(const QStringList& lines, const QString& folder, RSAState& page);
void CopySHA3Specks(const QStringList& lines, const QString& folder, SHA3State& page);

}  // namespace vexlo
