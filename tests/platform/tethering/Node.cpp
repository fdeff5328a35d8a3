/*
 * Lets several managers talk to each other in one process and turns their callbacks into lists
 * that a test can wait on. The calls that start a search or a pairing return before the answer is
 * in, so the methods here empty the matching list, make the call and run the event loop until the
 * list fills.
 */
#include "tests/platform/tethering/Node.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace vexlo::test {

bool eventually(const std::function<bool()>& condition) {
    // Unlike QTest::qWaitFor, sleeps only while nothing happens: a handshake takes many turns.
    QTimer tick;
    // Without the tick, a wait with no events would sleep past the deadline and miss conditions
    // that change silently.
    tick.start(10);
    // As long as a loaded machine may take: it ends as soon as the condition holds.
    for (const QDeadlineTimer deadline(60'000); !deadline.hasExpired();) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return false;
}

// The callbacks are set before anything is enabled, so no early event is lost. They hold `this`,
// so a Node must stay where it was built.
Node::Node(const TetheringSettings& settings, const QString& name) : manager(settings) {
    manager.OnEndManagersDiscovery = [this](const auto& found) { searches.append(found); };
    manager.OnEndProfilesDiscovery = [this](const auto& found) { profile_lists.append(found); };
    manager.OnRemoteManagerShutdown = [this](const QString& gone) { shutdowns.append(gone); };
    profile.OnResourceReceived = [this](auto&, const auto& resource) { received.append(resource); };
    profile.OnResourceRefused = [this](auto&, const QHostAddress& sender, qint64 size) {
        refused.append({sender, size});
    };
    manager.SetText(name);
    profile.SetText(name);
    manager.SetEnabled(true);
    profile.SetEnabled(true);
}

QList<TTetheringManagerInfo> Node::Discover() {
    searches.clear();
    manager.DiscoverManagers();
    EXPECT_TRUE(eventually([&] { return !searches.isEmpty(); }));
    // An empty list if the search never ended; the expectation above has then already failed.
    return searches.value(0);
}

void Node::Pair(const TTetheringManagerInfo& remote) {
    profile_lists.clear();
    manager.PairManager(remote);
    EXPECT_TRUE(eventually([&] { return !profile_lists.isEmpty(); }));
}

void Node::Join(const Node& other) {
    // Picks the peer by identifier, since names need not be unique. If it is not found, nothing is
    // paired and the expectation on Connect reports it.
    for (const TTetheringManagerInfo& remote : Discover()) {
        if (remote.ManagerIdentifier == other.manager.Identifier()) Pair(remote);
    }
    target = {other.manager.Identifier(), other.profile.Identifier(), other.profile.Text()};
    EXPECT_TRUE(profile.Connect(target));
}

bool Node::Send(const QString& description, QByteArray bytes) {
    QBuffer stream(&bytes);
    stream.open(QBuffer::ReadOnly);
    return profile.SendStream(target, description, stream);
}

QStringList Node::Hints() const {
    QStringList hints;
    for (const TRemoteResource& resource : received) hints += resource.Hint;
    return hints;
}

}  // namespace vexlo::test
