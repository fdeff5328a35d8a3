#pragma once

#include <QUrl>
#include <QWidget>
#include <QtPlugin>
#include <functional>

namespace vexlo {

/// The embedded browser. It is a plug-in because Qt WebEngine, merely by being linked, would add
/// a third of a second to every start of the program.
class Browser {
public:
    virtual ~Browser() = default;

    /// A view of `address` that keeps nothing once it is destroyed. It asks `may_load` before it
    /// goes anywhere, and tells `arrived` each address that it is on.
    [[nodiscard]] virtual QWidget* Open(const QUrl& address,
                                        std::function<bool(const QUrl&)> may_load,
                                        std::function<void(const QUrl&)> arrived) = 0;
};

}  // namespace vexlo

Q_DECLARE_INTERFACE(vexlo::Browser, "vexlo.Browser/1")
