#include "platform/secrets/Keychain.h"

#include <QEventLoop>
#include <QTimer>
#include <type_traits>

#include <qt6keychain/keychain.h>

namespace vexlo {
namespace {

using Outcome = Keychain::Outcome;

constexpr auto service = "Vexlo";

/// Takes over `job`, which deletes itself when it ends, even long after we have stopped waiting.
template <class Job>
Keychain::Answer await(Job* job, const QString& name, std::chrono::milliseconds patience) {
    Keychain::Answer answer{Outcome::failed, {}};
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        if (job->error() == QKeychain::EntryNotFound) answer.outcome = Outcome::not_found;
        if (job->error() == QKeychain::NoError) answer.outcome = Outcome::done;
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            answer.text = job->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    job->setKey(name);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

}  // namespace

Keychain::Answer Keychain::Read(const QString& name) const {
    return await(new QKeychain::ReadPasswordJob(service), name, patience_);
}

bool Keychain::Write(const QString& name, const QString& text) const {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setTextData(text);
    return await(job, name, patience_).outcome == Outcome::done && Read(name).text == text;
}

}  // namespace vexlo
