// Each client's upload against curl, sending the same requests to the same kind of stand-in, over
// TLS with a certificate that is made for the run.

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>
#include <chrono>

#include "bench/race.h"
#include "platform/cloud/CloudBoxNetDrive.h"
#include "platform/cloud/CloudDropBox.h"
#include "platform/cloud/CloudGDrive.h"
#include "platform/cloud/CloudOneDrive.h"
#include "platform/conversions.h"
#include "platform/secrets/Vault.h"
#include "tests/platform/cloud/StandIn.h"
#include "tests/support/PrivateSession.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::bench {
namespace {

using test::Request;
using test::StandIn;

constexpr qint64 file_size = 256 << 20;

using StandInMaker = std::unique_ptr<StandIn> (*)();
using ClientMaker = std::unique_ptr<TCloudStorage> (*)(CloudEndpoint, TokenFile);

template <class Client>
std::unique_ptr<TCloudStorage> make_client(CloudEndpoint endpoint, TokenFile token_file) {
    return std::make_unique<Client>(std::move(endpoint), std::move(token_file));
}

/// The event loop that the clients and the stand-ins need, in a session of their own.
void start_qt() {
    static const test::PrivateSession session;
    static int argc = 1;
    static char name[] = "vexlo_bench";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules("vexlo.cloud.info=false");
}

/// The stand-ins speak https under this name, which the system is told to vouch for.
constexpr auto host = "127.0.0.1";

const QString& source_file() {
    static const QString path = from_path(large_file());
    return path;
}

/// A stand-in in a thread of its own, as a server is in a process of its own: otherwise it would
/// take turns with the client that it serves, and not with curl. It is only touched while it waits.
class ServerThread {
public:
    explicit ServerThread(StandInMaker make) {
        thread_.start();
        Run([&] {
            stand_in_ = make();
            stand_in_->ServeOverTls(host);
        });
    }
    ~ServerThread() {
        Run([&] { stand_in_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    StandIn* operator->() const { return stand_in_.get(); }
    StandIn& operator*() const { return *stand_in_; }

    void Run(const std::function<void()>& work) {
        QObject context;
        context.moveToThread(&thread_);
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    std::unique_ptr<StandIn> stand_in_;
};

/// A value in curl's configuration, between quotes.
QByteArray quoted(const QByteArray& value) {
    QByteArray escaped = value;
    return '"' + escaped.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

/// One upload by a client to a fresh stand-in, and then the same requests, byte for byte, sent by
/// curl over one connection to another fresh stand-in. Both stand-ins hold the same tokens and
/// number their sessions alike, so only their addresses differ.
class Round {
public:
    Round(StandInMaker make_stand_in, ClientMaker make_client)
        : ours_(make_stand_in), theirs_(make_stand_in) {
        TokenFile tokens(from_path(data_ / "tokens.ini"), vault_);
        tokens.Save(ours_->IssueTokens());
        (void)theirs_->IssueTokens();
        client_ = make_client(ours_->Endpoint(), tokens);
        client_->SetApp({StandIn::app_key, StandIn::app_secret});
        client_->LoadTokens();
    }

    void Ours() { client_->Upload(nullptr, source_file()); }

    /// Writes curl's configuration and the bodies that it sends, which is not timed.
    void PrepareCurl() {
        // The same certificate for every stand-in, which the system vouches for.
        test::write_file(certificate_, view_of(test::identity_for(host).certificate.toPem()));
        const auto [api_from, signed_from] = ours_->Origins();
        const auto [api_to, signed_to] = theirs_->Origins();
        const QList<std::pair<QString, QString>> origins = {{api_from, api_to},
                                                            {signed_from, signed_to}};

        QByteArray config;
        for (qsizetype index = 0; index < ours_->requests.size(); ++index) {
            const Request& request = ours_->requests[index];
            QString url = request.url;
            for (const auto& [old_origin, new_origin] : origins) {
                if (url.startsWith(old_origin)) url = new_origin + url.mid(old_origin.size());
            }
            if (index > 0) config += "next\n";
            config += "url = " + quoted(url.toUtf8()) + "\nrequest = " + quoted(request.method) +
                      "\ncacert = " + quoted(certificate_.c_str()) +
                      "\noutput = \"/dev/null\"\nheader = \"Expect:\"\n";
            for (const auto& [name, value] : request.headers.asKeyValueRange()) {
                if (!hop_headers.contains(name))
                    config += "header = " + quoted(name + ": " + value) + '\n';
            }
            if (request.method != "GET") {
                const std::filesystem::path body = pieces_ / std::to_string(index);
                test::write_file(body, view_of(request.body));
                config += "upload-file = " + quoted(body.c_str()) + '\n';
            }
        }
        config_ = pieces_ / "curl.conf";
        test::write_file(config_, view_of(config));
        replayed_ = ours_->requests.size();
        ours_->requests.clear();  // No longer needed, and as large as the file.
    }

    /// Raises unless the stand-in that curl spoke to took every request, and holds the file.
    void RequireCurlServed() {
        theirs_.Run([&] {
            const auto* file = theirs_->drive.ByPath(QFileInfo(source_file()).fileName());
            if (!theirs_->violations.isEmpty() || theirs_->requests.size() != replayed_ || !file ||
                file->content.size() != file_size) {
                throw std::runtime_error("The stand-in refused what curl sent: " +
                                         theirs_->violations.join("; ").toStdString());
            }
        });
    }

    void Curl() {
        QProcess curl;
        curl.start("curl", {"--silent", "--show-error", "--fail", "--config",
                            QString::fromStdString(config_.string())});
        curl.waitForFinished(-1);
        if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
            throw std::runtime_error("curl failed: " + curl.readAllStandardError().toStdString());
        }
    }

private:
    static inline const QSet<QByteArray> hop_headers = {
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};

    test::TemporaryFolder data_;
    test::TemporaryFolder pieces_{std::filesystem::is_directory("/dev/shm")
                                      ? "/dev/shm"
                                      : std::filesystem::temp_directory_path()};
    Vault vault_{from_path(data_.path())};
    ServerThread ours_;
    ServerThread theirs_;
    std::unique_ptr<TCloudStorage> client_;
    std::filesystem::path config_;
    std::filesystem::path certificate_ = pieces_ / "certificate.pem";
    qsizetype replayed_ = 0;
};

void upload(benchmark::State& state, StandInMaker make_stand_in, ClientMaker make_client) {
    start_qt();
    static const test::Vouching vouching(test::identity_for(host));
    (void)source_file();  // Made now, or the first round would count its making.
    double our_time = 0;
    double curl_time = 0;
    const auto milliseconds_for = [](const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (auto _ : state) {
        Round round(make_stand_in, make_client);
        our_time += milliseconds_for([&] { round.Ours(); });
        state.PauseTiming();
        round.PrepareCurl();
        state.ResumeTiming();
        curl_time += milliseconds_for([&] { round.Curl(); });
        state.PauseTiming();
        round.RequireCurlServed();
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = {our_time, benchmark::Counter::kAvgIterations};
    state.counters["curl_ms"] = {curl_time, benchmark::Counter::kAvgIterations};
    state.counters["ratio"] = our_time / curl_time;
    state.SetBytesProcessed(state.iterations() * file_size);
}

}  // namespace

// 256 MB each way, several times over: a few rounds are enough.
BENCHMARK_CAPTURE(upload, Box, test::box_stand_in, make_client<TCloudBoxNetDrive>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(upload, Dropbox, test::dropbox_stand_in, make_client<TCloudDropBox>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(upload, Google, test::google_stand_in, make_client<TCloudGDrive>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(upload, OneDrive, test::onedrive_stand_in, make_client<TCloudOneDrive>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace vexlo::bench
