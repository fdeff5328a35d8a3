#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>

namespace vexlo {

enum class TAllowedAdapters {
    Network,   ///< Every usable IPv4 adapter, loopback included.
    Loopback,  ///< Nothing is sent to another host, and nothing is taken from one.
};

/// What a manager and its profiles are built with. The defaults are the program's.
struct TetheringSettings {
    TAllowedAdapters allowed_adapters = TAllowedAdapters::Network;

    /// A search goes to all of these UDP ports; a manager listens on the first that it can have.
    QList<quint16> discovery_ports{23517, 24517, 25517};
    /// How long a search collects answers.
    std::chrono::milliseconds discovery_time{1000};
    /// How long a connection may make no progress. Generous, because a peer answers nothing while
    /// it encrypts.
    std::chrono::milliseconds timeout{30'000};
    /// The slowest that a message may arrive, measured over each window: a sender that trickles
    /// would hold its promise of room for ever. Far below what Wi-Fi carries.
    qint64 minimum_rate = 16 << 10;
    std::chrono::milliseconds rate_window{30'000};

    /// Where large messages wait, in files with no name. Not /tmp, which is often held in memory.
    QString spool_folder = QStringLiteral("/var/tmp");
    /// How many messages may be arriving at one profile or waiting there, and how many of them one
    /// address may hold: enough for a phone's photos, sent while a question is open. More are
    /// refused. Of the places, the last `places_for_newcomers` go only to an address that holds
    /// fewer than three messages (a page and its two files), so that it takes many addresses to
    /// keep a newcomer out; see docs/network.md.
    int max_waiting_messages = 256;
    int max_waiting_per_address = 32;
    int places_for_newcomers = 128;

    /// The address that sockets bind to.
    [[nodiscard]] QHostAddress LocalAddress() const {
        return allowed_adapters == TAllowedAdapters::Loopback ? QHostAddress::LocalHost
                                                              : QHostAddress::AnyIPv4;
    }
};

}  // namespace vexlo
