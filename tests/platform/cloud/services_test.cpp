// What only one service does, and the rules for addresses and names.

#include <QTcpServer>
#include <QTcpSocket>

#include "platform/cloud/ReplyReader.h"
#include "tests/platform/cloud/CloudTest.h"

namespace vexlo::test {
namespace {

using testing::HasSubstr;

// A Retry-After of zero asks for no pause between tries, so even a hundred of these answers need
// not slow the test down.
const Response not_ready = {202, {}, {{"Retry-After", "0"}}};

// Covers both outcomes of a 202. The upload meets two and must still end with the whole item. The
// download meets up to a hundred, which has to outlast the client's patience and end in an error.
TEST_F(Box, WaitsForWorkThatIsNotReadyAndNeverTakesItForDone) {
    server_->Inject("POST .*/commit", not_ready, 2);
    const TCloudItem item = client_->Upload(nullptr, LocalFile("big", QByteArray(20 << 20, 'x')));
    EXPECT_EQ(item.Size, 20 << 20);

    const QString local = LocalFile("local");
    server_->Inject("GET .*/content", not_ready, 100);
    EXPECT_THAT(raised_message([&] { client_->Download(item, local); }), HasSubstr("still busy"));
    // The local file existed beforehand with its own name as content. A download that fails must
    // leave that content alone, not empty the file or fill it with the body of a 202.
    EXPECT_EQ(ContentOf(local), "local");
}

// The single 307 leads back to the same address, and the request that follows succeeds only if the
// token went along with it. The hundred 302s form a loop, which must end in a refusal.
TEST_F(Box, KeepsTheTokenOnARedirectToItselfAndGivesUpOnALoop) {
    server_->Inject("GET /2.0/users/me", {307, {}, {{"Location", "/2.0/users/me"}}});
    EXPECT_TRUE(client_->TestTokens());

    server_->Inject("GET /2.0/users/me", {302, {}, {{"Location", "/2.0/users/me"}}}, 100);
    EXPECT_THROW((void)client_->TestTokens(), ECloudRefusal);
}

TEST_F(Box, FollowsNoRedirectToALocalFile) {
    const TCloudItem item = RemoteFile("a.png");
    const QByteArray local = QUrl::fromLocalFile(LocalFile("private")).toEncoded();
    // The pattern matches any request, so the redirect is met whichever one Preview sends first.
    // Its target is a real local file, so the refusal cannot be put down to a missing one.
    server_->Inject(".*", {302, {}, {{"Location", local}}});
    EXPECT_THAT(raised_message([&] { (void)client_->Preview(item); }), HasSubstr("not secure"));
}

TEST_F(Dropbox, KeepsATemporaryLinkUntilItExpires) {
    const TCloudItem item = RemoteFile("a.png", "picture");
    EXPECT_EQ(client_->Preview(item), "picture");
    EXPECT_EQ(client_->Preview(item), "picture");
    // Both previews delivered the picture without the download call, so the content came by way of
    // the link.
    EXPECT_EQ(server_->Count(".*/download"), 0);

    // The 410 plays a link that has run out. The caller must not notice: the preview still has to
    // give the picture.
    server_->Inject("GET .*", {410});
    EXPECT_EQ(client_->Preview(item), "picture");
    EXPECT_EQ(server_->Count(".*/get_temporary_link"), 1);
}

TEST_F(Dropbox, BeginsAListingAgainWhenItIsReset) {
    server_->Inject(".*/continue", json_response(409, {{"error_summary", "reset/.."}}));
    EXPECT_EQ(RemoteFile("file").Size, 6);
}

TEST_F(Dropbox, TakesNoNameForAPath) {
    // With "a/" already in the drive, "a/b" would make sense as a path. CreateFolder takes a name,
    // though, and must throw instead of making "b" inside "a/".
    server_->drive.Put("a/");
    EXPECT_THROW(client_->CreateFolder(nullptr, "a/b"), Exception);
}

// One 410 must lead to a fresh listing that still finds the file. A hundred in a row must end in
// ECloudRefusal, so the restarts need a bound.
TEST_F(OneDrive, BeginsAListingAgainWhenItIsGoneButNotForEver) {
    server_->Inject(".*/delta", {410});
    EXPECT_EQ(RemoteFile("file").Size, 6);

    server_->Inject(".*/delta", {410}, 100);
    EXPECT_THROW(client_->GetDriveInfo(), ECloudRefusal);
}

// The server claims success after 8,388,608 bytes (8 << 20) of a file of 20,971,520 (20 << 20). A
// status of 200 with a plausible item is not enough: the client has to compare the size reported
// with the size it set out to send.
TEST_F(Google, TakesNoEarlyEndOfAnUploadForDone) {
    QList<qint64> positions;
    QObject::connect(client_.get(), &TCloudStorage::OnUploadProgress,
                     [&](const QString&, qint64 position) { positions.append(position); });
    server_->Inject("PUT /upload/.*", json_response(200, {{"id", "early"},
                                                          {"name", "big"},
                                                          {"size", "8388608"},
                                                          {"parents", QJsonArray{"root"}}}));
    EXPECT_THAT(raised_message(
                    [&] { client_->Upload(nullptr, LocalFile("big", QByteArray(20 << 20, 'b'))); }),
                HasSubstr("holds 8,388,608 bytes for the 20,971,520 of \"big\""));
    // Progress must stop at what the server holds, 8 << 20, and not jump to the full size before
    // the error is raised.
    EXPECT_EQ(positions.last(), 8 << 20);
}

/// Answers every request with `answer`, whole, and closes.
class RawServer {
public:
    // Given no port, listen picks a free one, which Origin then reports. The slots run on the
    // thread that made the server, so it answers only while something there, such as a waiting
    // Send, runs the event loop.
    explicit RawServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The blank line ends the request's headers. A body that arrives in a later read
                // has no such line, so it is neither counted nor answered as a request of its own.
                if (!socket->readAll().contains("\r\n\r\n")) return;
                ++requests;
                socket->write(answer_);
                // Qt closes the socket only after the bytes still waiting have been written, so
                // the answer is not cut short.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString Origin() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

    int requests = 0;

private:
    // Declared before the server because members are destroyed in reverse: the server and the
    // sockets it owns go first, while the answer their slots use still exists.
    QByteArray answer_;
    QTcpServer server_;
};

TEST(HttpClient, ReadsPastInterimAnswersOnBothPaths) {
    const RawServer server(
        "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
    HttpClient client(std::chrono::seconds(60), true);
    // GET and POST travel by different ways inside the client, so each must skip the 102 and the
    // 103 and report only the final 200 with its body.
    for (const QByteArray method : {"GET", "POST"}) {
        const HttpReply reply = client.Send({method, server.Origin() + "/x", {}, "body"});
        EXPECT_EQ(reply.status, 200) << method.toStdString();
        EXPECT_EQ(reply.body, "done") << method.toStdString();
    }
}

TEST(HttpClient, AsksAgainAfterAnInterimAnswerOnlyWhereThatIsSafe) {
    // Qt's way, for a body that goes to a sink, has carried the request out by then.
    RawServer server("HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpClient client(std::chrono::seconds(60), true);
    HttpRequest request = {.method = "POST",
                           .url = server.Origin() + "/x",
                           .repeatable = false,
                           .sink = [](const QByteArray&) {}};
    // The request may not be repeated, so the client must report the reply as lost and not send it
    // a second time. The count of one proves that it did not.
    EXPECT_THROW((void)client.Send(request), ECloudReplyLost);
    EXPECT_EQ(server.requests, 1);
    request.repeatable = true;
    EXPECT_EQ(client.Send(request).status, 200);
    // One request from the refused try, plus two from this one: the first loses its reply to the
    // interim answer, the second fetches it.
    EXPECT_EQ(server.requests, 3);
}

TEST(HttpClient, RefusesPlainHttpUnlessAllowed) {
    const LoopbackServer server([](const Request&) { return Response(); });
    HttpClient client(std::chrono::seconds(60), false);
    EXPECT_THAT(raised_message([&] {
                    (void)client.Send({"GET", server.Origin()});
                }),
                HasSubstr("not secure"));
}

TEST(ReplyReader, TakesABodyByLengthByChunksOrToTheClose) {
    const std::pair<QByteArray, QByteArray> answers[] = {
        {"HTTP/1.1 201 Created\r\nContent-Length: 5\r\nX-A: 1\r\nx-a: 2\r\n\r\nhello", "hello"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "3;note\r\nhel\r\n2\r\nlo\r\n0\r\nTrailer: t\r\n\r\n",
         "hello"},
        {"HTTP/1.0 200 OK\r\n\r\nhello", "hello"},
        {"HTTP/1.1 204 No Content\r\n\r\n", ""},
        // An interim answer that nobody asked for comes before the answer.
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhello",
         "hello"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", "hello"},
    };
    for (const auto& [answer, body] : answers) {
        // A byte at a time, as a slow network may bring it.
        ReplyReader reader("host", 100);
        // Keeps the verdict on the last byte only. A body without a length, as in the HTTP/1.0
        // case, is never complete by itself, so there Closed must accept the end of the connection
        // as the end of the body.
        bool complete = false;
        for (const char byte : answer) complete = reader.Take(QByteArrayView(&byte, 1));
        EXPECT_TRUE(complete || reader.Closed()) << answer.toStdString();
        EXPECT_EQ(reader.Reply().body, body);
    }
    ReplyReader reader("host", 100);
    // A folded line goes on with the header before.
    reader.Take(
        "HTTP/1.1 201 Created\r\nX-A: 1\r\nx-a: 2\r\nX-B: one\r\n \t two\r\nContent-Length: "
        "0\r\n\r\n");
    EXPECT_EQ(reader.Reply().status, 201);
    // Header names are matched without regard to case, and values under one name are joined in the
    // order they came.
    EXPECT_EQ(reader.Reply().headers["x-a"], "1, 2");
    EXPECT_EQ(reader.Reply().headers["x-b"], "one two");
    EXPECT_TRUE(reader.KeepsConnection());
    // Nor where the server closes, or may, nor when more follows than the answer.
    for (const QByteArray closes :
         {"HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",
          "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nmore"}) {
        ReplyReader closing("host", 100);
        // The answer counts as complete even with "more" behind it. The surplus only rules out
        // using the connection again.
        EXPECT_TRUE(closing.Take(closes));
        EXPECT_FALSE(closing.KeepsConnection()) << closes.toStdString();
    }

    // The reader's limit of 100 is for the body as a whole. A declared length of 101 fails before
    // any body arrives, and two chunks of hex 40, 64 bytes each, fail together at 128 though
    // either alone would fit. Headers, trailers and interim answers have a bound of their own:
    // 70,000, 120,000 and 125,000 bytes are all too much.
    const std::pair<QByteArray, const char*> refused[] = {
        {"SSH-2.0-OpenSSH\r\n\r\n", "The answer from host is not HTTP."},
        {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n", "The answer from host is not HTTP."},
        {"HTTP/1.1 200 OK\r\n folded: first\r\n\r\n", "The answer from host is not HTTP."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", "The answer from host is too long."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
         "The answer from host is not HTTP."},
        {"HTTP/1.1 101 Switching Protocols\r\n\r\n", "The answer from host is not HTTP."},
        // Trailers, or interim answers, without end.
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" +
             QByteArray("X: y\r\n").repeated(20'000),
         "The answer from host is too long."},
        {QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(5'000),
         "The answer from host is too long."},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         "The answer from host is not HTTP."},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "40\r\n" +
             QByteArray(64, 'x') + "\r\n40\r\n" + QByteArray(64, 'x'),
         "The answer from host is too long."},
        {"HTTP/1.1 200 OK\r\n" + QByteArray(70'000, 'h'), "The answer from host is too long."},
    };
    for (const auto& [answer, message] : refused) {
        ReplyReader bad("host", 100);
        EXPECT_EQ(raised_message([&] { bad.Take(answer); }), message)
            << answer.left(60).toStdString();
    }
}

TEST(CloudItem, ALocalNameStaysInItsFolder) {
    // Only the part after the last slash or backslash survives. Where that part is empty or "..",
    // as for "a/" and "a/..", the fixed name "download" takes its place.
    const std::pair<const char*, const char*> cases[] = {{"notes.txt.enc", "notes.txt.enc"},
                                                         {"../../.profile", ".profile"},
                                                         {"/etc/passwd", "passwd"},
                                                         {"..\\x", "x"},
                                                         {"a/..", "download"},
                                                         {"a/", "download"}};
    for (const auto& [cloud, local] : cases) EXPECT_EQ(local_name(cloud), local);
}

}  // namespace
}  // namespace vexlo::test
