#include "app/shell/application.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace vexlo {

void prepare_application() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The browser's report of its graphics, at every first sign-in, is for whoever debugs it.
    // QT_LOGGING_RULES still turns it on.
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
}

}  // namespace vexlo
