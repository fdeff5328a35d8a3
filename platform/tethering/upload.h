#pragma once

#include "platform/tethering/Channel.h"

namespace vexlo::tethering {

/// Sends one message to a profile of `peer` over a connection of its own, and waits for the
/// outcome. Gives and raises what `TTetheringAppProfile::SendStream` does.
[[nodiscard]] bool upload(const Peer& peer, const QString& profile, const QString& description,
                          QIODevice& stream, std::chrono::milliseconds timeout);

}  // namespace vexlo::tethering
