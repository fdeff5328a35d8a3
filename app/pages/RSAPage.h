#pragma once

#include <array>
#include <memory>

#include "app/pages/Page.h"
#include "crypto/base/MiscObj.h"
#include "rsa/RSAObj.h"

namespace vexlo {

class Memo;

namespace Ui {
class RSAPage;
}

/// Generates RSA keys, and encrypts, decrypts, signs and verifies texts. The key fields show the
/// most significant byte first; the component wants the least.
class RSAPage : public Page {
public:
    explicit RSAPage(const PageContext& context);
    ~RSAPage() override;

    void Setup() override { SetupRSAEncryption(); }
    QStringList Information() const override;
    QStringList Files() const override;
    void Restore(const QStringList& lines, const QString& folder) override;
    void Recall(const HistoryRecord& record) override;

private:
    enum class Exponent { public_one, private_one };

    void SetupRSAEncryption();
    void RSACMBFormtChange();
    void RSAGenKeyBtnClick();
    void RSAEncBtnClick();
    void RSADecBtnClick();
    void RSASgnBtnClick();
    void RSAVerfBtnClick();
    void RSASavFleBtnClick();

    /// Readies the component for one operation. False when the public key is missing.
    [[nodiscard]] bool Prepare(Exponent exponent);
    [[nodiscard]] Text PrivateExponentFor(TextView modulus) const;
    void RememberPrivateKey(TextView modulus, TextView exponent);
    [[nodiscard]] Text KeyOf(const QLineEdit* field) const;
    [[nodiscard]] std::array<QLineEdit*, 3> KeyFields() const;
    void WithdrawVerdict();

    int MatchKeyLength(const QString& text) const override;
    [[nodiscard]] RSAState State() const;
    void Show(const RSAState& state);

    std::unique_ptr<Ui::RSAPage> ui_;
    TRSAEncSign RSAEncSign1;
    TConvert Convert1;

    int RSACMBFormt_HLDIDX = 0;     ///< The format in which the key fields are written.
    Memo* memo_to_save_ = nullptr;  ///< The result of the pair of memos that last had the focus.
    SecretBytes last_modulus_, last_private_exponent_;
};

}  // namespace vexlo
