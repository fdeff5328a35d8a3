#pragma once

#include <filesystem>
#include <memory>

#include "app/pages/Page.h"
#include "crypto/base/types.h"
#include "crypto/cipher/CipherComponent.h"

namespace vexlo {

class OutputClaims;

namespace Ui {
class CipherPage;
}

/// What the AES, AES GCM, SPECK and Salsa pages share: one form with a plain side on the left and
/// an encrypted side on the right, and all of its handlers. A page adds its items and its cipher.
class CipherPage : public Page {
public:
    ~CipherPage() override;

    QStringList Information() const override;
    QStringList Files() const override;
    void Restore(const QStringList& lines, const QString& folder) override;
    void Recall(const HistoryRecord& record) override;
    bool UsesList() const override { return true; }
    void TakeFromList(const QString& path) override;

protected:
    struct FilePaths {
        std::filesystem::path plain, encrypted, tag;
    };

    struct Items {
        QStringList texts;
        int initial;
        int fallback;  ///< See `Choice`.
    };

    struct Description {
        QString caption;
        QString prefix;  ///< Goes before the name of each control: `SPK` makes `SPKEditKey`.
        Items modes, formats, key_lengths;
        QStringList (*build)(const CipherState&);
        void (*read)(const QStringList&, const QString&, CipherState&);
    };

    CipherPage(const PageContext& context, const Description& description);

    /// The number of characters that a key must have under the chosen items.
    [[nodiscard]] virtual int KeyCharacters() const = 0;

    [[nodiscard]] virtual TCipherComponent& Cipher() = 0;
    // These follow a `Setup`.
    [[nodiscard]] virtual Text Encrypt(TextView plain) = 0;
    [[nodiscard]] virtual Text Decrypt(TextView encrypted) = 0;
    virtual void EncryptFile(const FilePaths& paths) = 0;
    virtual void DecryptFile(const FilePaths& paths) = 0;

    /// Where `source` is encrypted to, given the text of the output field, which is empty in a run
    /// over the list.
    [[nodiscard]] virtual QString EncryptedPath(const QString& source, const QString& field) const;
    /// Where `encrypted` is decrypted to when the plain field is empty. Empty if the user must say.
    [[nodiscard]] virtual QString DecryptedPath(const QString& encrypted) const;
    /// Whether an empty output field sends the output to a folder of the page's own choosing,
    /// where a file that the user never named may already stand.
    [[nodiscard]] virtual bool PlacesOutputAway() const { return false; }
    /// Where the tag of an encryption goes. Empty for a cipher that has none.
    [[nodiscard]] virtual QString TagPath(const QString& source, const QString& output) const;
    /// What the question before a decryption replaces other bytes says, in brackets, of what the
    /// difference may mean.
    [[nodiscard]] virtual QString DifferenceAside() const;

    // The key-length item as a history record keeps it, and back.
    [[nodiscard]] virtual int RecordedKeyLength() const;
    [[nodiscard]] virtual QString KeyLengthItem(int recorded) const;

    /// The paths that last belonged together. The fields keep them when the user turns to another
    /// file, and what they name must not be overwritten for that reason alone.
    struct Pairing {
        QString source;  ///< Empty when the user named the output of an encryption.
        QString output, tag;
    };

    [[nodiscard]] Text Key() const;
    /// Gives the settings panel its name, and its four labels theirs: `Label15` and on.
    void NamePanel(const QString& name, int first_label);
    /// For a cipher that takes no mode. The item still goes into records and information texts.
    void HideMode();
    /// After `control` has had the focus, a click in the list fills no path field.
    void ForgetPathFieldOnEnter(QWidget* control);

    std::unique_ptr<Ui::CipherPage> ui_;
    Pairing paired_;

private:
    void GenKeyBtnClick();
    void EncBtnClick();
    void DecBtnClick();
    void EncFBtnClick();
    void DenFBtnClick();

    [[nodiscard]] bool CheckKey();
    void EncryptFields(OutputClaims& claims);
    [[nodiscard]] QString OutputField(const QString& source) const;
    /// Whether `output`, which the page chose, may replace what stands there: nothing, the output
    /// of `source`'s history record, or a file that the user agrees to lose.
    [[nodiscard]] bool MayReplace(const QString& output, const QString& source) const;
    /// Whether `tag` may take the tag of `output`: it holds none, or `output`'s, or the user
    /// agrees that another output's be lost.
    [[nodiscard]] bool MayReplaceTag(const QString& tag, const QString& output) const;
    void PathFieldEnter(QLineEdit* field);
    [[nodiscard]] CipherState State() const;
    void Show(const CipherState& state);

    decltype(Description::build) build_;
    decltype(Description::read) read_;
    QLineEdit* path_field_ = nullptr;  ///< The one that a click in the list fills.
};

}  // namespace vexlo
