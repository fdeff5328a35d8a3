#include "app/cloud/SignInWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/cloud/SignIn.h"
#include "ui_SignInWindow.h"

namespace vexlo {
namespace {

class SignInPage : public QWebEnginePage {
public:
    SignInPage(QWebEngineProfile& profile, SignIn& sign_in)
        : QWebEnginePage(&profile), sign_in_(sign_in) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                 bool /*is_main_frame*/) override {
        return !sign_in_.Catch(url);
    }

    /// A page's messages would go to the log, and may quote a code.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/,
                                  const QString& /*message*/, int /*line*/,
                                  const QString& /*source*/) override {}

private:
    SignIn& sign_in_;
};

}  // namespace

void show_sign_in_window(SignIn& sign_in) {
    // A profile without a name lives in memory only. It has to outlive its page.
    QWebEngineProfile profile;
    SignInPage page(profile, sign_in);

    QDialog window(QApplication::activeWindow());
    Ui::SignInWindow ui;
    ui.setupUi(&window);
    auto* view = new QWebEngineView;
    view->setPage(&page);
    ui.PageLayout->addWidget(view);

    QObject::connect(&page, &QWebEnginePage::urlChanged, ui.Address, [&](const QUrl& url) {
        ui.Address->setText(url.toString(QUrl::FullyEncoded));
        ui.Address->home(false);
    });
    QObject::connect(ui.CopyBtn, &QPushButton::clicked, [&] {
        QApplication::clipboard()->setText(sign_in.Address().toString(QUrl::FullyEncoded));
    });
    QObject::connect(ui.CloseBtn, &QPushButton::clicked, &window, &QDialog::reject);
    QObject::connect(&sign_in, &SignIn::Finished, &window, &QDialog::accept, Qt::QueuedConnection);

    page.load(sign_in.Address());
    view->setFocus();
    window.exec();
}

}  // namespace vexlo
