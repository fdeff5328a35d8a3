// What a server that means harm can make the clients do: it can neither crash them, nor keep them
// busy for ever, nor have the token sent elsewhere.

#include <QJsonDocument>
#include <QRegularExpression>

#include "tests/platform/cloud/CloudTest.h"

namespace vexlo::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

constexpr auto folder_type = "application/vnd.google-apps.folder";

/// A folder inside the one before, `depth` times, as a flat listing.
QList<TCloudItem> nested_folders(int depth) {
    // The top folder has an empty `ParentId`, and each other one names the level before it: 2 lies
    // in 1, and 3 lies in 2.
    QList<TCloudItem> items;
    items.reserve(depth);
    for (int level = 1; level <= depth; ++level) {
        items.append({.Id = QString::number(level),
                      .ParentId = level == 1 ? QString() : QString::number(level - 1),
                      .FileName = "f",
                      .ItemType = TCloudItemType::ciFolder});
    }
    return items;
}

TEST(CloudItem, NestsAsDeepAsItCanShowAndRefusesAMillionLevels) {
    const QList<TCloudItem> tree = nest_items(nested_folders(max_folder_depth));
    int depth = 0;
    // Each level holds a single folder, so following the first item down counts the whole nesting.
    for (const QList<TCloudItem>* level = &tree; !level->isEmpty();
         level = &level->first().Folder) {
        ++depth;
    }
    EXPECT_EQ(depth, max_folder_depth);

    // The first depth is one past the limit, which pins the boundary. The second is deep enough
    // that nesting by recursion, with the check only afterwards, could exhaust the stack.
    for (const int too_deep : {max_folder_depth + 1, 1'000'000}) {
        EXPECT_EQ(raised_message([=] { (void)nest_items(nested_folders(too_deep)); }),
                  "The folders are nested more than 1000 deep.");
    }
}

TEST_F(Google, RefusesAListingNestedTooDeepAndKeepsTheLastOne) {
    RemoteFile("kept");
    // 40,000 folders, each in the one before: 4 MB of JSON.
    QJsonArray files;
    QString parent = "0AroOt";
    for (int level = 1; level <= 40'000; ++level) {
        // `std::exchange` gives the entry the previous id as its parent and leaves the new id for
        // the next round, so "f1" lies in the starting parent and "f2" in "f1".
        const QString id = "f" + QString::number(level);
        files.append(QJsonObject{{"id", id},
                                 {"name", "folder"},
                                 {"mimeType", folder_type},
                                 {"parents", QJsonArray{std::exchange(parent, id)}}});
    }
    server_->Inject("GET /drive/v3/files", json_response(200, {{"files", files}}));
    EXPECT_THAT(raised_message([&] { client_->GetDriveInfo(); }), HasSubstr("nested more"));
    // The injected folders are all called "folder", so this item cannot come from the refused
    // listing.
    EXPECT_EQ(Item("kept").Size, 6);
}

// The token

/// A server on another loopback address, which records what comes to it.
class Elsewhere {
public:
    QString Origin() const { return server_.Origin(); }

    QList<Request> requests;

private:
    LoopbackServer server_{[this](const Request& request) {
                               requests.append(request);
                               return Response{};
                           },
                           QHostAddress("127.0.0.2")};
};

class NamedAddresses : public EachService {
protected:
    /// Has the reply to requests that match `pattern` name `to` in place of the stand-in's own
    /// servers, in its body and its headers.
    void Divert(const QString& pattern, const QString& to) {
        // This takes the place of any earlier `tamper`, so each call undoes the diversion before
        // it.
        server_->tamper = [=](const Request& request, Response& response) {
            if (!request.Is(pattern)) return;
            static const QRegularExpression own("http://127\\.0\\.0\\.1:\\d+");
            response.body = QString::fromUtf8(response.body).replace(own, to).toUtf8();
            // Some addresses travel in a header and not in the body, so the header values are
            // rewritten in place as well.
            for (QByteArray& value : response.headers) {
                value = QString::fromUtf8(value).replace(own, to).toUtf8();
            }
        };
    }

    Elsewhere thief_;
};

/// Each address that a service names for a request that carries the token: Box's session, Google's
/// upload, OneDrive's next page. Dropbox names none.
class TokenAddresses : public NamedAddresses {};
INSTANTIATE_TEST_SUITE_P(, TokenAddresses, testing::Values(box, google, onedrive),
                         testing::PrintToStringParamName());

TEST_P(TokenAddresses, AreFollowedOnlyToTheServicesOwnHost) {
    // Box names an address only when it opens an upload session, so its file has to be big enough
    // for one.
    const QString big = LocalFile("big", QByteArray(20 << 20, 'b'));
    // Pairs the request whose reply is rewritten with a call that leads the client to send it.
    // `at` throws for a service without a row, so one added to the suite cannot pass unnoticed.
    const std::map<std::string, std::pair<QString, std::function<void()>>> named = {
        {"Box", {"POST .*/upload_sessions", [&] { client_->Upload(nullptr, big); }}},
        {"Google", {"POST /upload/.*", [&] { client_->Upload(nullptr, LocalFile("small")); }}},
        {"OneDrive", {"GET .*/delta", [&] { client_->GetDriveInfo(); }}},
    };
    const auto& [pattern, action] = named.at(service_.name);

    // The first diversion changes the host and keeps http. The other two keep the host and change
    // the scheme, so a comparison of hosts alone would let them through.
    const std::pair<QString, const char*> diversions[] = {
        {thief_.Origin(), "named 127.0.0.2 for a request, which is not its own host."},
        {"file://127.0.0.1", "named an address that is not secure."},
        {"ftp://127.0.0.1", "named an address that is not secure."}};
    for (const auto& [to, refusal] : diversions) {
        SCOPED_TRACE(to.toStdString());
        Divert(pattern, to);
        EXPECT_THAT(raised_message(action), HasSubstr(refusal));
    }
    // A refusal that came after the request was sent would still have shown the token, so the
    // other server must have seen nothing at all.
    EXPECT_THAT(thief_.requests, IsEmpty());
    // The uploads stop at the reply that named the address, so no file may have come of them.
    EXPECT_THAT(server_->drive.Paths(), IsEmpty());
}

/// The signed addresses that may lie anywhere: Dropbox's link to a file, OneDrive's upload.
class SignedAddresses : public NamedAddresses {};
INSTANTIATE_TEST_SUITE_P(, SignedAddresses, testing::Values(dropbox, onedrive),
                         testing::PrintToStringParamName());

TEST_P(SignedAddresses, AreShownNoToken) {
    // Here the client is meant to follow the address to the other host, and the test is about what
    // it sends there. OneDrive's 5 MiB make it ask for an upload session.
    const std::map<std::string, std::pair<QString, std::function<void()>>> named = {
        {"Dropbox",
         {"POST /2/files/get_temporary_link",
          [&] { (void)client_->Preview(RemoteFile("a.png")); }}},
        {"OneDrive",
         {"POST .*/createUploadSession",
          [&] { client_->Upload(nullptr, LocalFile("big", QByteArray(5 << 20, 'b'))); }}},
    };
    const auto& [pattern, action] = named.at(service_.name);

    Divert(pattern, thief_.Origin());
    (void)raised_message(action);  // Whatever the thief answers.
    // Exactly one request shows that the diversion worked; with none, the check of the header
    // would have nothing to look at. It is an assertion because the next line reads the first
    // element.
    ASSERT_EQ(thief_.requests.size(), 1);
    EXPECT_FALSE(thief_.requests[0].headers.contains("authorization"));
}

TEST(PublicEndpoints, AreTheDocumentedHostsOverHttps) {
    const std::pair<CloudEndpoint, QStringList> services[] = {
        {TCloudBoxNetDrive::PublicEndpoint(), {"api.box.com", "upload.box.com"}},
        {TCloudDropBox::PublicEndpoint(), {"api.dropboxapi.com", "content.dropboxapi.com"}},
        {TCloudGDrive::PublicEndpoint(), {"www.googleapis.com", "oauth2.googleapis.com"}},
        {TCloudOneDrive::PublicEndpoint(), {"graph.microsoft.com", "login.microsoftonline.com"}},
    };
    for (const auto& [endpoint, documented] : services) {
        QStringList hosts;
        // Covers the addresses that API calls, content and tokens go to. One that is left empty is
        // skipped, and a host that serves several is listed once.
        for (const QString& address : {endpoint.api, endpoint.content, endpoint.token}) {
            if (address.isEmpty()) continue;
            EXPECT_EQ(QUrl(address).scheme(), "https") << address.toStdString();
            if (!hosts.contains(QUrl(address).host())) hosts.append(QUrl(address).host());
        }
        hosts.sort();
        // Both lists are sorted, so the order in the table does not matter: Google's is written
        // with www first, but oauth2 sorts before it.
        QStringList expected = documented;
        expected.sort();
        EXPECT_EQ(hosts, expected);
    }
}

// Loops

class Bounds : public EachService {};
INSTANTIATE_TEST_SUITE_P(, Bounds, EachService::All(), testing::PrintToStringParamName());

TEST_P(Bounds, AListingThatNamesAPageAgainEnds) {
    // OneDrive names its next page by a whole address. It has to be on the service's own host, or
    // the client would refuse it for that and never reach the check for circles.
    const QString again = server_->Endpoint().api + "/root/delta?token=again";
    const std::map<std::string, std::pair<QString, QJsonObject>> pages = {
        {"Box", {"GET /2.0/folders/0/items", {{"entries", QJsonArray()}, {"next_marker", "m"}}}},
        {"Dropbox",
         {"POST /2/files/list_folder.*",
          {{"entries", QJsonArray()}, {"cursor", "c"}, {"has_more", true}}}},
        {"Google", {"GET /drive/v3/files", {{"files", QJsonArray()}, {"nextPageToken", "t"}}}},
        {"OneDrive", {"GET .*/delta", {{"value", QJsonArray()}, {"@odata.nextLink", again}}}},
    };
    const auto& [pattern, page] = pages.at(service_.name);
    server_->Inject(pattern, json_response(200, page), 100);
    EXPECT_THAT(raised_message([&] { client_->GetDriveInfo(); }),
                HasSubstr("goes round in a circle"));
    // The first page names the marker and the second names it again, which is enough to tell.
    // Dropbox's pattern counts the first call and those that continue it together.
    EXPECT_LE(server_->Count(pattern), 2);
}

TEST_P(Bounds, AListingOfPagesThatBringNothingNewEnds) {
    const QString api = server_->Endpoint().api;
    using Page = std::function<QJsonObject(QJsonArray, QString)>;
    // For each service: the request that lists, one entry in its own format, and a function that
    // wraps entries and a marker into a page.
    const std::map<std::string, std::tuple<QString, QJsonObject, Page>> services = {
        {"Box",
         {"GET /2.0/folders/0/items",
          {{"type", "file"}, {"id", "7"}, {"name", "same"}},
          [](QJsonArray entries, QString mark) {
              return QJsonObject{{"entries", entries}, {"next_marker", mark}};
          }}},
        {"Dropbox",
         {"POST /2/files/list_folder.*",
          {{".tag", "file"}, {"id", "id:7"}, {"name", "same"}, {"path_lower", "/same"}},
          [](QJsonArray entries, QString mark) {
              return QJsonObject{{"entries", entries}, {"cursor", mark}, {"has_more", true}};
          }}},
        {"Google",
         {"GET /drive/v3/files",
          {{"id", "7"}, {"name", "same"}, {"parents", QJsonArray{"root-id"}}},
          [](QJsonArray entries, QString mark) {
              return QJsonObject{{"files", entries}, {"nextPageToken", mark}};
          }}},
        {"OneDrive",
         {"GET .*/delta",
          {{"id", "7"}, {"name", "same"}, {"file", QJsonObject()}},
          [=](QJsonArray entries, QString mark) {
              return QJsonObject{{"value", entries},
                                 {"@odata.nextLink", api + "/root/delta?token=" + mark}};
          }}},
    };
    const auto& [pattern, entry, page] = services.at(service_.name);
    // Empty pages, and pages that bring the same item again, each with a marker of its own: the
    // listing ends at the 101st page that brings nothing new. Were it to go on, it would reach the
    // stand-in's own last page and succeed.
    for (const QJsonArray& entries : {QJsonArray(), QJsonArray{entry}}) {
        // An empty first page already brings nothing new, so 101 pages reach the limit. With the
        // entry, the first page does bring something, and it takes 101 repeats after it.
        const int pages = entries.isEmpty() ? 101 : 102;
        server_->requests.clear();
        for (int fresh = 1; fresh <= pages; ++fresh) {
            // Each reply serves one request, in order, so the client meets the markers 1, 2, 3 and
            // so on. As they all differ, the check for circles cannot end the listing first.
            server_->Inject(pattern, json_response(200, page(entries, QString::number(fresh))));
        }
        EXPECT_THAT(raised_message([&] { client_->GetDriveInfo(); }),
                    HasSubstr("with nothing new on them"));
        // An exact count, so giving up a page early fails the test as well as going on too long.
        EXPECT_EQ(server_->Count(pattern), pages);
    }
}

TEST_P(Bounds, ATransferThatTricklesEnds) {
    const TCloudItem item = RemoteFile("file", QByteArray(300'000, 'r'));
    const QString local = LocalFile("local");
    // Windows end only when `Pass` is called, so the test neither waits 1.5 seconds nor depends on
    // the speed of the machine.
    ManualClock clock;
    CloudEndpoint impatient = server_->Endpoint();
    // The limit is 1 KiB a second, so a window of 1.5 seconds asks for 1,536 bytes.
    impatient.timeout = std::chrono::milliseconds(1500);
    impatient.clock = &clock;
    Restart(impatient);
    // The whole file would take 100 minutes. A window ends once a few bytes have dripped, where
    // 1.5 KiB are wanted.
    server_->tamper = [&](const Request&, Response& response) {
        // Other replies, such as a redirect to the content, go out at their usual speed, so it is
        // the content itself that trickles.
        if (response.status != 200) return;
        response.delivery = Response::Delivery::trickle;
        response.dripped = [&](qsizetype count) {
            // The comparison is with one exact count, so a single window ends, and one slow window
            // has to be enough to stop the transfer.
            if (count == 5) clock.Pass();
        };
    };

    EXPECT_EQ(raised_message([&] { client_->Download(item, local); }),
              "The transfer with 127.0.0.1 stayed under 1 KiB a second for 1.5 seconds.");
    // A failed download leaves the old file as it was, and the folder holds no partial file beside
    // it.
    EXPECT_EQ(ContentOf(local), "local");
    EXPECT_THAT(local_.Names(), testing::ElementsAre("local"));
}

TEST_P(Bounds, ADownloadEndsAsSoonAsItPassesTheFilesSize) {
    const TCloudItem item = RemoteFile("file", QByteArray(1 << 20, 'r'));
    const QString local = LocalFile("local");
    using enum Response::Delivery;
    // With no length at all, and with one that is larger than the file.
    for (const auto delivery : {endless, whole}) {
        server_->tamper = [=](const Request&, Response& response) {
            if (response.status != 200) return;
            response.delivery = delivery;
            // The listing said 1 MiB and at least 2 MiB are on offer, so the bound has to come
            // from the listed size and not from what the reply says of itself.
            response.body += QByteArray(1 << 20, 'x');
        };
        EXPECT_THAT(raised_message([&] { client_->Download(item, local); }),
                    HasSubstr("than when it was listed: it may have changed since."));
        EXPECT_EQ(ContentOf(local), "local");
        EXPECT_THAT(local_.Names(), testing::ElementsAre("local"));
    }
}

TEST_P(Bounds, AListingHoldsNoNameLongerThanARealOne) {
    // 2 MiB of JSON for each, and Dropbox's path has it too.
    const QString endless(1 << 20, u'n');
    // One character, but two UTF-16 units, so a cut at a fixed length may fall in its middle.
    const QString face = QString::fromUtf8("\U0001F600");
    for (int copy = 0; copy < 8; ++copy) {
        server_->drive.Put(QString::number(copy) + endless);
        // These names sit on files inside folders "0" to "7", so that names below the top level
        // are tested too.
        server_->drive.Put(QString::number(copy) + "/" + face.repeated(wire::longest_name));
    }
    // Dropbox gives the name within a path as well. There the listing is refused as a whole, and
    // no name is shortened.
    if (service_.name == dropbox.name) {
        EXPECT_THAT(raised_message([&] { client_->GetDriveInfo(); }),
                    HasSubstr("cannot be understood"));
        return;
    }
    client_->GetDriveInfo();
    const QList<TCloudItem> drive = client_->Drive();
    // Eight files with long names and eight folders, each of which holds one file.
    ASSERT_EQ(drive.size(), 16);
    for (const TCloudItem& item : drive) {
        const QString& name = item.IsFolder() ? item.Folder.value(0).FileName : item.FileName;
        EXPECT_LE(name.size(), wire::longest_name);
        // The ellipsis counts towards the length. If the limit is even, an odd number of units is
        // left before it; pairs cannot fill that, so the name ends one unit short.
        EXPECT_GE(name.size(), wire::longest_name - 1);  // Less half a character.
        EXPECT_TRUE(name.endsWith(u'…'));
        // Without the ellipsis, the last unit must not be the first half of a pair.
        EXPECT_FALSE(name.chopped(1).back().isHighSurrogate());
    }
}

TEST_F(Box, HoldsAListingOfLongIdsWithinItsBoundAndKeepsTheLastOne) {
    RemoteFile("kept");
    // Ids of the longest kind, 400 to a page of 26 MB, on 12 pages: 5,000 items with 640 MiB of
    // ids, which the listing would otherwise take in whole.
    int pages = 0;
    // Pages are built as they are asked for, so the test never holds all of them at once, as it
    // would with `Inject`.
    server_->tamper = [&](const Request& request, Response& response) {
        if (!request.Is("GET /2.0/folders/0/items")) return;
        QJsonArray entries;
        for (int entry = 0; entry < 400; ++entry) {
            // The leading number makes each id different, so every page brings new items and the
            // limit on pages with nothing new plays no part.
            const QString id =
                QString::number(pages * 400 + entry).leftJustified(wire::longest_id, u'-');
            entries.append(QJsonObject{{"type", "file"}, {"id", id}, {"name", "n"}, {"size", 1}});
        }
        const QString next = ++pages < 12 ? "at+/=" + QString::number(pages) : QString();
        response.status = 200;
        response.body = QJsonDocument(QJsonObject{{"entries", entries}, {"next_marker", next}})
                            .toJson(QJsonDocument::Compact);
    };
    EXPECT_EQ(raised_message([&] { client_->GetDriveInfo(); }),
              "Box lists items whose ids and names pass 512 MiB, more than Vexlo can hold.");
    // By the figures above, a page takes some 50 MiB once its ids are held as UTF-16. Ten pages
    // stay below 512 MiB and the eleventh passes it, so the twelfth is not asked for.
    EXPECT_EQ(pages, 11);
    EXPECT_EQ(Item("kept").Size, 6);
}

TEST_F(Box, WalksNoFolderDeeperThanCanBeShown) {
    RemoteFile("kept");
    // The path ends in a slash, so this makes a chain of folders 500 levels past the limit and no
    // file.
    server_->drive.Put(QString("f/").repeated(max_folder_depth + 500));
    server_->requests.clear();
    EXPECT_THAT(raised_message([&] { client_->GetDriveInfo(); }), HasSubstr("nested more"));
    // The root and each level that can be shown are listed; the last of them names the folder
    // one deeper, which is not.
    QSet<QString> listed;
    // A set of paths, since a folder whose listing has several pages is asked for more than once.
    for (const Request& request : server_->requests) listed.insert(request.path);
    // The extra one is the root.
    EXPECT_EQ(listed.size(), max_folder_depth + 1);
    EXPECT_EQ(Item("kept").Size, 6);
}

TEST_F(Box, WalksAFolderThatListsItselfOnce) {
    server_->drive.Put("a/b", "12345");
    const QString folder = server_->drive.ByPath("a")->id;
    const QString listing = "GET /2.0/folders/" + folder + "/items";
    client_->GetDriveInfo();
    // Measured and not assumed to be 1, because even an ordinary walk may need several pages for a
    // folder.
    const qsizetype once = server_->Count(listing);

    server_->requests.clear();
    server_->tamper = [=](const Request& request, Response& response) {
        if (!request.Is(listing)) return;
        QJsonObject page = QJsonDocument::fromJson(response.body).object();
        QJsonArray entries = page["entries"].toArray();
        // Every page of the folder now names the folder itself as a child. A client that walked
        // each folder it was told of would come back here without end.
        entries.append(QJsonObject{{"type", "folder"}, {"id", folder}, {"name", "a"}});
        page["entries"] = entries;
        response.body = QJsonDocument(page).toJson();
    };
    client_->GetDriveInfo();
    EXPECT_EQ(server_->Count(listing), once);
    // Leaving out the repeated folder must not cost the real file beside it.
    EXPECT_EQ(Item("a/b").Size, 5);
}

TEST_F(Box, RefusesPartsSmallerThanAMebibyte) {
    server_->tamper = [](const Request& request, Response& response) {
        if (request.Is("POST .*/upload_sessions")) {
            response.body.replace("\"part_size\":8388608", "\"part_size\":1");
        }
    };
    EXPECT_THAT(raised_message(
                    [&] { client_->Upload(nullptr, LocalFile("big", QByteArray(20 << 20, 'b'))); }),
                HasSubstr("parts of 1 bytes"));
    // Parts of one byte would mean 20,971,520 requests for this file, so the refusal has to come
    // before the first part is sent.
    EXPECT_EQ(server_->Count("PUT .*"), 0);
}

TEST_F(Box, HoldsNoPartRecordThatTheServiceSwells) {
    server_->tamper = [](const Request& request, Response& response) {
        if (!request.Is("PUT /sessions/.*")) return;
        QJsonObject reply = QJsonDocument::fromJson(response.body).object();
        QJsonObject part = reply["part"].toObject();
        // The file goes up in parts of 8 MiB, so three records would have to be held until the
        // commit, here with a million characters in each.
        part["part_id"] = QString(1 << 20, u'p');
        reply["part"] = part;
        response.body = QJsonDocument(reply).toJson();
    };
    EXPECT_THAT(raised_message(
                    [&] { client_->Upload(nullptr, LocalFile("big", QByteArray(20 << 20, 'b'))); }),
                HasSubstr("cannot be understood"));
    // The first oversized record ends the upload, so neither the second part nor the commit is
    // sent.
    EXPECT_EQ(server_->Count("PUT .*"), 1);
    EXPECT_EQ(server_->Count("POST .*/commit"), 0);
}

TEST_F(Google, TakesNoAccountOfAnUploadThatNamesBytesItWasNotSent) {
    // 20 MiB go up in pieces of 8: the first step may say no more than 8 MiB arrived.
    const QString path = LocalFile("file", to_byte_array(seeded_bytes(20 << 20)));
    // The first step sends bytes 0 to 8388607. The ranges claim 16 MiB, then one byte too many,
    // then a start other than 0; the last three have no end, one that is no number, and a negative
    // one.
    for (const QByteArray range : {"bytes=0-16777215", "bytes=0-8388608", "bytes=4194304-8388607",
                                   "bytes=0-", "bytes=0-x", "bytes=0--2"}) {
        SCOPED_TRACE(range.toStdString());
        server_->requests.clear();
        server_->Inject("PUT .*", {308, {}, {{"Range", range}}});
        EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, path); }),
                    HasSubstr("cannot be understood"));
        // The client must stop at the bad reply and not send another piece from a place that it
        // worked out from it.
        EXPECT_EQ(server_->Count("PUT .*"), 1);
    }
    EXPECT_THAT(server_->drive.Paths(), IsEmpty());
}

TEST_F(Google, GivesUpAnUploadThatKeepsLessThanAGranuleAStep) {
    const QString path = LocalFile("file", QByteArray(3 << 20, 'g'));
    // The range counts both of its ends, so 0-1048575 is exactly 1 MiB, which is enough progress
    // for a first step.
    const Response kept_mebibyte = {308, {}, {{"Range", "bytes=0-1048575"}}};
    const std::vector<std::vector<Response>> replies = {
        {{308}},                                               // Nothing kept.
        {{308, {}, {{"Range", "bytes=0-0"}}}},                 // A byte at a time.
        {{308, {}, {{"Range", "bytes=0-262142"}}}},            // A byte short of 256 KiB.
        {kept_mebibyte, kept_mebibyte},                        // No further.
        {kept_mebibyte, {308, {}, {{"Range", "bytes=0-9"}}}},  // Back.
    };
    for (const std::vector<Response>& steps : replies) {
        server_->requests.clear();
        for (const Response& step : steps) server_->Inject("PUT .*", step);
        EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, path); }),
                    HasSubstr("keeps too little of the file"));
        // The client goes on after each reply but the last, so the steps sent match the replies
        // given. In the last two cases the first reply is accepted and the second is not.
        EXPECT_EQ(server_->Count("PUT .*"), std::ssize(steps));
    }

    // A granule a step would send the rest of the file twelve times, 19.5 MiB in all. The sixth
    // step goes past twice the file and a piece.
    server_->requests.clear();
    // The file is 12 granules of 256 KiB, and the steps send 12, 11, 10 and so on. Five steps make
    // 50 granules, or 12.5 MiB; the sixth makes 57, or 14.25 MiB, past the 14 MiB that twice the
    // file and a piece of 8 MiB allow.
    for (int granules = 1; granules < 12; ++granules) {
        // The end of the range is inclusive: one granule gives "bytes=0-262143".
        const QByteArray range = "bytes=0-" + QByteArray::number((granules << 18) - 1);
        server_->Inject("PUT .*", {308, {}, {{"Range", range}}});
    }
    EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, path); }),
                HasSubstr("keeps too little of the file"));
    EXPECT_EQ(server_->Count("PUT .*"), 6);
    EXPECT_THAT(server_->drive.Paths(), IsEmpty());
}

}  // namespace
}  // namespace vexlo::test
