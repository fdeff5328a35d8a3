#pragma once

#include <gmock/gmock.h>

#include "platform/cloud/CloudBoxNetDrive.h"
#include "platform/cloud/CloudDropBox.h"
#include "platform/cloud/CloudGDrive.h"
#include "platform/cloud/CloudOneDrive.h"
#include "platform/conversions.h"
#include "platform/secrets/Vault.h"
#include "tests/platform/cloud/StandIn.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {

struct Service {
    const char* name;
    std::unique_ptr<StandIn> (*make_stand_in)();
    std::unique_ptr<TCloudStorage> (*make_client)(CloudEndpoint, TokenFile);
    // Part of the reason that the user is given for each refusal.
    const char* not_found;
    const char* name_in_use;
    const char* full;
};

inline void PrintTo(const Service& service, std::ostream* out) {
    *out << service.name;
}

template <class Client>
std::unique_ptr<TCloudStorage> make_client(CloudEndpoint endpoint, TokenFile token_file) {
    return std::make_unique<Client>(std::move(endpoint), std::move(token_file));
}

inline constexpr Service box = {"Box",       box_stand_in,     make_client<TCloudBoxNetDrive>,
                                "Not Found", "already exists", "storage limit"};
inline constexpr Service dropbox = {"Dropbox",        dropbox_stand_in, make_client<TCloudDropBox>,
                                    "path/not_found", "path/conflict",  "insufficient_space"};
inline constexpr Service google = {"Google",         google_stand_in,  make_client<TCloudGDrive>,
                                   "File not found", "already exists", "quota exceeded"};
inline constexpr Service onedrive = {
    "OneDrive",       onedrive_stand_in, make_client<TCloudOneDrive>,
    "Item not found", "already exists",  "Insufficient space"};

/// A client that is signed in to its stand-in. Whatever a test does, no rule of the service may be
/// broken, and no secret may reach the log.
class CloudTest : public testing::Test {
protected:
    using Trouble = StandIn::Trouble;

    explicit CloudTest(const Service& service) : service_(service) {
        log_.clear();
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { log_ += line + '\n'; });
        token_file_.Save(server_->IssueTokens());
        Restart(server_->Endpoint());
    }

    void TearDown() override {
        qInstallMessageHandler(nullptr);
        EXPECT_THAT(server_->violations, testing::IsEmpty());
        EXPECT_FALSE(log_.contains(StandIn::secret_mark)) << log_.toStdString();
    }

    /// A new client, as in the next run of the program.
    void Restart(const CloudEndpoint& endpoint) {
        client_ = service_.make_client(endpoint, token_file_);
        client_->SetApp({StandIn::app_key, StandIn::app_secret});
        client_->LoadTokens();
    }

    /// The item at `path` in the client's hierarchy.
    TCloudItem Item(const QString& path) const {
        TCloudItem item = {.Id = {}, .ParentId = {}, .FileName = {}, .Folder = client_->Drive()};
        for (const QString& name : path.split('/')) {
            const auto found = std::ranges::find(item.Folder, name, &TCloudItem::FileName);
            if (found == item.Folder.end()) throw std::out_of_range(path.toStdString());
            item = TCloudItem(*found);
        }
        return item;
    }

    /// Puts a file on the server, and gives the client's item for it.
    TCloudItem RemoteFile(const QString& path, const QByteArray& content = "remote") {
        server_->drive.Put(path, content);
        client_->GetDriveInfo();
        return Item(path);
    }

    QString LocalFile(const QString& name, const QByteArray& content = "local") const {
        write_file(local_ / to_path(name), view_of(content));
        return from_path(local_ / to_path(name));
    }

    static QByteArray ContentOf(const QString& path) {
        return to_byte_array(read_file(to_path(path)));
    }

    static inline QString log_;
    Service service_;
    TemporaryFolder local_;
    TemporaryFolder data_;
    Vault vault_{from_path(data_.path())};
    QString token_path_ = from_path(data_ / "tokens.ini");
    TokenFile token_file_{token_path_, vault_};
    std::unique_ptr<StandIn> server_ = service_.make_stand_in();
    std::unique_ptr<TCloudStorage> client_;
};

/// The same for each of the four services.
class EachService : public CloudTest, public testing::WithParamInterface<Service> {
public:
    static auto All() { return testing::Values(box, dropbox, google, onedrive); }

protected:
    EachService() : CloudTest(GetParam()) {}
};

/// The same for one service.
template <const Service& service>
class OneService : public CloudTest {
protected:
    OneService() : CloudTest(service) {}
};
using Box = OneService<box>;
using Dropbox = OneService<dropbox>;
using Google = OneService<google>;
using OneDrive = OneService<onedrive>;

}  // namespace vexlo::test
