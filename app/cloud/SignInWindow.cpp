/*
 * Runs a sign-in in a modal window around a browser view that comes from a plugin. The view
 * reports addresses back, and SignIn decides through Catch which of them it takes. The call
 * returns when SignIn has finished or the user closes the window.
 */
#include "app/cloud/SignInWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPluginLoader>

#include "app/cloud/browser/Browser.h"
#include "platform/cloud/SignIn.h"
#include "platform/conversions.h"
#include "ui_SignInWindow.h"

namespace vexlo {
namespace {

Browser& load_browser() {
    QPluginLoader loader("vexlo_browser");
    auto* browser = qobject_cast<Browser*>(loader.instance());
    // Covers both a plugin that did not load and one that is not a Browser.
    if (!browser) fail("The sign-in window cannot be opened. " + loader.errorString());
    return *browser;
}

}  // namespace

void show_sign_in_window(SignIn& sign_in) {
    QDialog window(QApplication::activeWindow());
    Ui::SignInWindow ui;
    ui.setupUi(&window);

    const std::unique_ptr<QWidget> view(load_browser().Open(
        sign_in.Address(), [&](const QUrl& url) { return !sign_in.Catch(url); },
        [&](const QUrl& url) {
            ui.Address->setText(url.toString(QUrl::FullyEncoded));
            ui.Address->home(false);
        }));
    ui.PageLayout->addWidget(view.get());
    view->setFocus();

    QObject::connect(ui.CopyBtn, &QPushButton::clicked, [&] {
        QApplication::clipboard()->setText(sign_in.Address().toString(QUrl::FullyEncoded));
    });
    QObject::connect(ui.CloseBtn, &QPushButton::clicked, &window, &QDialog::reject);
    // Queued, so that a finish before exec() still closes the window once its event loop runs.
    QObject::connect(&sign_in, &SignIn::Finished, &window, &QDialog::accept, Qt::QueuedConnection);
    window.exec();
}

}  // namespace vexlo
