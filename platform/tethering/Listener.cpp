#include "platform/tethering/Listener.h"

#include <QNetworkProxy>
#include <QPointer>
#include <algorithm>

#include "platform/conversions.h"
#include "platform/tethering/Channel.h"
#include "platform/tethering/Parcel.h"

namespace vexlo::tethering {
namespace {

// Callers cannot use up the program's file descriptors, nor one host the callers' places.
constexpr int max_callers = 128;
constexpr int max_callers_per_host = 32;
/// A host runs an instance or two. A pairing stays for as long as its peer likes, so more from
/// one host would only hold places that a new peer needs.
constexpr int max_pairings_per_host = 4;

}  // namespace

/// One incoming connection. Whatever it refuses, it refuses by hanging up.
class Listener::Caller : public Channel {
public:
    Caller(Listener& listener, qintptr descriptor)
        : Channel(listener.host_().password, listener.timeout_), listener_(listener) {
        setParent(&listener);
        Answer(descriptor);
    }

    using Channel::Close;
    using Channel::PeerAddress;

    /// Whether it holds its place for nothing: it has asked for nothing yet, or its message has
    /// been taken and only the sender's goodbye is to come.
    [[nodiscard]] bool IsIdle() const { return !asked_ || served_; }

private:
    void OnMessage(const wire::Message& message) override {
        if (std::exchange(asked_, true)) return Close();
        if (const auto* pair = std::get_if<wire::Pair>(&message)) return Serve(*pair);
        if (const auto* offer = std::get_if<wire::Offer>(&message)) return Serve(*offer);
        Close();
    }

    void Serve(const wire::Pair& pair) {
        const Host host = listener_.host_();
        if (pair.manager != host.identifier) return Close();
        wire::Profiles profiles;
        for (const Host::Profile& profile : host.profiles) profiles += profile.name;
        Send(profiles);
        StandBy();
        listener_.Paired(this);
    }

    void Serve(const wire::Offer& offer) {
        for (const Host::Profile& profile : listener_.host_().profiles) {
            if (profile.name.identifier == offer.profile) inbox_ = profile.inbox;
        }
        if (inbox_) {
            parcel_ = inbox_->Admit(PeerAddress(), offer.description_size, offer.stream_size,
                                    [self = QPointer(this)] {
                                        if (self) self->Close();
                                    });
        }
        if (!parcel_) return Close();
        ExpectBytes(parcel_->Missing(), listener_.pace_);
        Send(wire::Ready{});
        AcceptIfWhole();
    }

    void OnBytes(const QByteArray& bytes) override {
        if (!inbox_ || !parcel_->Append(bytes)) return Close();
        AcceptIfWhole();
    }

    void AcceptIfWhole() {
        if (parcel_->Missing() > 0) return;
        inbox_->Accept(std::exchange(parcel_, nullptr));
        Send(wire::Taken{});
        served_ = true;
    }

    void OnClosed() override {
        parcel_.reset();
        listener_.callers_.removeOne(this);
        listener_.pairings_.removeOne(this);
        deleteLater();
    }

    Listener& listener_;
    bool asked_ = false;
    bool served_ = false;
    QPointer<Inbox> inbox_;
    std::shared_ptr<Parcel> parcel_;
};

Listener::Listener(const TetheringSettings& settings, std::function<Host()> host)
    : timeout_(settings.timeout),
      pace_{settings.minimum_rate, settings.rate_window},
      host_(std::move(host)) {
    setProxy(QNetworkProxy::NoProxy);
    if (!listen(settings.LocalAddress())) fail("Cannot listen for peers. " + errorString());
    // Qt stops accepting after an error, such as a passing lack of descriptors.
    connect(this, &QTcpServer::acceptError, this,
            [this] { QTimer::singleShot(1000, this, &QTcpServer::resumeAccepting); });
}

void Listener::incomingConnection(qintptr descriptor) {
    auto* caller = new Caller(*this, descriptor);
    callers_.append(caller);
    if (FromHostOf(callers_, *caller).size() > max_callers_per_host) return caller->Close();
    if (callers_.size() <= max_callers) return;
    // Someone gives way, so that a new peer is never locked out: whoever has held a place for
    // nothing longest, or else whoever has held a pairing longest. A message on its way stays.
    const auto idle = std::ranges::find_if(
        callers_, [&](const Caller* other) { return other != caller && other->IsIdle(); });
    if (idle != callers_.end()) return (*idle)->Close();
    if (pairings_.isEmpty()) return caller->Close();
    pairings_.constFirst()->Close();
}

void Listener::Paired(Caller* caller) {
    // A peer that pairs again after a restart may find its old pairings still open.
    if (const auto same_host = FromHostOf(pairings_, *caller);
        same_host.size() >= max_pairings_per_host) {
        same_host.constFirst()->Close();
    }
    pairings_.append(caller);
}

QList<Listener::Caller*> Listener::FromHostOf(const QList<Caller*>& callers, const Caller& caller) {
    QList<Caller*> same_host;
    for (Caller* other : callers) {
        if (other->PeerAddress() == caller.PeerAddress()) same_host.append(other);
    }
    return same_host;
}

}  // namespace vexlo::tethering
