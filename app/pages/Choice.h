#pragma once

#include <QComboBox>

namespace vexlo {

/// A combo box that stands for a setting. A restore can leave it with no item chosen; it then
/// counts as its `fallback` item, for the setting and for whatever is recorded of it.
struct Choice {
    QComboBox* box = nullptr;
    int fallback = 0;

    [[nodiscard]] int Index() const {
        return box->currentIndex() < 0 ? fallback : box->currentIndex();
    }

    [[nodiscard]] QString ItemText() const { return box->itemText(Index()); }

    /// Settings go by the item's position, not by its text.
    template <class Setting, std::size_t Count>
    [[nodiscard]] Setting Of(const Setting (&by_position)[Count]) const {
        Q_ASSERT(box->count() == Count);
        return by_position[Index()];
    }
};

}  // namespace vexlo
