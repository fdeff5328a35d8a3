#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/cloud/browser/Browser.h"

namespace vexlo {
namespace {

class GuardedPage : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile& profile, std::function<bool(const QUrl&)> may_load)
        : QWebEnginePage(&profile), may_load_(std::move(may_load)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                 bool /*is_main_frame*/) override {
        return may_load_(url);
    }

    /// A page's messages would go to the log, and may quote a code.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/,
                                  const QString& /*message*/, int /*line*/,
                                  const QString& /*source*/) override {}

private:
    std::function<bool(const QUrl&)> may_load_;
};

class PrivateView : public QWebEngineView {
public:
    explicit PrivateView(std::function<bool(const QUrl&)> may_load)
        : page_(profile_, std::move(may_load)) {
        setPage(&page_);
    }

private:
    QWebEngineProfile profile_;  ///< One without a name lives in memory only.
    GuardedPage page_;
};

}  // namespace

/// Loaded long after the application has started, the engine relies on prepare_application().
class WebEngineBrowser : public QObject, public Browser {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "vexlo.Browser/1")
    Q_INTERFACES(vexlo::Browser)

public:
    // The engine draws through Qt Quick, which may choose its graphics until its first window.
    WebEngineBrowser() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi); }

    QWidget* Open(const QUrl& address, std::function<bool(const QUrl&)> may_load,
                  std::function<void(const QUrl&)> arrived) override {
        auto* view = new PrivateView(std::move(may_load));
        connect(view, &QWebEngineView::urlChanged, view, std::move(arrived));
        view->load(address);
        return view;
    }
};

}  // namespace vexlo

#include "WebEngineBrowser.moc"
