#pragma once

#include <QColor>
#include <QString>

namespace vexlo {

/// The folders and options in force. The main window writes them; tabs and pages only read.
struct Settings {
    QString ROOTPATH;  ///< The data folder: the tables, the token files, the AES page's output.
    QString SENDFILE_PATH;  ///< Received files.
    QString ZIPPATH;        ///< Transfer zips that were made here.
    QString UNZIPPATH;      ///< Transfer zips that were unpacked here.

    QString LOCAL_USER;
    QColor FONT_COLOR;  ///< Invalid when tiles follow the theme.
    bool USEENCEXT_FLG = true;
    bool EXTVIEWER_FLG = false;
};

}  // namespace vexlo
