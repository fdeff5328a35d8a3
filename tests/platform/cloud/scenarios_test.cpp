// What all four clients must do alike.

#include <QElapsedTimer>

#include "tests/platform/cloud/CloudTest.h"
#include "tests/support/FullDisk.h"

namespace vexlo::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Two alphabets beside Latin, Japanese, both kinds of quotes, signs that have a meaning in a URL,
// and an emoji outside the basic plane. The "%41" is there because decoding it once too often
// would turn "50%41" into "50A". It has no slash, which would split it in a path.
const QString awkward_name = "Отчёт 'α' \"日本\" a+b&c=d #1 50%41 😀.enc";

/// In the form of `StandInDrive::Paths`, but in the order of the hierarchy.
QStringList paths_of(const QList<TCloudItem>& items, const QString& prefix = {}) {
    // A folder goes before what it holds, and its own path with the slash becomes the prefix one
    // level down: "Zoo/" and then "Deep" give "Zoo/Deep/". An item with an empty `Folder` adds its
    // own path alone.
    QStringList paths;
    for (const TCloudItem& item : items) {
        const QString path = prefix + item.FileName + (item.IsFolder() ? "/" : "");
        paths << path << paths_of(item.Folder, path);
    }
    return paths;
}

// Adds nothing to the fixture, but gives these tests a suite name of their own, to be run once per
// service.
class Scenario : public EachService {};
INSTANTIATE_TEST_SUITE_P(, Scenario, EachService::All(), testing::PrintToStringParamName());

TEST_P(Scenario, ListsTheWholeHierarchyThroughAllPages) {
    // Put out of order, and without the folders in between: seven paths must come back as ten
    // items, "Zoo/", "Zoo/Deep/" and "Zoo/Deep/Er/" among them.
    for (const char* path : {"b.txt", "Zoo/Deep/Er/x", "A.txt", "empty/", "Zoo/2", "Zoo/1", "c"}) {
        server_->drive.Put(path, "12345");
    }
    client_->GetDriveInfo();

    // Folders stand before files at each level, and case is ignored within each group: by bytes,
    // "Zoo/" would precede "empty/", as "Z" is less than "e".
    EXPECT_THAT(paths_of(client_->Drive()),
                ElementsAre("empty/", "Zoo/", "Zoo/Deep/", "Zoo/Deep/Er/", "Zoo/Deep/Er/x", "Zoo/1",
                            "Zoo/2", "A.txt", "b.txt", "c"));
    const TCloudItem file = Item("Zoo/1");
    EXPECT_EQ(file.Size, 5);
    EXPECT_EQ(file.ModifiedDate, QDateTime({2024, 4, 2}, {11, 30}, Qt::UTC));
    // For Dropbox no creation date is expected, so the field must stay a null QDateTime rather
    // than borrow the modification date. The string_view makes this a comparison of text, not of
    // pointers.
    EXPECT_EQ(file.CreationDate, std::string_view(service_.name) == dropbox.name
                                     ? QDateTime()
                                     : QDateTime({2024, 3, 1}, {10, 0}, Qt::UTC));
    EXPECT_TRUE(log_.contains("127.0.0.1"));
}

TEST_P(Scenario, MakesUploadsAndDeletesUnderNamesInAnyScript) {
    const TCloudItem outer = client_->CreateFolder(nullptr, "Outer");
    const TCloudItem inner = client_->CreateFolder(&outer, awkward_name);
    const TCloudItem file = client_->Upload(&inner, LocalFile(awkward_name, "one"));
    // The parent given here is a file, not a folder. The upload must land next to it, in the
    // folder that holds it, as `expected` has it.
    client_->Upload(&file, LocalFile("beside"));
    client_->Upload(nullptr, LocalFile("top"));

    const QString folder = "Outer/" + awkward_name + '/';
    const QStringList expected = {"Outer/", folder, folder + "beside", folder + awkward_name,
                                  "top"};
    EXPECT_EQ(server_->drive.Paths(), expected);
    // GetDriveInfo is not called in this test, so the client's own hierarchy has to follow its
    // creations and deletions and agree with the server's.
    EXPECT_EQ(paths_of(client_->Drive()), expected);
    EXPECT_EQ(client_->Preview(file), "one");

    client_->Delete(Item("top"));
    // Deleting the outer folder must take the inner one and both files with it. Making "Outer"
    // again then shows that the name is free, and that nothing of the old content comes back under
    // it.
    client_->Delete(outer);
    client_->CreateFolder(nullptr, "Outer");
    EXPECT_THAT(server_->drive.Paths(), ElementsAre("Outer/"));
    EXPECT_THAT(paths_of(client_->Drive()), ElementsAre("Outer/"));
}

TEST_P(Scenario, CarriesFilesOfAnySizeInBoundedPieces) {
    QList<qint64> positions;
    QObject::connect(client_.get(), &TCloudStorage::OnUploadProgress,
                     [&](const QString&, qint64 position) { positions.append(position); });

    // Nothing at all, a small odd size, and 20 MiB and one byte, or 20,971,521. With at most 8 MiB
    // to a request, the last takes three pieces at least, and its size is no multiple of a round
    // piece.
    for (const qint64 size : {0, 70'001, (20 << 20) + 1}) {
        SCOPED_TRACE(size);
        const QString name = QString::number(size);
        const QByteArray content = to_byte_array(seeded_bytes(size));
        positions.clear();

        const TCloudItem item = client_->Upload(nullptr, LocalFile(name, content));
        EXPECT_EQ(item.Size, size);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of content on a
        // failure.
        EXPECT_TRUE(server_->drive.ByPath(name)->content == content);
        // Even the empty file must report a position, or there would be no last one to read. The
        // highest equals the size too, so progress never runs past the end, not even for a moment.
        EXPECT_EQ(positions.last(), size);
        EXPECT_EQ(*std::ranges::max_element(positions), size);

        // The local file already has content, its own name, which the download must replace
        // entirely. For the size of 0 it must end up empty.
        const QString copy = LocalFile("copy");
        client_->Download(item, copy);
        EXPECT_TRUE(ContentOf(copy) == content);
    }
    // The list is cleared in each round, so this is the first report for the largest file. It must
    // come by 8,388,608 bytes, not only once everything is sent.
    EXPECT_LE(positions.first(), 8 << 20);
    for (const Request& request : server_->requests) {
        EXPECT_LE(request.body.size(), 8 << 20);
        // An answer in another encoding would be taken for garbage.
        if (request.method != "GET") {
            EXPECT_EQ(request.headers["accept-encoding"], "identity");
        }
    }
}

TEST_P(Scenario, CarriesThePiecesOfAnUploadOnTheConnectionBefore) {
    // Counted as a difference, since the fixture may have connected before the upload.
    const int before = server_->Connections();
    client_->Upload(nullptr, LocalFile("big", QByteArray((20 << 20) + 1, 'b')));
    // A new one for each request that creates, and for the first piece on a host.
    const qsizetype bodies = std::ranges::count_if(
        server_->requests, [](const Request& request) { return request.method != "GET"; });
    // If each request with a method other than GET opened a connection, the difference would be at
    // least `bodies`. With four of them, three new connections pass and four fail, so one at least
    // must have been reused.
    EXPECT_LE(server_->Connections() - before, bodies - 1);
}

TEST_P(Scenario, CallsNothingUploadedThatTheServiceKeptOtherwise) {
    // The answer to the request that completes the file tells of fewer bytes, or another name.
    const std::pair<QByteArray, QByteArray> answers[] = {
        {"20971521", "8388608"}, {"\"name\":\"mine\"", "\"name\":\"other\""}};
    for (const auto& [told, instead] : answers) {
        server_->tamper = [&](const Request& request, Response& response) {
            if (request.method != "GET") response.body.replace(told, instead);
        };
        const QString path = LocalFile("mine", QByteArray((20 << 20) + 1, 'm'));
        EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, path); }),
                    HasSubstr(instead == "8388608"
                                  ? "holds 8,388,608 bytes for the 20,971,521 of \"mine\", so the "
                                    "upload failed."
                                  : "kept \"mine\" as \"other\", so the upload failed."));
        // Frees the name for the next round, which would otherwise be refused because "mine"
        // exists, and never reach the answer that it is about.
        server_->drive.ByPath("mine")->trashed = true;
    }
}

TEST_P(Scenario, NeverReplacesOrDoublesAnItem) {
    server_->drive.Put("folder/");
    RemoteFile("it's", "theirs");
    // The 6 bytes are as many as in "theirs", so the size alone cannot tell the two files apart.
    // The 9 MiB exceed the 8 MiB allowed in one request, so the refusal must also work for an
    // upload in pieces.
    for (const qint64 size : {6, 9 << 20}) {
        const QString mine = LocalFile("it's", QByteArray(size, 'm'));
        EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, mine); }),
                    HasSubstr(service_.name_in_use));
    }
    EXPECT_THAT(raised_message([&] { client_->CreateFolder(nullptr, "folder"); }),
                HasSubstr(service_.name_in_use));

    EXPECT_THAT(server_->drive.Paths(), ElementsAre("folder/", "it's"));
    EXPECT_THAT(paths_of(client_->Drive()), ElementsAre("folder/", "it's"));
    // The names alone would look the same after an overwrite; the content shows that the other
    // file survived.
    EXPECT_EQ(server_->drive.ByPath("it's")->content, "theirs");
}

TEST_P(Scenario, ARefusalGivesItsReasonAndChangesNothing) {
    const TCloudItem item = RemoteFile("file");
    const QString local = LocalFile("local");
    // Trashed behind the client's back: it still holds the item from before, and learns only from
    // the refusal that it is gone.
    server_->drive.ByPath("file")->trashed = true;
    EXPECT_THAT(raised_message([&] { client_->Delete(item); }), HasSubstr(service_.not_found));
    EXPECT_THAT(raised_message([&] { client_->Download(item, local); }),
                HasSubstr(service_.not_found));

    server_->Inject("(POST|PUT) .*", server_->Error(Trouble::full));
    EXPECT_THAT(raised_message([&] { client_->Upload(nullptr, local); }), HasSubstr(service_.full));

    // Such as the page of a hotel's network.
    server_->Inject(".*", {200, "<html>Welcome</html>"}, 3);
    // The status is 200, so a client that looked at nothing else would take the page for an empty
    // drive, a new folder or a finished upload.
    EXPECT_THROW(client_->GetDriveInfo(), Exception);
    EXPECT_THROW(client_->CreateFolder(nullptr, "new"), Exception);
    EXPECT_THROW(client_->Upload(nullptr, local), Exception);

    // The file is in the trash by now, yet still listed here: a listing that fails must leave the
    // former one in place, not a blank or half-filled one.
    EXPECT_THAT(paths_of(client_->Drive()), ElementsAre("file"));
    EXPECT_EQ(ContentOf(local), "local");
}

TEST_P(Scenario, ABrokenDownloadLeavesTheLocalFileAsItWas) {
    const TCloudItem item = RemoteFile("file", QByteArray(300'000, 'r'));
    const QString local = LocalFile("local");
    const auto download = [&] { client_->Download(item, local); };
    const auto on_content = [&](const std::function<void(Response&)>& change) {
        // The change is captured by copy, as the hook outlives the temporary function passed in.
        // Answers with a status other than 200 go through untouched.
        server_->tamper = [=](const Request&, Response& response) {
            if (response.status == 200) change(response);
        };
    };
    {
        // Room for 1,000 of the 300,000 bytes, so that writing fails part of the way. The block
        // ends the shortage before the next cases, which must fail for their own reasons.
        const FullDisk disk(1000);
        EXPECT_THROW(download(), EFileError);
    }

    using enum Response::Delivery;
    for (const auto delivery : {cut_short, cut_short_without_length}) {
        on_content([=](Response& response) { response.delivery = delivery; });
        EXPECT_THROW(download(), Exception);
    }

    // The body is whole, but 206 stands for partial content, and the client did not get the plain
    // 200 that a full download calls for.
    on_content([](Response& response) { response.status = 206; });
    EXPECT_THROW(download(), Exception);

    // Called from the server's hook, and so while the client is waiting for this very answer. The
    // abort must surface as its own exception, not as a broken connection.
    on_content([&](Response&) { client_->Abort(); });
    EXPECT_THROW(download(), ECloudAborted);

    CloudEndpoint impatient = server_->Endpoint();
    impatient.timeout = std::chrono::milliseconds(50);
    // The `download` lambda reaches the client through the fixture, so from here on it uses the
    // new one, with the item listed by the old.
    Restart(impatient);
    on_content([](Response& response) { response.delivery = never; });
    EXPECT_EQ(raised_message(download), "127.0.0.1 did not answer in 0.05 seconds.");

    EXPECT_EQ(ContentOf(local), "local");
    // Nothing else may lie in the directory either, such as a partial copy left by one of the
    // failures.
    EXPECT_THAT(local_.Names(), ElementsAre("local"));
}

TEST_P(Scenario, ADownloadIsTheListedSizeOrNothing) {
    const TCloudItem item = RemoteFile("f.bin", QByteArray(300'000, 'r'));
    const QString local = LocalFile("f.bin");
    // Each answer has status 200 and arrives unbroken, so only its length against the listed
    // 300,000 gives it away: 17 bytes for the page, 4 as received for the one marked gzip, 0 for
    // the empty one, and 300,001 for the last.
    const std::pair<std::function<void(Response&)>, const char*> answers[] = {
        // Such as a page of a hotel's network, or of the service's own trouble.
        {[](Response& response) { response.body = "<html>oops</html>"; },
         " sent only 17 of the 300,000 bytes of the file, so nothing was saved."},
        {[](Response& response) {
             response.body = QByteArray::fromHex("1f8b0800");
             response.headers["Content-Encoding"] = "gzip";
         },
         " sent only 4 of the 300,000 bytes of the file, so nothing was saved."},
        {[](Response& response) { response.body = {}; },
         " sent only 0 of the 300,000 bytes of the file, so nothing was saved."},
        {[](Response& response) { response.body += 'x'; },
         " than when it was listed: it may have changed since. Connect again for a fresh "
         "listing."},
    };
    for (const auto& [change, told] : answers) {
        SCOPED_TRACE(told);
        server_->tamper = [=](const Request&, Response& response) {
            if (response.status == 200) change(response);
        };
        EXPECT_THAT(raised_message([&] { client_->Download(item, local); }), HasSubstr(told));
        EXPECT_EQ(ContentOf(local), "local");
        EXPECT_THAT(local_.Names(), ElementsAre("f.bin"));
    }
}

TEST_P(Scenario, ACreationWhoseAnswerIsLostIsSentOnce) {
    struct Creation {
        // A regular expression over the method and path, as `Request::Is` takes it.
        QString pattern;
        qint64 size;  ///< Of the file to upload, or -1 for a folder.
        bool made;    ///< Whether the service holds it when the answer is lost.
        /// Whether the answer has a body to break off in. One without is whole once its head is.
        bool has_body = true;
    };
    // The sizes pick the route: 5 bytes go the short way, while the larger ones open an upload
    // session. Requests that only open a session have `made` false, for no file exists until its
    // content has arrived. Google opens one even for 5 bytes.
    const std::map<std::string, std::vector<Creation>> creations = {
        {"Box",
         {{"POST /2.0/folders", -1, true},
          {"POST /api/2.0/files/content", 5, true},
          {"POST .*/upload_sessions", 20 << 20, false},
          {"POST .*/commit", 20 << 20, true}}},
        {"Dropbox",
         {{"POST /2/files/create_folder_v2", -1, true},
          {"POST /content/2/files/upload", 5, true},
          {"POST .*/upload_session/finish", 9 << 20, true}}},
        {"Google",
         {{"POST /drive/v3/files", -1, true},
          {"POST /upload/drive/v3/files", 5, false, false},
          {"PUT /upload/drive/v3/files", 5, true}}},
        {"OneDrive",
         {{"POST .*/children", -1, true},
          {"PUT .*/content", 5, true},
          {"POST .*/createUploadSession", 5 << 20, false},
          {"PUT /\\w+/upload/.*", 5 << 20, true}}},
    };
    // The answer lost whole, broken off after its head, or made unreadable.
    using enum Response::Delivery;
    // The last loss puts a line without a colon into the head of the answer, so that it cannot be
    // parsed although it arrives complete.
    const std::pair<const char*, std::function<void(Response&)>> losses[] = {
        {"dropped", [](Response& response) { response.delivery = dropped; }},
        {"cut short", [](Response& response) { response.delivery = cut_short; }},
        {"unreadable", [](Response& response) { response.headers["X-Next"] = "\r\nno header"; }},
    };
    for (const auto& [loss, spoil] : losses)
        for (const auto& [pattern, size, lost_made, has_body] : creations.at(service_.name)) {
            // Cutting short an answer that has no body takes nothing away. The upload simply goes
            // on, and the file is made although the table says otherwise: this is so for Google's
            // POST that opens a session.
            const bool whole_head_made = std::string(loss) == "cut short" && !has_body;
            const bool made = lost_made || whole_head_made;
            SCOPED_TRACE(pattern.toStdString() + ' ' + loss);
            server_->requests.clear();
            server_->tamper = [&, lost = false](const Request& request,
                                                Response& response) mutable {
                // Only the first match is spoiled. `exchange` runs only for requests that match,
                // so others before it do not use up the loss, and a later question to the same
                // address gets a proper answer.
                if (request.Is(pattern) && !std::exchange(lost, true)) spoil(response);
            };
            // The pattern's length serves as its label, since the pattern itself has slashes and
            // asterisks: "POST /2.0/folders" gives "made 17 dropped". The lengths must differ
            // within a service, or two rounds would collide on a name.
            const QString name = QString("made %1 %2").arg(pattern.size()).arg(loss);
            const auto create = [&] {
                if (size < 0) return client_->CreateFolder(nullptr, name);
                return client_->Upload(nullptr, LocalFile(name, QByteArray(size, 'm')));
            };
            if (made) {
                // The client has lost the answer but must find the item on the service and return
                // it as if nothing had happened.
                EXPECT_EQ(create().FileName, name);
                EXPECT_TRUE(server_->drive.ByPath(name));
                // A folder has -1 in the table, and is expected to be listed with a size of 0.
                EXPECT_EQ(Item(name).Size, std::max<qint64>(size, 0));
            } else {
                EXPECT_THAT(
                    raised_message(create),
                    HasSubstr(
                        std::string(std::string(loss) == "unreadable"
                                        ? "The answer from 127.0.0.1 could not be read. "
                                        : "The connection to 127.0.0.1 broke before its "
                                          "answer was whole. ") +
                        (service_.name == std::string("Google") ? "Google Drive" : service_.name) +
                        " does not hold it, so nothing was made."));
                EXPECT_FALSE(server_->drive.ByPath(name));
            }
            // A question of where a session stands may follow, with no body.
            EXPECT_EQ(std::ranges::count_if(server_->requests,
                                            [&](const Request& request) {
                                                // Exactly one with a body: a second could make a
                                                // double, or be refused for the name that the first
                                                // one took.
                                                return request.Is(pattern) &&
                                                       !request.body.isEmpty();
                                            }),
                      1);
        }
    EXPECT_THAT(server_->violations, IsEmpty());
}

TEST_P(Scenario, ADroppedConnectionCostsAPieceNotTheUploadOrTheListing) {
    // The pieces of an upload in a session, but for the one that completes it where it creates.
    const std::map<std::string, std::pair<QString, int>> pieces = {
        {"Box", {"PUT /sessions/.*", 3}},
        {"Dropbox", {"POST .*/upload_session/(start|append_v2)", 2}},
        {"Google", {"PUT /upload/.*", 3}},
        {"OneDrive", {"PUT /\\w+/upload/.*", 3}},
    };
    // The file is 20 MiB and one byte, which makes three pieces of up to 8 MiB. Dropbox has 2 here
    // because its last piece travels with the request that finishes the session.
    const auto& [pattern, count] = pieces.at(service_.name);
    const QByteArray content = to_byte_array(seeded_bytes((20 << 20) + 1));
    // Dropped before the service takes the piece in, and after.
    for (const bool taken : {false, true})
        for (int dropped = 0; dropped < count; ++dropped) {
            SCOPED_TRACE(testing::Message() << "piece " << dropped << (taken ? " taken" : ""));
            server_->requests.clear();
            int seen = 0;
            const auto drops = [&](const Request& request) {
                // Counts each matching request as a side effect, from 0, so it must be asked once
                // per request. Both hooks test `taken` first, which leaves the counting to just
                // one of them. As the count moves on, the piece sent again is not dropped.
                return request.Is(pattern) && seen++ == dropped;
            };
            // This hook answers in place of the service, which therefore never gets the piece;
            // `tamper` below acts when the service has already stored it. In the second case the
            // client must notice that and go on from there.
            server_->intercept = [&](const Request& request) -> std::optional<Response> {
                if (!taken && drops(request))
                    return Response{.delivery = Response::Delivery::dropped};
                return std::nullopt;
            };
            server_->tamper = [&](const Request& request, Response& response) {
                if (taken && drops(request)) response.delivery = Response::Delivery::dropped;
            };
            const QString name = QString("file %1 %2").arg(taken).arg(dropped);
            client_->Upload(nullptr, LocalFile(name, content));
            // A piece left out, or stored twice, would show here even where the service accepted
            // the upload.
            EXPECT_TRUE(server_->drive.ByPath(name)->content == content);
            // One piece may go again, and no more.
            EXPECT_LE(std::ranges::count_if(server_->requests,
                                            [&](const Request& request) {
                                                return request.Is(pattern) &&
                                                       !request.body.isEmpty();
                                            }),
                      count + 1);
        }
    // Both hooks refer to variables of the loop that no longer exist, so they must go before the
    // next request.
    server_->intercept = nullptr;
    server_->tamper = nullptr;

    const std::map<std::string, QString> pages = {
        {"Box", "GET /2.0/folders/0/items"},
        {"Dropbox", "POST /2/files/list_folder/continue"},
        {"Google", "GET /drive/v3/files"},
        {"OneDrive", "GET .*/delta"},
    };
    server_->Inject(pages.at(service_.name), {.delivery = Response::Delivery::dropped});
    client_->GetDriveInfo();
    // One file for each piece, dropped before and after being taken: four for Dropbox, six for the
    // others. The listing is complete though one of its requests was dropped.
    EXPECT_THAT(paths_of(client_->Drive()), testing::SizeIs(2 * count));
}

TEST_P(Scenario, AServerThatNeverAnswersIsToldFromASlowOne) {
    ManualClock clock;
    CloudEndpoint impatient = server_->Endpoint();
    impatient.timeout = std::chrono::milliseconds(1500);
    // The client takes its time from here, and the hooks move it on with `Pass`, so the test does
    // not sit through the 1.5 seconds.
    impatient.clock = &clock;
    Restart(impatient);
    // A request smaller than what a slow transfer moves in that time, and then a window. The
    // service may have made the folder all the same, and a fresh listing tells.
    const auto silenced = [](const Request& request) {
        // Listings must still be answered, for the client uses one to learn whether the folder was
        // made. Dropbox lists with POST, so the method alone does not tell them apart.
        return request.method != "GET" && !request.path.contains("list_folder");
    };
    // The service never sees this request, so the listing finds no "lost" and the call has to
    // fail.
    server_->intercept = [&](const Request& request) -> std::optional<Response> {
        if (!silenced(request)) return std::nullopt;
        clock.Pass();
        return Response{.delivery = Response::Delivery::never};
    };
    EXPECT_THAT(raised_message([&] { client_->CreateFolder(nullptr, "lost"); }),
                HasSubstr("127.0.0.1 did not answer in 1.5 seconds. "));
    server_->intercept = nullptr;
    // Now the service makes the folder and only its answer is withheld. The listing finds it, and
    // the call succeeds.
    server_->tamper = [&](const Request& request, Response& response) {
        if (!silenced(request)) return;
        response.delivery = Response::Delivery::never;
        clock.Pass();
    };
    EXPECT_EQ(client_->CreateFolder(nullptr, "made").FileName, "made");
    // One request for each of the two folders, neither sent again. Dropbox's listings are POST
    // requests as well, so they are added to the expected number.
    EXPECT_EQ(server_->Count("(POST|PUT) .*"), 2 + server_->Count("POST .*/list_folder.*"));
    EXPECT_THAT(server_->drive.Paths(), testing::ElementsAre("made/"));
}

TEST_P(Scenario, AnUploadEndsWhenItIsAbortedOrItsFileChanges) {
    const QString path = LocalFile("file", QByteArray(20 << 20, 'x'));
    const auto upload = [&] { client_->Upload(nullptr, path); };

    // Aborts as soon as the first answer is on its way, before the upload can be complete.
    server_->tamper = [&](const Request&, Response&) { client_->Abort(); };
    EXPECT_THROW(upload(), ECloudAborted);

    // Cut short, edited in place with its size kept, and put aside for another file.
    const std::function<void()> changes[] = {
        [&] { QFile::resize(path, 100); },
        [&] {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // At 15 MiB of 20, beyond what the first piece can hold, and six bytes over existing
            // ones: the size stays at 20 MiB and cannot betray the edit.
            file.seek(15 << 20);
            file.write("edited");
        },
        [&] {
            // The new file has the same name, size and content as the one put aside, so comparing
            // those would find no change.
            ASSERT_TRUE(QFile::rename(path, path + ".old"));
            LocalFile("file", QByteArray(20 << 20, 'x'));
        },
    };
    for (const auto& change : changes) {
        // Each round starts from a full file, as the one before has shortened, edited or replaced
        // it.
        LocalFile("file", QByteArray(20 << 20, 'x'));
        server_->tamper = [&, changed = false](const Request&, Response&) mutable {
            if (!std::exchange(changed, true)) change();
        };
        EXPECT_THAT(raised_message(upload), HasSubstr("changed while it was being uploaded"));
    }

    // Neither the abort nor the changes may leave a file on the service, not even a partial one.
    EXPECT_THAT(server_->drive.Paths(), IsEmpty());
}

TEST_P(Scenario, RenewsAnExpiredTokenOnceAndKeepsTheNewOne) {
    // The second round needs what the first one saved.
    for (const char* name : {"first", "second"}) {
        server_->ExpireAccessToken();
        client_->Upload(nullptr, LocalFile(name));
        // A new client knows only what the old one stored. Had the renewed tokens not been saved,
        // the second round could not renew again.
        Restart(server_->Endpoint());
    }
    EXPECT_TRUE(client_->TestTokens());
    // One renewal a round. TestTokens, called on yet another client, has to manage with the saved
    // token.
    EXPECT_EQ(server_->Count("POST /oauth2/token"), 2);

    // The lookahead spares the token address, so renewing works but the new token is refused as
    // well. The client must then give up after one more renewal, the third in all, instead of
    // renewing without end.
    server_->Inject("\\w+ /(?!oauth2).*", server_->Error(Trouble::unauthorized), 100);
    EXPECT_THROW(client_->GetDriveInfo(), ECloudRefusal);
    EXPECT_EQ(server_->Count("POST /oauth2/token"), 3);
}

TEST_P(Scenario, TellsExpiredTokensFromRevokedOnesAndFromAnOutage) {
    // RefreshAccess is tried only if the present token fails, so true means that one of the two
    // works.
    const auto can_connect = [&] { return client_->TestTokens() || client_->RefreshAccess(); };
    server_->ExpireAccessToken();
    EXPECT_TRUE(can_connect());
    client_->GetDriveInfo();

    server_->RevokeTokens();
    EXPECT_FALSE(can_connect());

    server_->Inject(".*", {502}, 100);
    // An outage must raise an error and not return false, which is the answer for revoked tokens.
    // The 100 answers are plenty, so that repeated requests do not get past them.
    EXPECT_THAT(raised_message(can_connect), HasSubstr("HTTP status 502"));
}

TEST_P(Scenario, WaitsOutThrottlingButNotForEver) {
    server_->Inject(".*", server_->Error(Trouble::throttled), 3);
    client_->Upload(nullptr, LocalFile("file"));
    EXPECT_THAT(server_->drive.Paths(), ElementsAre("file"));

    QElapsedTimer clock;
    clock.start();
    // A tenth of a second, so at least 100 ms must pass before the request is repeated and
    // succeeds.
    server_->Inject(".*", {429, {}, {{"Retry-After", "0.1"}}});
    EXPECT_TRUE(client_->TestTokens());
    EXPECT_GE(clock.elapsed(), 100);

    // 86,400 seconds are a whole day. The client must report the refusal at once rather than wait
    // that long.
    server_->Inject(".*", {429, {}, {{"Retry-After", "86400"}}});
    EXPECT_THROW(client_->GetDriveInfo(), ECloudRefusal);

    server_->requests.clear();
    server_->Inject(".*", server_->Error(Trouble::throttled), 100);
    EXPECT_THROW(client_->GetDriveInfo(), ECloudRefusal);
    // The first attempt and five repeats; 100 answers were ready, so it is the client that
    // stopped.
    EXPECT_EQ(server_->requests.size(), 6);
}

TEST_P(Scenario, RepeatsAListingAfterAServerErrorButNotACreation) {
    // Dropbox lists with POST, so what may be repeated depends on what a request does, not on its
    // method.
    server_->Inject(".*", {500}, 2);
    client_->GetDriveInfo();

    // A single error is enough: a repeated request would meet a working service, make the folder,
    // and nothing would be thrown.
    server_->Inject("POST .*", {500});
    EXPECT_THROW(client_->CreateFolder(nullptr, "new"), ECloudRefusal);
}

}  // namespace
}  // namespace vexlo::test
