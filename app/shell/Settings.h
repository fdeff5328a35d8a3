#pragma once

#include <QColor>
#include <QString>

#include "app/shell/own_files.h"

namespace vexlo {

/// The folders and options in force. The main window writes them; tabs and pages only read.
struct Settings {
    QString ROOTPATH;  ///< The data folder: the tables, the token files, the AES page's output.
    QString SENDFILE_PATH;  ///< Received files.
    QString ZIPPATH;        ///< Transfer zips that were made here.
    QString UNZIPPATH;      ///< Transfer zips that were unpacked here.
    OwnFiles own_files;     ///< Never to be replaced by what is written for the user.

    QString LOCAL_USER;
    QColor FONT_COLOR;  ///< Invalid when tiles follow the theme.
    bool USEENCEXT_FLG = true;
    bool EXTVIEWER_FLG = false;
};

}  // namespace vexlo
