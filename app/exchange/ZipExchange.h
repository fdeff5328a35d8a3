#pragma once

#include "app/pages/EncryptTab.h"

namespace vexlo {

/// The Encrypt tab's Zip and UnZip.
class ZipExchange : public QObject {
    Q_OBJECT

public:
    ZipExchange(Shell& shell, const Settings& settings, EncryptTab& pages);

signals:
    void InformationUnpacked(const QStringList& lines);

private:
    void TEZipBtnClick();
    void TEUnZipBtnClick();

    Shell& shell_;
    const Settings& settings_;
    EncryptTab& pages_;
};

}  // namespace vexlo
