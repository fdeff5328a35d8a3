#include "platform/tethering/Discovery.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <algorithm>

#include "platform/conversions.h"

namespace vexlo::tethering {
namespace {

/// Wi-Fi does not repeat a broadcast that was lost.
constexpr int rounds = 3;
/// More than a local network runs at once, and few enough that answering from many addresses
/// costs the searcher little. docs/network.md gives these limits.
constexpr int max_managers = 64;
/// Of those, from one address: more than a host runs at once, and few enough that one host cannot
/// crowd out the others.
constexpr int max_managers_per_address = 16;
/// Of the hosts that answer with an identifier that another host already gave.
constexpr int max_other_addresses = 3;
/// After so many datagrams the event loop gets its turn, even in a flood.
constexpr int max_burst = 256;

/// One for each IPv4 network that this host is on now. Worked out from the mask, since loopback
/// and hand-configured adapters state none.
QList<QHostAddress> broadcast_addresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (!adapter.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            addresses.emplace_back(entry.ip().toIPv4Address() | ~entry.netmask().toIPv4Address());
        }
    }
    return addresses;
}

}  // namespace

Discovery::Discovery(TetheringSettings settings, std::function<wire::Here()> self)
    : settings_(std::move(settings)), self_(std::move(self)) {
    for (QUdpSocket* socket : {&shared_socket_, &own_socket_}) {
        socket->setProxy(QNetworkProxy::NoProxy);
        connect(socket, &QUdpSocket::readyRead, this, [this, socket] { Receive(*socket); });
    }
    connect(&round_timer_, &QTimer::timeout, this, &Discovery::NextRound);

    if (!own_socket_.bind(settings_.LocalAddress())) {
        fail("Cannot search for peers. " + own_socket_.errorString());
    }
    // Only a socket that is bound to any address hears broadcasts.
    for (const quint16 port : settings_.discovery_ports) {
        if (shared_socket_.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress)) break;
    }
}

void Discovery::Search(Found found) {
    found_ = std::move(found);
    managers_.clear();
    nonce_ = wire::new_identifier();
    rounds_left_ = rounds;
    round_timer_.start(settings_.discovery_time / rounds);
    NextRound();
}

void Discovery::NextRound() {
    if (rounds_left_-- > 0) return Broadcast();
    Receive(own_socket_);
    round_timer_.stop();
    nonce_.clear();
    found_(managers_);
}

void Discovery::Broadcast() {
    const QByteArray search = wire::encode(wire::Search{nonce_});
    for (const QHostAddress& address : broadcast_addresses()) {
        if (!Allows(address)) continue;
        // A dead adapter fails here, which is no reason to spare the others.
        for (const quint16 port : settings_.discovery_ports) {
            own_socket_.writeDatagram(search, address, port);
        }
    }
}

void Discovery::Receive(QUdpSocket& socket) {
    // Reads without asking first: Qt signals no more after a signal that was not met by a read.
    for (int count = 0; count < max_burst; ++count) {
        const QNetworkDatagram datagram = socket.receiveDatagram(wire::max_datagram_size + 1);
        const QHostAddress sender = datagram.senderAddress();
        if (sender.isNull()) return;
        if (datagram.data().size() > wire::max_datagram_size || !Allows(sender)) continue;
        const auto message = wire::decode(datagram.data());
        if (!message) continue;

        if (&socket == &own_socket_) {
            if (const auto* here = std::get_if<wire::Here>(&*message)) Note(*here, sender);
        } else if (const auto* search = std::get_if<wire::Search>(&*message)) {
            wire::Here here = self_();
            here.nonce = search->nonce;
            socket.writeDatagram(wire::encode(here), sender, datagram.senderPort());
        }
    }
}

void Discovery::Note(const wire::Here& here, const QHostAddress& address) {
    // Only an answer to the running search counts: a stranger cannot plant one beforehand.
    if (nonce_.isEmpty() || here.nonce != nonce_ || here.manager == self_().manager) return;
    const auto known =
        std::ranges::find(managers_, here.manager, &TTetheringManagerInfo::ManagerIdentifier);
    if (known == managers_.end()) {
        if (managers_.size() < max_managers &&
            std::ranges::count(managers_, address, &TTetheringManagerInfo::Address) <
                max_managers_per_address) {
            managers_.append({here.manager, here.text, address, here.port, here.needs_password});
        }
        return;
    }
    // The first answer stays listed, but not silently as the only one.
    if (address == known->Address || known->OtherAddresses.contains(address) ||
        known->OtherAddresses.size() >= max_other_addresses) {
        return;
    }
    // An instance on this host answers from each of its addresses.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    if (own.contains(address) && own.contains(known->Address)) return;
    known->OtherAddresses.append(address);
}

bool Discovery::Allows(const QHostAddress& address) const {
    return settings_.allowed_adapters == TAllowedAdapters::Network || address.isLoopback();
}

}  // namespace vexlo::tethering
