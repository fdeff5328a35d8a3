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
    }

    void Serve(const wire::Offer& offer) {
        for (const Host::Profile& profile : listener_.host_().profiles) {
            if (profile.name.identifier == offer.profile) inbox_ = profile.inbox;
        }
        if (inbox_) parcel_ = inbox_->Admit(offer.description_size, offer.stream_size);
        if (!parcel_) return Close();
        ExpectBytes(parcel_->Missing());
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
    }

    void OnClosed() override {
        parcel_.reset();
        listener_.callers_.removeOne(this);
        deleteLater();
    }

    Listener& listener_;
    bool asked_ = false;
    QPointer<Inbox> inbox_;
    std::shared_ptr<Parcel> parcel_;
};

Listener::Listener(const TetheringSettings& settings, std::function<Host()> host)
    : timeout_(settings.timeout), host_(std::move(host)) {
    setProxy(QNetworkProxy::NoProxy);
    if (!listen(settings.LocalAddress())) fail("Cannot listen for peers. " + errorString());
    // Qt stops accepting after an error, such as a passing lack of descriptors.
    connect(this, &QTcpServer::acceptError, this,
            [this] { QTimer::singleShot(1000, this, &QTcpServer::resumeAccepting); });
}

void Listener::incomingConnection(qintptr descriptor) {
    auto* caller = new Caller(*this, descriptor);
    callers_.append(caller);
    const auto from_same_host = std::count_if(
        callers_.cbegin(), callers_.cend(),
        [&](const Caller* other) { return other->PeerAddress() == caller->PeerAddress(); });
    if (callers_.size() > max_callers || from_same_host > max_callers_per_host) caller->Close();
}

}  // namespace vexlo::tethering
