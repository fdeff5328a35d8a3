#include <QRegularExpression>
#include <QUrlQuery>

#include "tests/platform/cloud/CloudTest.h"

namespace vexlo::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SigningIn : public EachService {
protected:
    // Tokens are dropped on both sides, so a test that later finds the client signed in owes it to
    // its own sign-in.
    SigningIn() {
        server_->RevokeTokens();
        client_->ClearTokens();
        QObject::connect(client_.get(), &TCloudStorage::OnReceivedAccessToken,
                         [this] { events_ << "token"; });
        QObject::connect(client_.get(), &TCloudStorage::OnAuthFormClose,
                         [this] { events_ << "closed"; });
    }

    /// Where the service sends the browser once the user has agreed.
    QString Consent(const SignIn& sign_in) {
        const QString page = browser_.Send({"GET", sign_in.Address()}).body;
        // The link on the page carries the redirect percent-encoded in "to", up to the closing
        // quote, so it must be decoded before use.
        const QString link = QRegularExpression("to=([^\"]+)").match(page).captured(1);
        return QUrl::fromPercentEncoding(link.toLatin1());
    }

    void Visit(SignIn& sign_in, const QString& address) {
        // A sign-in that catches the address itself needs no request. Otherwise the browser really
        // fetches it, which is how a listening sign-in gets it.
        if (!sign_in.Catch(address)) (void)browser_.Send({"GET", address});
    }

    void Agree(SignIn& sign_in) { Visit(sign_in, Consent(sign_in)); }

    HttpClient browser_{std::chrono::seconds(60), true};
    QStringList events_;
};
INSTANTIATE_TEST_SUITE_P(, SigningIn, EachService::All(), testing::PrintToStringParamName());

TEST_P(SigningIn, GivesTokensThatAreKeptSealedUntilCleared) {
    EXPECT_FALSE(client_->TestTokens() || client_->RefreshAccess());
    client_->DoAuth([&](SignIn& sign_in) { Agree(sign_in); });
    EXPECT_THAT(events_, ElementsAre("token", "closed"));

    namespace fs = std::filesystem;
    // The file is opened up to everyone first, so the owner-only rights found afterwards must come
    // from SaveTokens.
    fs::permissions(to_path(token_path_), fs::perms::all);
    client_->SaveTokens();
    EXPECT_EQ(fs::status(to_path(token_path_)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    const QByteArray file = ContentOf(token_path_);
    EXPECT_TRUE(file.startsWith("[TOKENS]\n"));
    // Each piece is searched both as it stands and decoded from Base64, since encoding alone would
    // hide the mark without sealing anything.
    for (const QByteArray& word : file.split('=')) {
        EXPECT_FALSE((word + QByteArray::fromBase64(word)).contains(StandIn::secret_mark));
    }

    Restart(server_->Endpoint());
    EXPECT_TRUE(client_->TestTokens());
    client_->ClearTokens();
    // Loading again after the clearing shows that the tokens are gone from the file too, not just
    // from memory.
    client_->LoadTokens();
    EXPECT_FALSE(client_->TestTokens() || client_->RefreshAccess());

    write_file(to_path(token_path_), bytes_of("[TOKENS]\nAccessToken=damaged\n"));
    client_->LoadTokens();
    EXPECT_FALSE(client_->TestTokens());
}

TEST_P(SigningIn, IgnoresARedirectWithAnotherState) {
    client_->DoAuth([&](SignIn& sign_in) {
        const QString redirect = Consent(sign_in);
        // One redirect has a character added at its end, the other is cut off before "&state".
        // Neither may lead to a token request.
        Visit(sign_in, redirect + "x");
        Visit(sign_in, redirect.section("&state", 0, 0));
    });
    EXPECT_THAT(events_, ElementsAre("closed"));
    EXPECT_EQ(server_->Count("POST /oauth2/token"), 0);
}

TEST_P(SigningIn, TellsWhyItWasRefused) {
    // Only the code is replaced, so the state still matches and the refusal itself gets read. The
    // plus in "Said+no" must come out as a space.
    const auto deny = [&](SignIn& sign_in) {
        Visit(sign_in, Consent(sign_in).replace(QRegularExpression("code=[^&]+"),
                                                "error=access_denied&error_description=Said+no"));
    };
    EXPECT_EQ(raised_message([&] { client_->DoAuth(deny); }), "The sign-in was refused: Said no");

    server_->Inject("POST /oauth2/token", json_response(400, {{"error", "invalid_client"}}));
    EXPECT_THAT(raised_message([&] { client_->DoAuth([&](SignIn& sign_in) { Agree(sign_in); }); }),
                HasSubstr("invalid_client"));
    // The form closes after each failure, whether consent or the token request was refused, and no
    // token is announced.
    EXPECT_THAT(events_, ElementsAre("closed", "closed"));
}

TEST(SignInListener, BindsLoopbackOnlyAndReportsATakenPort) {
    const OAuthDialect dialect = {.authorize_fields = {}, .listens = true};
    const auto redirect_of = [](const SignIn& sign_in) {
        return QUrlQuery(sign_in.Address()).queryItemValue("redirect_uri", QUrl::FullyDecoded);
    };
    // Port 0 lets the system choose, and the redirect address then names the real port. This
    // object must stay alive, as it holds the port that the second sign-in fails to get.
    const SignIn first(dialect, "https://service.invalid/", "http://localhost:0/", "key");
    const QString redirect = redirect_of(first);
    EXPECT_THAT(
        raised_message([&] { SignIn(dialect, "https://service.invalid/", redirect, "key"); }),
        HasSubstr("Cannot wait for the sign-in on port"));
#ifdef Q_OS_LINUX
    // A listener on every address would hold the same port of 127.0.0.2 too. Other tests running
    // at the same time may hold one such port by chance, never those of five listeners in a row.
    bool free_beside = false;
    for (int attempt = 0; attempt < 5 && !free_beside; ++attempt) {
        const SignIn listener(dialect, "https://service.invalid/", "http://localhost:0/", "key");
        free_beside =
            QTcpServer().listen(QHostAddress("127.0.0.2"), QUrl(redirect_of(listener)).port());
    }
    EXPECT_TRUE(free_beside);
#endif
}

}  // namespace
}  // namespace vexlo::test
