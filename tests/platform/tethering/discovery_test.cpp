/*
 * Tests of how managers on the loopback network find each other, pair, ask for a password and
 * notice that a peer has left. Nodes built from the same network's settings share its ports and
 * can meet; a second network keeps its nodes out of sight. Pairing works in one direction and
 * stays with the side that asked, so many checks look at both ends.
 */
#include <QTest>

#include "tests/platform/tethering/Node.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

QStringList texts(const QList<TTetheringManagerInfo>& managers) {
    QStringList result;
    for (const auto& manager : managers) result += manager.ManagerText;
    return result;
}

QStringList texts(const QList<TTetheringProfileInfo>& profiles) {
    QStringList result;
    for (const auto& profile : profiles) result += profile.ProfileText;
    return result;
}

class Peers : public testing::Test {
protected:
    LoopbackNetwork network;
    Node alice{network.Settings(), "alice"};
    Node bob{network.Settings(), "bob"};
};

TEST_F(Peers, EachOtherEnabledManagerOnThePortIsFoundOnce) {
    // Letters beyond ASCII, quotes and a line break in the name must survive the way through the
    // messages.
    Node zoe(network.Settings(), "Zoë \"Z\"\n");
    const LoopbackNetwork elsewhere;
    const Node stranger(elsewhere.Settings(), "stranger");

    EXPECT_THAT(texts(alice.Discover()), UnorderedElementsAre("bob", zoe.manager.Text()));
    EXPECT_THAT(texts(zoe.Discover()), UnorderedElementsAre("alice", "bob"));

    zoe.manager.SetEnabled(false);
    EXPECT_THAT(texts(alice.Discover()), ElementsAre("bob"));
    // A disabled manager is not just hidden from others: it cannot search either.
    EXPECT_EQ(raised_message([&] { zoe.manager.DiscoverManagers(); }),
              "Sharing on the local network is not available.");

    zoe.manager.SetEnabled(true);
    EXPECT_EQ(alice.Discover().size(), 2);
}

TEST_F(Peers, ANewSearchReplacesTheRunningOne) {
    // Left running on purpose. If it were not cancelled, its result would arrive as a second entry
    // in `searches`.
    alice.manager.DiscoverManagers();
    EXPECT_THAT(texts(alice.Discover()), ElementsAre("bob"));
    // Past the end of the first search.
    QTest::qWait(static_cast<int>(2 * network.Settings().discovery_time.count()));
    EXPECT_EQ(alice.searches.size(), 1);
}

TEST_F(Peers, ATakenPortStopsNothing) {
    QUdpSocket squatter;
    // Port 0 lets the system choose a free one, and DontShareAddress keeps the nodes from binding
    // it too.
    ASSERT_TRUE(squatter.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    TetheringSettings settings = network.Settings();
    // The taken port comes first in the list, so carol has to go on to the next one, and the
    // others must find her there.
    settings.discovery_ports.prepend(squatter.localPort());
    Node carol(settings, "carol");

    EXPECT_THAT(texts(carol.Discover()), UnorderedElementsAre("alice", "bob"));
    EXPECT_THAT(texts(alice.Discover()), UnorderedElementsAre("bob", "carol"));

    // Now the taken port is the only one. This node cannot be searched for, yet it can still pair
    // with a manager whose details it gets from carol.
    settings.discovery_ports = {squatter.localPort()};
    Node portless(settings, "portless");
    portless.Pair(carol.Discover().value(0));
    EXPECT_EQ(portless.manager.PairedManagers().size(), 1);
}

TEST_F(Peers, PairingListsTheEnabledProfilesOnceAndOneWay) {
    TTetheringAppProfile second(bob.manager);
    second.SetText("second");
    second.SetEnabled(true);
    const TTetheringAppProfile disabled(bob.manager);

    const TTetheringManagerInfo found = alice.Discover().value(0);
    alice.Pair(found);
    // Pairing again must not double the manager or its profiles. Pair empties the list first, so
    // the single entry checked below is the answer to this second attempt.
    alice.Pair(found);
    EXPECT_THAT(alice.manager.PairedManagers(), ElementsAre(found));
    EXPECT_THAT(texts(alice.manager.RemoteProfiles()), ElementsAre("bob", "second"));
    EXPECT_THAT(alice.profile_lists, ElementsAre(alice.manager.RemoteProfiles()));
    // Bob was only asked, so he learns nothing of alice's profiles.
    EXPECT_THAT(bob.manager.RemoteProfiles(), IsEmpty());

    alice.manager.UnPairManager(found);
    // Gives a wrongly sent shutdown notice time to arrive; unpairing must not look like a peer
    // that quits.
    QTest::qWait(20);
    EXPECT_THAT(alice.manager.PairedManagers(), IsEmpty());
    EXPECT_THAT(alice.manager.RemoteProfiles(), IsEmpty());
    EXPECT_THAT(alice.shutdowns + bob.shutdowns, IsEmpty());
}

TEST_F(Peers, APeerThatQuitsLeavesTheList) {
    auto carol = std::make_unique<Node>(network.Settings(), "carol");
    alice.Join(bob);
    // Joined last, so carol is alice's target, and she stands second among the paired managers.
    alice.Join(*carol);
    const TTetheringManagerInfo gone = alice.manager.PairedManagers().value(1);
    carol.reset();

    ASSERT_TRUE(eventually([&] { return !alice.shutdowns.isEmpty(); }));
    EXPECT_THAT(alice.shutdowns, ElementsAre(gone.ManagerIdentifier));
    EXPECT_THAT(texts(alice.manager.RemoteProfiles()), ElementsAre("bob"));
    EXPECT_FALSE(alice.profile.Connect(alice.target));
    EXPECT_EQ(raised_message([&] { alice.Send("late"); }), "Cannot find \"carol\" on the network.");

    // Pairing with a manager that is gone must still come to an end, and report only the profiles
    // that remain.
    alice.Pair(gone);
    EXPECT_THAT(texts(alice.profile_lists.value(0)), ElementsAre("bob"));
}

TEST_F(Peers, APasswordIsAskedForOnlyWhenSetAndIsChecked) {
    QString answer;
    QStringList asked_by;
    alice.manager.OnRequestManagerPassword = [&](const QString& identifier, QString& password) {
        asked_by += identifier;
        password = answer;
    };
    alice.Join(bob);
    EXPECT_THAT(asked_by, IsEmpty());

    bob.manager.SetPassword("2468");
    // A new password also ends what was set up before it: alice was paired without one and can no
    // longer send.
    EXPECT_FALSE(alice.Send("without the password"));
    // Nothing at all, a wrong last digit, and the right password with one digit too many, so a
    // comparison of just the beginning would fail here.
    for (const char* wrong : {"", "2469", "24680"}) {
        answer = wrong;
        alice.Pair(alice.Discover().value(0));
        EXPECT_THAT(alice.manager.PairedManagers(), IsEmpty()) << wrong;
    }
    answer = "2468";
    alice.Join(bob);
    // Three wrong answers and the right one: a single question for each attempt to pair.
    EXPECT_EQ(asked_by, QStringList(4, bob.manager.Identifier()));
    EXPECT_TRUE(alice.Send("with it"));
    EXPECT_TRUE(eventually([&] { return bob.Hints() == QStringList{"with it"}; }));
}

}  // namespace
}  // namespace vexlo::test
