// The other side is played by bare sockets that speak docs/network.md, or fail to.

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QTest>
#include <QTimer>
#include <iostream>

#include <sys/mount.h>

#include "platform/tethering/wire.h"
#include "tests/platform/tethering/Node.h"
#include "tests/support/Mounts.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

QByteArray line(const QByteArray& type, const QByteArray& fields = {}) {
    return R"({"vexlo":1,"type":")" + type + '"' + (fields.isEmpty() ? "" : ",") + fields + "}\n";
}

QByteArray here(const QByteArray& manager, const QByteArray& port = "9",
                const QByteArray& nonce = "") {
    return line("here", R"("text":"mallory","password":false,"manager":")" + manager +
                            R"(","port":)" + port + R"(,"nonce":")" + nonce + '"');
}

/// The value that a search carries, and its answer must echo.
QByteArray nonce_of(const QNetworkDatagram& search) {
    return QJsonDocument::fromJson(search.data())["nonce"].toString().toUtf8();
}

QSslConfiguration tls(const QString& cipher = "ECDHE-PSK-CHACHA20-POLY1305") {
    QSslConfiguration configuration;
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers({QSslCipher(cipher)});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void give_key(QSslPreSharedKeyAuthenticator* authenticator, const QByteArray& identity = "vexlo") {
    authenticator->setIdentity(identity);
    authenticator->setPreSharedKey(
        QCryptographicHash::hash("vexlo tethering:", QCryptographicHash::Sha256));
}

/// Where a client connects from and how it names itself.
struct Origin {
    QHostAddress address = QHostAddress::LocalHost;
    QByteArray identity = "vexlo";
};

/// Connects to a manager and says `bytes`: inside TLS, or in the clear without a `configuration`.
class Client : public QSslSocket {
public:
    Client(quint16 port, const QByteArray& bytes,
           const std::optional<QSslConfiguration>& configuration = tls(), Origin origin = {}) {
        setProxy(QNetworkProxy::NoProxy);
        connect(this, &QSslSocket::preSharedKeyAuthenticationRequired,
                [identity = origin.identity](auto* authenticator) {
                    give_key(authenticator, identity);
                });
        bind(origin.address);
        if (configuration) {
            setSslConfiguration(*configuration);
            connectToHostEncrypted("127.0.0.1", port);
        } else {
            connectToHost("127.0.0.1", port);
        }
        write(bytes);
    }

    [[nodiscard]] bool IsDropped() {
        return eventually([this] { return state() == UnconnectedState; });
    }

    [[nodiscard]] bool Hears(const QByteArray& expected) {
        (void)eventually([this] { return canReadLine() || state() == UnconnectedState; });
        return canReadLine() &&
               QJsonDocument::fromJson(readLine()) == QJsonDocument::fromJson(expected);
    }

    /// Whether the manager said "taken" before it hung up.
    [[nodiscard]] bool IsTaken() {
        QByteArray said;
        (void)eventually([&] {
            while (canReadLine()) said += readLine();
            return said.contains(R"("taken")") || state() == UnconnectedState;
        });
        return said.contains(R"("taken")");
    }

    /// Writes `count` more bytes, a piece at a time, and gives whether the manager took them all.
    [[nodiscard]] bool SendsAndIsTaken(qint64 count) {
        static const QByteArray piece(1 << 20, 'x');
        const QMetaObject::Connection pump = connect(this, &QSslSocket::encryptedBytesWritten, [&] {
            while (count > 0 && bytesToWrite() + encryptedBytesToWrite() < (4 << 20)) {
                count -= write(piece.left(std::min<qint64>(count, piece.size())));
            }
        });
        emit encryptedBytesWritten(0);
        const bool taken = IsTaken();
        disconnect(pump);
        return taken;
    }
};

/// A manager with the one profile "p". It answers each request with the reply set for its kind.
struct Server : QSslServer {
    Server() {
        setProxy(QNetworkProxy::NoProxy);
        setSslConfiguration(tls());
        connect(this, &QSslServer::preSharedKeyAuthenticationRequired,
                [](QSslSocket*, auto* authenticator) { give_key(authenticator); });
        connect(this, &QSslServer::pendingConnectionAvailable, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                if (request.contains("pair")) socket->write(pair_reply);
                if (request.contains("offer")) socket->write(offer_reply);
                if (request.contains("bytes")) socket->write(bytes_reply);
            });
        });
        listen(QHostAddress::LocalHost);
    }

    [[nodiscard]] TTetheringManagerInfo Info() const {
        return {"m", "mallory", serverAddress(), serverPort()};
    }

    QByteArray pair_reply = line("profiles", R"("profiles":[{"profile":"p","text":"mallory"}])");
    QByteArray offer_reply;
    QByteArray bytes_reply;
};

class Hostile : public testing::Test {
protected:
    Hostile() { alice.Join(bob); }

    quint16 PortOf(const Node& node) {
        alice.Join(node);
        return alice.manager.PairedManagers().constLast().Port;
    }

    static QByteArray Offer(const Node& to, const QByteArray& description,
                            const QByteArray& stream) {
        return line("offer", R"("profile":")" + to.profile.Identifier().toUtf8() +
                                 R"(","description":)" + description + R"(,"stream":)" + stream);
    }

    static QByteArray PairRequest(const Node& with) {
        return line("pair", R"("manager":")" + with.manager.Identifier().toUtf8() + '"');
    }

    /// With room for just one message, so that any room that is not given back shows.
    [[nodiscard]] TetheringSettings Cramped(std::chrono::milliseconds timeout = 60s) const {
        TetheringSettings settings = network.Settings();
        settings.max_waiting_messages = 1;
        settings.timeout = timeout;
        return settings;
    }

    void ExpectUnharmed(Node& node) {
        EXPECT_TRUE(eventually([&] { return alice.Send("honest"); }));
        ASSERT_TRUE(eventually([&] { return !node.received.isEmpty(); }));
        EXPECT_THAT(node.Hints(), ElementsAre("honest"));
        EXPECT_THAT(alice.shutdowns, IsEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(to_path(network.Settings().spool_folder)));
    }

    LoopbackNetwork network;
    Node alice{network.Settings(), "alice"};
    Node bob{Cramped(), "bob"};
    const QByteArray noise = to_byte_array(seeded_bytes(4000));
};

TEST_F(Hostile, AStrangerWhoKeepsToTheFormatIsServed) {
    const quint16 port = PortOf(bob);
    Client pairing(port, PairRequest(bob));
    EXPECT_TRUE(pairing.Hears(line("profiles", R"("profiles":[{"text":"bob","profile":")" +
                                                   bob.profile.Identifier().toUtf8() + "\"}]")));

    Client sender(port, Offer(bob, "4", R"(3,"added later":true)"));
    EXPECT_TRUE(sender.Hears(line("ready")));
    sender.write("clé{\n}");
    EXPECT_TRUE(sender.Hears(line("taken")));
    ASSERT_TRUE(eventually([&] { return !bob.received.isEmpty(); }));
    EXPECT_EQ(bob.received[0].Hint, "clé");
    EXPECT_EQ(bob.received[0].Value->readAll(), "{\n}");
}

TEST_F(Hostile, BadConnectionsAreDroppedAtOnce) {
    const QByteArray longest = QByteArray::number(tethering::wire::max_description_size);
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QSslConfiguration> configuration = tls();
        QByteArray identity = "vexlo";
    } cases[] = {
        {"another identity", Offer(bob, "0", "0"), tls(), "mallory"},
        {"no identity", Offer(bob, "0", "0"), tls(), ""},
        {"noise in the clear", noise, std::nullopt},
        {"a message in the clear", Offer(bob, "0", "0"), std::nullopt},
        {"no forward secrecy", Offer(bob, "0", "0"), tls("PSK-CHACHA20-POLY1305")},
        {"noise", noise},
        {"an empty line", "\n"},
        {"a line without end", QByteArray(70'000, ' ')},
        {"too long a line", QByteArray(70'000, ' ') + Offer(bob, "0", "0")},
        {"deep nesting", QByteArray(60'000, '[') + '\n'},
        {"another version", Offer(bob, "0", "0").replace(":1,", ":2,")},
        {"an unknown type", line("hello")},
        {"an answer for a request", line("taken")},
        {"another manager", PairRequest(alice)},
        {"another profile", Offer(alice, "0", "0")},
        {"a second request", PairRequest(bob) + Offer(bob, "0", "0")},
        {"no sizes", Offer(bob, "null", "null")},
        {"a size as text", Offer(bob, "0", "\"1\"")},
        {"a fraction", Offer(bob, "0", "1.5")},
        {"sizes that cancel out", Offer(bob, "5", "-5")},
        {"sizes that overflow", Offer(bob, "1", "9223372036854775807")},
        {"an oversized description", Offer(bob, QByteArray::number(longest.toLongLong() + 1), "0")},
        {"more than the disk holds", Offer(bob, "0", "9000000000000000")},
    };
    const quint16 port = PortOf(bob);
    for (const auto& each : cases) {
        ASSERT_TRUE(
            Client(port, each.bytes, each.configuration, {.identity = each.identity}).IsDropped())
            << each.name;
    }
    ExpectUnharmed(bob);
}

TEST_F(Hostile, ASenderThatHangsUpHalfWayLeavesNothing) {
    const quint16 port = PortOf(bob);
    for (const int sent : {0, 5, 10, 1'000'009}) {
        Client client(port, Offer(bob, "10", "1000000") + QByteArray(sent, 'x'));
        ASSERT_TRUE(client.Hears(line("ready"))) << sent;
        client.disconnectFromHost();
        ASSERT_TRUE(client.IsDropped());
        ExpectUnharmed(bob);
        bob.received.clear();
    }
}

TEST_F(Hostile, StalledConnectionsTimeOutButASilentPairingStays) {
    Node carol(Cramped(3s), "carol");
    const quint16 port = PortOf(carol);
    Client stalled[] = {{port, "", std::nullopt},
                        {port, ""},
                        {port, R"({"vexlo":1,)"},
                        {port, Offer(carol, "1", "1000000") + "half"}};
    for (Client& client : stalled) EXPECT_TRUE(client.IsDropped());
    ExpectUnharmed(carol);
}

TEST_F(Hostile, NoSenderIsPromisedMoreThanHalfTheDiskWhileOthersWaitNorAllTogetherMoreThanAll) {
    Node carol(network.Settings(), "carol");
    const quint16 port = PortOf(carol);
    const auto space = std::filesystem::space(to_path(network.Settings().spool_folder));
    const auto size = [&](double share) { return qint64(double(space.available) * share); };
    const auto offer = [&](double share) {
        return Offer(carol, "0", QByteArray::number(size(share)));
    };
    const Origin first{QHostAddress("127.0.0.2")}, second{QHostAddress("127.0.0.3")};

    // Alone, a sender may have all the room.
    Client alone(port, offer(0.6), tls(), first);
    ASSERT_TRUE(alone.Hears(line("ready")));
    EXPECT_TRUE(Client(port, offer(0.5), tls(), second).IsDropped());
    Client other(port, offer(0.3), tls(), second);
    ASSERT_TRUE(other.Hears(line("ready")));
    // With another waiting, it holds no more than half.
    EXPECT_TRUE(Client(port, offer(0.05), tls(), first).IsDropped());
    ExpectUnharmed(carol);
    // And the receiver hears of each that found no room.
    EXPECT_THAT(carol.refused, ElementsAre(std::pair{second.address, size(0.5)},
                                           std::pair{first.address, size(0.05)}));
}

TEST_F(Hostile, EveryAddressThatFoundNoRoomIsToldHoweverManyRefusalsAStrangerCauses) {
    Node carol(network.Settings(), "carol");
    const quint16 port = PortOf(carol);
    carol.profile.HoldDeliveries();  // A question is open, and the refusals wait to be told.
    constexpr qint64 more_than_the_disk = 9007199254740991;
    const QByteArray offer = Offer(carol, "0", QByteArray::number(more_than_the_disk));
    const Origin stranger{QHostAddress("127.0.0.2")}, honest{QHostAddress("127.0.0.3")};
    for (int count = 0; count < 50; ++count)
        EXPECT_TRUE(Client(port, offer, tls(), stranger).IsDropped());
    EXPECT_TRUE(Client(port, offer, tls(), honest).IsDropped());
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return carol.refused.size() >= 2; }));
    EXPECT_THAT(carol.refused, ElementsAre(std::pair{stranger.address, more_than_the_disk},
                                           std::pair{honest.address, more_than_the_disk}));
}

TEST_F(Hostile, NoSenderHoldsAllThePlacesOfMessagesThatWait) {
    TetheringSettings settings = network.Settings();
    settings.max_waiting_messages = 4;
    settings.max_waiting_per_address = 3;
    Node carol(settings, "carol");
    const quint16 port = PortOf(carol);
    const Origin stranger{QHostAddress("127.0.0.2")};

    Client held[] = {{port, Offer(carol, "0", "1000"), tls(), stranger},
                     {port, Offer(carol, "0", "1000"), tls(), stranger},
                     {port, Offer(carol, "0", "1000"), tls(), stranger}};
    for (Client& client : held) ASSERT_TRUE(client.Hears(line("ready")));
    EXPECT_TRUE(Client(port, Offer(carol, "0", "1000"), tls(), stranger).IsDropped());
    ExpectUnharmed(carol);
}

TEST_F(Hostile, ASenderThatTricklesIsDroppedAndOthersGetIn) {
    TetheringSettings settings = network.Settings();
    // Windows long enough that a loaded machine stalls the honest sender in none.
    settings.rate_window = 1s;
    settings.minimum_rate = 16 << 10;
    Node carol(settings, "carol");
    const quint16 port = PortOf(carol);
    const auto space = std::filesystem::space(to_path(settings.spool_folder));
    Client trickle(port, Offer(carol, "0", QByteArray::number(qint64(space.available) / 3)));
    ASSERT_TRUE(trickle.Hears(line("ready")));
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] { trickle.write("x"); });
    drip.start(20);

    // Far above the rate.
    const QByteArray large = to_byte_array(seeded_bytes(3 << 20));
    EXPECT_TRUE(alice.Send("honest", large));
    EXPECT_TRUE(trickle.IsDropped());
    ASSERT_TRUE(eventually([&] { return !carol.received.isEmpty(); }));
    EXPECT_EQ(carol.received[0].Value->readAll(), large);
}

TEST_F(Hostile, PairingsCannotLockANewPeerOut) {
    Node carol(network.Settings(), "carol");
    const quint16 port = PortOf(carol);
    std::deque<Client> crowd;
    const auto pair_from = [&](int host) {
        Client& pairing = crowd.emplace_back(port, PairRequest(carol), tls(),
                                             Origin{QHostAddress(0x7F000000u + host)});
        return eventually([&] { return pairing.canReadLine(); });
    };
    // From 31 hosts, five pairings each: the first of each host gives way to its fifth.
    for (int host = 2; host < 33; ++host) {
        for (int count = 0; count < 5; ++count) ASSERT_TRUE(pair_from(host)) << host;
        EXPECT_TRUE(crowd[crowd.size() - 5].IsDropped()) << host;
        EXPECT_EQ(crowd.back().state(), QAbstractSocket::ConnectedState) << host;
    }
    for (int count = 0; count < 3; ++count) ASSERT_TRUE(pair_from(33));

    // With alice's, 128 pairings fill the table. The longest-held, alice's, gives way.
    Node dave(network.Settings(), "dave");
    dave.Join(carol);
    EXPECT_TRUE(dave.Send("let in"));
    EXPECT_TRUE(eventually([&] { return carol.Hints() == QStringList{"let in"}; }));
    EXPECT_TRUE(eventually([&] { return !alice.shutdowns.isEmpty(); }));
    // The message took a place too, the next-longest-held pairing's, and no more.
    EXPECT_TRUE(crowd[1].IsDropped());
    EXPECT_EQ(crowd[2].state(), QAbstractSocket::ConnectedState);
}

TEST_F(Hostile, IdleConnectionsCannotLockANewPeerOut) {
    // From four hosts, as many connections as each may hold: ones that never say a word, or ones
    // whose empty message was taken and that never say goodbye.
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "silent");
        Node carol(network.Settings(), "carol");
        const quint16 port = PortOf(carol);
        std::deque<Client> crowd;
        for (quint32 host = 2; host < 6; ++host) {
            for (int count = 0; count < 32; ++count) {
                const Origin origin{QHostAddress(0x7F000000u + host)};
                if (served) {
                    Client& client =
                        crowd.emplace_back(port, Offer(carol, "0", "0"), tls(), origin);
                    ASSERT_TRUE(client.Hears(line("ready")) && client.Hears(line("taken")));
                } else {
                    Client& client = crowd.emplace_back(port, "", std::nullopt, origin);
                    ASSERT_TRUE(eventually(
                        [&] { return client.state() == QAbstractSocket::ConnectedState; }));
                }
            }
        }
        QTest::qWait(50);
        const qsizetype shutdowns = alice.shutdowns.size();

        Node dave(network.Settings(), "dave");
        dave.Join(carol);
        EXPECT_TRUE(dave.Send("let in"));
        EXPECT_TRUE(eventually([&] { return carol.Hints().contains("let in"); }));
        // The longest idle gave way, and the pairing that had asked for its place stays.
        EXPECT_TRUE(crowd.front().IsDropped());
        EXPECT_EQ(crowd.back().state(), QAbstractSocket::ConnectedState);
        EXPECT_EQ(alice.shutdowns.size(), shutdowns);
    }
}

TEST_F(Hostile, OneHostGetsOnlySoManyConnections) {
    const quint16 port = PortOf(bob);
    std::deque<Client> crowd;
    for (int count = 0; count < 40; ++count) crowd.emplace_back(port, "", std::nullopt);
    EXPECT_TRUE(crowd.back().IsDropped());
    EXPECT_EQ(crowd.front().state(), QAbstractSocket::ConnectedState);
    crowd.clear();
    ExpectUnharmed(bob);
}

TEST_F(Hostile, AManagerThatAnswersBadlyIsNotPaired) {
    Node carol(Cramped(300ms), "carol");
    Server server;
    for (const QByteArray& reply :
         {QByteArray(), noise, line("ready"), line("profiles", R"("profiles":7)"),
          line("profiles", R"("profiles":[{"profile":"p"}])")}) {
        server.pair_reply = reply;
        carol.Pair(server.Info());
        EXPECT_THAT(carol.manager.PairedManagers(), IsEmpty()) << reply.left(60).toStdString();
    }
    EXPECT_THAT(carol.shutdowns, IsEmpty());
}

TEST_F(Hostile, ASendSucceedsOnlyOnTakenAfterTheLastByte) {
    Node carol(Cramped(3s), "carol");
    Server server;
    carol.Pair(server.Info());
    carol.target = {"m", "p", "mallory"};
    ASSERT_TRUE(carol.profile.Connect(carol.target));

    const struct {
        const char* name;
        QByteArray offer_reply;
        QByteArray bytes_reply;
        bool sent = false;
    } cases[] = {
        {"noise", noise, ""},
        {"taken in place of ready", line("taken"), ""},
        {"taken before the bytes", line("ready") + line("taken"), ""},
        {"ready twice", line("ready"), line("ready")},
        {"no word after the bytes", line("ready"), ""},
        {"as it should be", line("ready"), line("taken"), true},
    };
    for (const auto& each : cases) {
        server.offer_reply = each.offer_reply;
        server.bytes_reply = each.bytes_reply;
        EXPECT_EQ(carol.Send("", "bytes"), each.sent) << each.name;
    }
}

TEST_F(Hostile, BadDatagramsAreNeitherAnsweredNorListed) {
    const QByteArray bad[] = {"",
                              noise.left(500),
                              QByteArray(1100, '['),
                              "[]",
                              line("search"),
                              line("search", R"("nonce":"n")").replace(":1,", ":2,"),
                              line("search", R"("nonce":"n")") + QByteArray(2000, ' '),
                              line("taken"),
                              line("here"),
                              here("port 0", "0"),
                              here("port 65536", "65536"),
                              here("port as text", "\"9\""),
                              here(QByteArray(2000, 'm'))};
    const quint16 port = network.Settings().discovery_ports[0];
    const QHostAddress everyone("127.255.255.255");

    QUdpSocket asker;
    ASSERT_TRUE(asker.bind(QHostAddress::LocalHost));
    for (const QByteArray& datagram : bad) asker.writeDatagram(datagram, everyone, port);
    asker.writeDatagram(here("nobody asked"), everyone, port);
    asker.writeDatagram(line("search", R"("nonce":"n")"), everyone, port);

    QUdpSocket answerer;
    ASSERT_TRUE(answerer.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress));
    QObject::connect(&answerer, &QUdpSocket::readyRead, [&] {
        const QNetworkDatagram search = answerer.receiveDatagram();
        for (const QByteArray& datagram : bad) answerer.writeDatagram(search.makeReply(datagram));
        answerer.writeDatagram(search.makeReply(here("sound", "9", nonce_of(search))));
    });

    QStringList listed;
    for (const auto& manager : alice.Discover()) listed += manager.ManagerIdentifier;
    EXPECT_THAT(listed, testing::UnorderedElementsAre("sound", bob.manager.Identifier()));

    QStringList answered;
    while (asker.hasPendingDatagrams()) {
        answered += QJsonDocument::fromJson(asker.receiveDatagram().data())["text"].toString();
    }
    EXPECT_THAT(answered, testing::UnorderedElementsAre("alice", "bob"));
}

TEST_F(Hostile, OnlyAnAnswerToTheRunningSearchCounts) {
    const quint16 port = network.Settings().discovery_ports[0];
    QUdpSocket spy;
    ASSERT_TRUE(spy.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress));
    QList<QNetworkDatagram> searches;
    QObject::connect(&spy, &QUdpSocket::readyRead, [&] {
        while (spy.hasPendingDatagrams()) searches += spy.receiveDatagram();
    });
    alice.Discover();
    ASSERT_FALSE(searches.isEmpty());
    const QNetworkDatagram earlier = searches.constLast();

    // Unasked, with an earlier search's value, or with none: bob's identity at mallory's port.
    const QByteArray bob_at_mallory = bob.manager.Identifier().toUtf8();
    const auto flood = [&](const QNetworkDatagram& search) {
        for (const QByteArray& nonce : {QByteArray(), nonce_of(earlier), QByteArray("n")}) {
            for (int count = 0; count < 20; ++count) {
                spy.writeDatagram(search.makeReply(here(bob_at_mallory, "9", nonce)));
                spy.writeDatagram(search.makeReply(here("planted", "9", nonce)));
            }
        }
    };
    flood(earlier);
    QObject::disconnect(&spy, nullptr, nullptr, nullptr);
    QObject::connect(&spy, &QUdpSocket::readyRead, [&] {
        while (spy.hasPendingDatagrams()) flood(searches.emplace_back(spy.receiveDatagram()));
    });

    const QList<TTetheringManagerInfo> found = alice.Discover();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].ManagerIdentifier, bob.manager.Identifier());
    EXPECT_NE(found[0].Port, 9);
    EXPECT_NE(nonce_of(earlier), nonce_of(searches.constLast()));
}

TEST_F(Hostile, ItTakesManyAddressesToKeepANewcomerOut) {
    const TetheringSettings settings = network.Settings();
    Node carol(settings, "carol");
    const quint16 port = PortOf(carol);
    carol.profile.HoldDeliveries();  // A question is open, and everything that comes waits.

    // Tiny messages from one address after another, each until it gets no more in.
    QElapsedTimer clock;
    clock.start();
    int addresses = 0, taken = 0;
    for (quint32 host = 2; host < 250; ++host, ++addresses) {
        const Origin origin{QHostAddress(0x7F000000u + host)};
        int from_here = 0;
        while (Client(port, Offer(carol, "0", "4") + "page", tls(), origin).IsTaken()) ++from_here;
        if (from_here == 0) break;
        taken += from_here;
    }
    std::cout << "It took " << addresses << " addresses, and " << taken
              << " tiny messages, to keep a newcomer out; they were sent in " << clock.elapsed()
              << " ms.\n";
    // A few addresses fill the places that are not kept for newcomers, and then three from each.
    const int open_places = settings.max_waiting_messages - settings.places_for_newcomers;
    EXPECT_EQ(addresses, open_places / settings.max_waiting_per_address +
                             (settings.places_for_newcomers + 2) / 3);
    EXPECT_EQ(taken, settings.max_waiting_messages);
    EXPECT_FALSE(alice.Send("honest"));

    // Every message that was taken arrives.
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return carol.received.size() == taken; }));
}

TEST_F(Hostile, AMessageThatArrivesGivesWayToANewSendersAsWell) {
    TetheringSettings settings = network.Settings();
    settings.max_waiting_messages = 4;
    Node carol(settings, "carol");
    const quint16 port = PortOf(carol);
    const Origin first{QHostAddress("127.0.0.2")}, second{QHostAddress("127.0.0.3")};
    Client held[] = {{port, Offer(carol, "0", "1000"), tls(), first},
                     {port, Offer(carol, "0", "1000"), tls(), first},
                     {port, Offer(carol, "0", "1000"), tls(), first},
                     {port, Offer(carol, "0", "1000"), tls(), second}};
    for (Client& client : held) ASSERT_TRUE(client.Hears(line("ready")));

    // Only to an offer that is taken up.
    Client greedy(port, Offer(carol, "0", "9007199254740991"), tls(), {QHostAddress("127.0.0.4")});
    EXPECT_TRUE(greedy.IsDropped());
    for (Client& client : held) EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);

    // The newest of the address that holds the most gives way.
    ExpectUnharmed(carol);
    EXPECT_TRUE(held[2].IsDropped());
    for (const int kept : {0, 1, 3}) EXPECT_EQ(held[kept].state(), QAbstractSocket::ConnectedState);
}

TEST_F(Hostile, NoMessageThatWasTakenGivesWay) {
    TetheringSettings settings = network.Settings();
    settings.max_waiting_messages = 8;
    settings.max_waiting_per_address = 6;
    settings.places_for_newcomers = 2;
    Node carol(settings, "carol");
    const quint16 port = PortOf(carol);
    carol.profile.HoldDeliveries();
    // A phone's photos, and then a stranger's messages from more addresses than there are places.
    std::vector<std::unique_ptr<Client>> clients;
    QStringList taken;
    for (const auto& [address, count] : {std::pair{2, 6}, {3, 3}, {4, 3}, {5, 1}}) {
        for (int index = 0; index < count; ++index) {
            const QString hint = QString::number(address) + QChar(u'a' + index);
            clients.push_back(std::make_unique<Client>(
                port, Offer(carol, "2", "0") + hint.toLatin1(), tls(),
                Origin{QHostAddress("127.0.0." + QString::number(address))}));
            if (clients.back()->IsTaken()) taken << hint;
        }
    }
    EXPECT_THAT(taken, ElementsAre("2a", "2b", "2c", "2d", "2e", "2f", "3a", "3b"));
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return carol.received.size() == 8; }));
    EXPECT_EQ(carol.Hints(), taken);
}

TEST_F(Hostile, MessagesAreDeliveredInTheOrderTaken) {
    Node carol(network.Settings(), "carol");
    const quint16 port = PortOf(carol);
    carol.profile.HoldDeliveries();
    Client first(port, Offer(carol, "5", "0") + "fir", tls(), {QHostAddress("127.0.0.2")});
    ASSERT_TRUE(first.Hears(line("ready")));
    Client second(port, Offer(carol, "6", "0") + "second", tls(), {QHostAddress("127.0.0.3")});
    ASSERT_TRUE(second.IsTaken());
    first.write("st");
    ASSERT_TRUE(first.IsTaken());
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return carol.received.size() == 2; }));
    EXPECT_THAT(carol.Hints(), ElementsAre("second", "first"));
}

/// A folder on a file system of `size` bytes of its own, mounted for this process alone.
class SmallDisk {
public:
    explicit SmallDisk(qint64 size) {
        const std::string path = folder_.path().string();
        const std::string options = "size=" + std::to_string(size) + ",mode=0700";
        mounted_ =
            !why_no_mounts() && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }

    [[nodiscard]] bool Mounted() const { return mounted_; }
    [[nodiscard]] std::string WhyNotMounted() const {
        return "No small file system: " + why_no_mounts().value_or("it did not mount");
    }
    /// `settings`, with the spool on this disk.
    [[nodiscard]] TetheringSettings Spooling(TetheringSettings settings) const {
        settings.spool_folder = Path();
        return settings;
    }
    [[nodiscard]] QString Path() const { return from_path(folder_.path()); }
    [[nodiscard]] qint64 Available() const {
        return qint64(std::filesystem::space(folder_.path()).available);
    }

private:
    TemporaryFolder folder_;
    bool mounted_ = false;
};

TEST_F(Hostile, OneAddressHoldsNoMoreThanHalfTheSpoolHoweverItSplitsItsMessages) {
    // At the program's scale: a 2 GB spool and an honest 200 MB. Smaller here, for a busy machine.
    constexpr qint64 spool_size = qint64{256} << 20, honest_size = qint64{80} << 20;
    const SmallDisk disk(spool_size);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNotMounted();
    Node carol(disk.Spooling(network.Settings()), "carol");
    const quint16 port = PortOf(carol);
    carol.profile.HoldDeliveries();  // Whatever is taken waits for the user.
    Client other(port, Offer(carol, "0", "4") + "page", tls(), {QHostAddress("127.0.0.3")});
    ASSERT_TRUE(other.IsTaken());

    // Half of what is left, halved after each refusal, each one sent whole and left waiting.
    const Origin stranger{QHostAddress("127.0.0.2")};
    QElapsedTimer clock;
    clock.start();
    int messages = 0;
    for (qint64 size = (disk.Available() - (64 << 20)) / 2; size > (1 << 20) && messages < 17;) {
        Client client(port, Offer(carol, "0", QByteArray::number(size)), tls(), stranger);
        if (client.Hears(line("ready")) && client.SendsAndIsTaken(size)) {
            ++messages;
            size = (disk.Available() - (64 << 20)) / 2;
        } else {
            size /= 2;
        }
    }
    std::cout << "One address had " << messages << " messages taken in " << clock.elapsed()
              << " ms; " << ((spool_size - disk.Available()) >> 20) << " of the spool's "
              << (spool_size >> 20) << " MiB are held, " << (disk.Available() >> 20)
              << " MiB are free.\n";
    EXPECT_LE(spool_size - disk.Available(), (spool_size - (64 << 20)) / 2);

    const QByteArray honest = to_byte_array(seeded_bytes(honest_size));
    EXPECT_TRUE(alice.Send("honest", honest));
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return carol.Hints().contains("honest"); }));
    EXPECT_EQ(carol.received.constLast().Value->size(), honest_size);
}

TEST_F(Hostile, AFileThatFitsTheSpoolIsTakenWhileNobodyElseWaits) {
    constexpr qint64 spool_size = qint64{350} << 20, file_size = 200'000'000;
    const SmallDisk disk(spool_size);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNotMounted();
    Node carol(disk.Spooling(network.Settings()), "carol");
    alice.Join(carol);
    const QByteArray file = to_byte_array(seeded_bytes(file_size));
    ASSERT_TRUE(alice.Send("alone", file));
    ASSERT_TRUE(eventually([&] { return carol.received.size() == 1; }));
    EXPECT_EQ(carol.received[0].Value->size(), file_size);
    carol.received.clear();

    // While another's message waits, it may hold only half of the room, and the receiver hears.
    carol.profile.HoldDeliveries();
    Client waiting(PortOf(carol), Offer(carol, "0", "4") + "page", tls(),
                   {QHostAddress("127.0.0.2")});
    ASSERT_TRUE(waiting.IsTaken());
    EXPECT_FALSE(alice.Send("not alone", file));
    carol.profile.ReleaseDeliveries();
    ASSERT_TRUE(eventually([&] { return !carol.refused.isEmpty(); }));
    // Its size with the description.
    EXPECT_THAT(carol.refused,
                ElementsAre(std::pair{QHostAddress(QHostAddress::LocalHost), file_size + 9}));
}

TEST_F(Hostile, ASearchListsSoManyManagersAndEveryHostThatAnsweredForOne) {
    const quint16 port = network.Settings().discovery_ports[0];
    QUdpSocket ear;
    ASSERT_TRUE(ear.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.3")));
    std::function<void(const QNetworkDatagram&)> answer;
    QObject::connect(&ear, &QUdpSocket::readyRead, [&] {
        while (ear.hasPendingDatagrams()) answer(ear.receiveDatagram());
    });
    const auto reply = [&](const QNetworkDatagram& search, const QByteArray& manager) {
        stranger.writeDatagram(here(manager, "9", nonce_of(search)), search.senderAddress(),
                               search.senderPort());
    };

    answer = [&](const QNetworkDatagram& search) {
        for (int count = 0; count < 100; ++count) reply(search, "many" + QByteArray::number(count));
    };
    // Sixteen from that host, and bob, whom it cannot crowd out.
    const auto crowded = alice.Discover();
    EXPECT_EQ(
        std::ranges::count(crowded, QHostAddress("127.0.0.3"), &TTetheringManagerInfo::Address),
        16);
    EXPECT_EQ(std::ranges::count(crowded, bob.manager.Identifier(),
                                 &TTetheringManagerInfo::ManagerIdentifier),
              1);

    // Bob is listed from one host, with the other that answered for him.
    answer = [&](const QNetworkDatagram& search) {
        reply(search, bob.manager.Identifier().toUtf8());
    };
    const auto found = alice.Discover();
    ASSERT_EQ(found.size(), 1);
    EXPECT_THAT(
        found[0].OtherAddresses + QList{found[0].Address},
        testing::UnorderedElementsAre(QHostAddress("127.0.0.1"), QHostAddress("127.0.0.3")));
}

}  // namespace
}  // namespace vexlo::test
