/*
 * Turns one type of a widget's events into calls of a handler, through an event filter per
 * registration.
 */
#include "app/shell/events.h"

#include <QEvent>
#include <QWidget>

namespace vexlo {
namespace {

class Watcher : public QObject {
public:
    // As its parent, the widget deletes the watcher, which nothing else holds.
    Watcher(QWidget* widget, QEvent::Type type, std::function<void()> handler)
        : QObject(widget), type_(type), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == type_) handler_();
        // True would keep the event from the widget.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

}  // namespace

void on_enter(QWidget* widget, std::function<void()> handler) {
    new Watcher(widget, QEvent::FocusIn, std::move(handler));
}

void on_double_click(QWidget* widget, std::function<void()> handler) {
    new Watcher(widget, QEvent::MouseButtonDblClick, std::move(handler));
}

}  // namespace vexlo
