#include "app/exchange/transfer_zip.h"

#include "app/exchange/key_substitution.h"
#include "app/shell/keys.h"
#include "app/shell/paths.h"
#include "app/shell/text_form.h"
#include "crypto/aes/AESObj.h"
#include "platform/conversions.h"
#include "platform/zip/ZipFile.h"

namespace vexlo {
namespace {

constexpr auto information_member = "W8754ENC.Txt.enc";
constexpr auto key_member = "W8754PNC.Txt";

constexpr int key_characters = 16;
constexpr qint64 most_padding_bytes = 16;
constexpr qint64 most_key_bytes = 1 << 10;

template <class Direction>
QByteArray run_cipher(Direction direction, const QString& key, const QByteArray& input) {
    TAESEncryption cipher;
    cipher.SetType(TAESType::atECB);
    cipher.SetKeyLength(TAESKeyLength::kl128);
    cipher.SetKey(to_text(key));

    TMemoryStream source(view_of(input));
    TMemoryStream result;
    std::invoke(direction, cipher, source, result);
    return to_byte_array(result.Memory());
}

QByteArray within_limits(QByteArray text) {
    if (!is_within_limits(text)) fail("The page's texts are too long for a transfer zip.");
    return text;
}

QStringList read_information(const TZipFile& zip) {
    const QString key_line = from_byte_form(zip.Read(key_member, most_key_bytes)).value(0);
    const QByteArray encrypted = zip.Read(information_member, most_text_bytes + most_padding_bytes);
    return from_byte_form(within_limits(
        run_cipher(&TAESEncryption::DecryptStream, UnConvertPassword(key_line), encrypted)));
}

/// Each step of each member's name, as it will stand in the extraction folder.
void require_plain_names(const TZipFile& zip) {
    for (const QString& name : zip.Names()) {
        for (const QString& step : name.split(FILE_DELIM, Qt::SkipEmptyParts)) {
            if (is_temporary_name(step)) {
                fail("A member of this zip was refused: " + temporary_name_refusal(step) +
                     " Nothing was extracted.");
            }
            if (!is_plain_file_name(step)) {
                fail(
                    "A member of this zip has a name that hides what it is, or is too long. "
                    "Nothing was extracted.");
            }
        }
    }
}

}  // namespace

int CreateZipFile(const QString& zip_path, const QStringList& files,
                  const QStringList& information) {
    const QString key = generate_key(key_characters);
    const QByteArray encrypted =
        run_cipher(&TAESEncryption::EncryptStream, key, within_limits(to_byte_form(information)));

    std::vector<ZipMember> members;
    for (const QString& file : files) {
        if (file.isEmpty()) fail("This page has no file to put into a zip yet.");
        if (!is_plain_file_name(file_name_of(file))) {
            fail("\"" + file_name_of(file) +
                 "\" has a name that hides what it is, or is too long. Rename it to zip it.");
        }
        members.push_back({file_name_of(file), file});
    }
    members.push_back({information_member, encrypted});
    members.push_back({key_member, to_byte_form({ConvertPassword(key)})});
    TZipFile::Write(zip_path, members);
    return static_cast<int>(members.size());
}

QString unzip_folder(const QString& parent, const QString& zip_path) {
    const QString name = without_extension(file_name_of(zip_path));
    if (!is_plain_file_name(name)) {
        fail("\"" + file_name_of(zip_path) + "\" gives no name for a folder. Rename the zip.");
    }
    return join_path(parent, name);
}

std::optional<QStringList> unpack_zip(const QString& zip_path, const QString& folder) {
    const TZipFile zip(zip_path);
    require_plain_names(zip);
    std::optional<QStringList> information;
    if (zip.Contains(key_member)) information = read_information(zip);
    zip.ExtractZipFile(folder);
    return information;
}

}  // namespace vexlo
