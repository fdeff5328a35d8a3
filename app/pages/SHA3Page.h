/*
 * Declares the page that ties the SHA-3 form to one hash component, which Setup and both hash
 * buttons configure from the form.
 */
#pragma once

#include <memory>

#include "app/pages/Page.h"
#include "crypto/hash/HashObj.h"

namespace vexlo {

namespace Ui {
class SHA3Page;
}

/// Hashes a text or a file with SHA-3 ("Classical") or SHAKE ("Extended").
class SHA3Page : public Page {
public:
    explicit SHA3Page(const PageContext& context);
    // Defined in the source file, because the unique_ptr can delete the form only where its type
    // is complete.
    ~SHA3Page() override;

    void Setup() override { SetupSHAEncryption(); }
    QStringList Information() const override;
    QStringList Files() const override;
    void Restore(const QStringList& lines, const QString& folder) override;

private:
    void SetupSHAEncryption();
    void SHACMBTYPEChange();
    void SHAHshBtnClick();
    void SHAHshFleBtnClick();

    [[nodiscard]] int ExtendedBytes() const;
    [[nodiscard]] SHA3State State() const;
    void Show(const SHA3State& state);

    std::unique_ptr<Ui::SHA3Page> ui_;
    // Kept apart from the choices that ChosenItems gathers, so State and Show carry it separately.
    Choice version_;
    TSHA3Hash SHA3Hash1;
};

}  // namespace vexlo
