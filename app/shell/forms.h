#pragma once

#include <memory>

namespace vexlo {

/// Builds a Designer form on `widget`, so that later members can be handed its controls.
template <class Form, class Widget>
[[nodiscard]] std::unique_ptr<Form> build_form(Widget* widget) {
    auto form = std::make_unique<Form>();
    form->setupUi(widget);
    return form;
}

}  // namespace vexlo
