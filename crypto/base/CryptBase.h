#pragma once

#include <functional>

#include "crypto/base/Exception.h"
#include "crypto/base/Stream.h"
#include "crypto/base/types.h"

namespace vexlo {

/// The base of every component. A component belongs to whoever holds it, and serves one thread at
/// a time.
class TCryptBase {
public:
    virtual ~TCryptBase() = default;

    /// The four bytes of `GetVersionNr`, most significant first: "3.2.0.0".
    [[nodiscard]] Text Version() const;
    [[nodiscard]] virtual std::uint32_t GetVersionNr() const { return 0x03'02'00'00; }
};

using TNotifyEvent = std::function<void(TCryptBase* sender)>;

/// A component that works through streams and tells how far it has come.
class TStreamComponent : public TCryptBase {
public:
    /// From 0 to 100.
    [[nodiscard]] int Progress() const { return FProgress; }
    /// Calls `OnChange` when the value differs from the last.
    void SetProgress(int progress);

    [[nodiscard]] const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

protected:
    /// Hands `consume` the rest of `source` in chunks, which it may overwrite. Every chunk has
    /// `chunk_size` bytes except the last, which is always shorter and may be empty.
    /// `Progress` runs from `from` to `to`: all the way, unless this is one pass of several.
    void Pump(TStream& source, std::size_t chunk_size,
              const std::function<void(ByteSpan chunk)>& consume, int from = 0, int to = 100);

private:
    int FProgress = 0;
    TNotifyEvent FOnChange;
};

}  // namespace vexlo
