#include "app/exchange/ZipExchange.h"

#include "app/exchange/transfer_zip.h"
#include "app/shell/paths.h"

namespace vexlo {

ZipExchange::ZipExchange(Shell& shell, const Settings& settings, EncryptTab& pages)
    : shell_(shell), settings_(settings), pages_(pages) {
    shell.OnClick(pages.TEZipBtn(), this, &ZipExchange::TEZipBtnClick);
    shell.OnClick(pages.TEUnZipBtn(), this, &ZipExchange::TEUnZipBtnClick);
}

void ZipExchange::TEZipBtnClick() {
    const WaitCursor wait;
    const Page& page = pages_.ActivePage();
    const QStringList files = page.Files();
    const QString zip_path = join_path(settings_.ZIPPATH, file_name_of(files.first()) + ".zip");
    const int count = CreateZipFile(zip_path, files, page.Information());
    shell_.SetStatus("Added " + QString::number(count) + " Files To " + zip_path);
}

void ZipExchange::TEUnZipBtnClick() {
    const QStringList chosen = shell_.OpenDialog1().Execute("Zip Files | *.zip");
    if (chosen.isEmpty()) return;

    const QString folder = unzip_folder(settings_.UNZIPPATH, chosen.first());
    const auto information = [&] {
        const WaitCursor wait;
        return unpack_zip(chosen.first(), folder);
    }();
    if (!information) {
        return shell_.dialogs().Tell(
            Dialogs::Tone::warning,
            "The Zip File required is specific for Vexlo and must be created by Vexlo.");
    }

    emit InformationUnpacked(*information);
    if (Page* page = pages_.Restore(*information, folder)) page->Setup();
}

}  // namespace vexlo
