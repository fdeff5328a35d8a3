#pragma once

#include <functional>

class QWidget;

/// Events for which Qt has no signal. The widget still handles them as usual.
namespace vexlo {

/// Calls `handler` whenever `widget` gains the focus.
void on_enter(QWidget* widget, std::function<void()> handler);

void on_double_click(QWidget* widget, std::function<void()> handler);

}  // namespace vexlo
