#include "platform/secrets/Keychain.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <type_traits>

#include <qt6keychain/keychain.h>

namespace vexlo {
namespace {

using Outcome = Keychain::Outcome;

constexpr auto service = "Vexlo";

/// An answer within this time is not worth a word.
constexpr std::chrono::milliseconds moment(300);

constexpr auto waiting_status =
    "Waiting for the system keychain, which may be asking for its password in a window of its "
    "own.";

/// Takes the entry out of the keychain, then runs `gone` if the keychain no longer holds it. Nobody
/// waits for it: should it fail, the entry is one that no sealed data names.
void remove(const QString& name, std::function<void()> gone = {}) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    if (gone) {
        QObject::connect(job, &QKeychain::Job::finished, job, [job, gone = std::move(gone)] {
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
                gone();
            }
        });
    }
    job->setKey(name);
    job->start();
}

/// Takes over `job`, which deletes itself when it ends, even long after we have stopped waiting.
/// Then `too_late` runs if the job did its work after all.
template <class Job>
Keychain::Answer await(Job* job, const QString& name, std::chrono::milliseconds patience,
                       const Keychain::WaitNotice& waiting, std::function<void()> too_late = {}) {
    Keychain::Answer answer{Outcome::unanswered, {}};
    const auto given_up = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, given_up, too_late] {
        if (*given_up && job->error() == QKeychain::NoError && too_late) too_late();
    });

    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        answer.outcome = job->error() == QKeychain::NoError         ? Outcome::done
                         : job->error() == QKeychain::EntryNotFound ? Outcome::not_found
                                                                    : Outcome::failed;
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
            answer.text = job->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(patience, &loop, &QEventLoop::quit);
    bool told = false;
    if (waiting) {
        QTimer::singleShot(moment, &loop, [&] {
            told = true;
            waiting(waiting_status);
        });
    }
    job->setKey(name);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    *given_up = answer.outcome == Outcome::unanswered;
    if (told) {
        waiting({});
        // Kept waiting and then failed, as the session bus does after 25 s, it did not answer
        // either.
        if (answer.outcome == Outcome::failed) answer.outcome = Outcome::unanswered;
    }
    return answer;
}

}  // namespace

Keychain::Answer Keychain::Read(const QString& name) const {
    return await(new QKeychain::ReadPasswordJob(service), name, patience_, waiting_);
}

Outcome Keychain::Write(const QString& name, const QString& text) const {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setTextData(text);
    Outcome outcome = await(job, name, patience_, waiting_, [name] { remove(name); }).outcome;
    if (outcome == Outcome::done) {
        const Answer back = Read(name);
        if (back.outcome != Outcome::done || back.text != text) {
            outcome = back.outcome == Outcome::unanswered ? back.outcome : Outcome::failed;
        }
    }
    // A keychain that failed may still carry out the write later.
    if (outcome != Outcome::done) remove(name);
    return outcome;
}

void Keychain::Forget(const QString& name, std::function<void()> gone) const {
    remove(name, std::move(gone));
}

}  // namespace vexlo
