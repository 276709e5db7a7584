// The release feed: choosing the newest acceptable tag, comparing versions,
// and reading the feed from a loopback HTTP server.
#include "shell/UpdateCheck.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

std::optional<QString> newest(const char* json, bool beta)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    const QJsonValue feed = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return UpdateCheck::newestTag(UpdateCheck::releases(feed), beta);
}

// Answers every request with one canned response, or never answers.
class FeedServer : public QObject {
public:
    explicit FeedServer(QByteArray response)
        : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n") || response_.isEmpty())
                        return;
                    socket->write(response_);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/releases.json").arg(server_.serverPort())); }
    const QByteArray& request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

QByteArray http(int status, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(UpdateCheck, NewestTag)
{
    const struct {
        const char* feed;
        bool beta;
        std::optional<QString> expected;
    } cases[] = {
        {R"([{"tag_name":"v1.3.0"},{"tag_name":"v1.10.0"}])", false, QStringLiteral("1.10.0")},
        {R"([{"tag_name":"v1.2"},{"tag_name":"v2.0","draft":true}])", false, QStringLiteral("1.2")},
        {R"([{"tag_name":"v1.2"},{"tag_name":"v2.0","prerelease":true}])", false, QStringLiteral("1.2")},
        {R"([{"tag_name":"v1.2"},{"tag_name":"v2.0","prerelease":true}])", true, QStringLiteral("2.0")},
        {R"({"releases":[{"tag_name":"0.9"}],"other":1})", false, QStringLiteral("0.9")},
        {R"({"other":[{"tag_name":"0.9"}]})", false, std::nullopt},
        {R"([{"tag_name":"1.0"}, 3])", false, std::nullopt},
        {R"({"releases":[{"tag_name":"1.0"}, "x"]})", false, std::nullopt},
        {R"([{"tag_name":"3.0","draft":"true","prerelease":"true"}])", false, QStringLiteral("3.0")},
        {R"([{"tag_name":" V2.0 "}])", false, QStringLiteral("2.0")},
        {R"([{"tag_name":"v"},{"tag_name":5},{"name":"1.0"}])", false, std::nullopt},
        {R"([{"tag_name":"1.2"},{"tag_name":"1.2.0"}])", false, QStringLiteral("1.2")},
        {R"([])", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newest(c.feed, c.beta), c.expected) << c.feed << " beta=" << c.beta;
    // A string or a number is no feed.
    EXPECT_TRUE(UpdateCheck::releases(QJsonValue(QStringLiteral("x"))).isEmpty());
    EXPECT_TRUE(UpdateCheck::releases(QJsonValue(4)).isEmpty());
}

TEST(UpdateCheck, IsNewer)
{
    const struct {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},   {"1.9", "1.10", false},   {"1.2", "1.2.0", false},  {"1.2.0", "1.2", false},
        {"1.2.1-beta", "1.2.1", false}, {"1.2.1-beta", "1.2", true}, {"2.0b3", "2.0", false},
        {"1..2", "1.1", true},   {".3.", "2", true},        {"x1", "0", false},       {"1", "0", true},
        {"99999999999999999999", "1", false}, {"\u0663", "1", false}, {"0.1.0", "0", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer) << c.a << " vs " << c.b;
    EXPECT_EQ(UpdateCheck::parts(QStringLiteral("1.2.1-beta")), (QList<qint64> {1, 2, 1}));
    EXPECT_EQ(UpdateCheck::parts(QStringLiteral("2.0b3")), (QList<qint64> {2, 0}));
}

// Every failure gives no version; why says whether the host was reached.
TEST(UpdateCheck, ReadsTheFeedFromTheServer)
{
    using Problem = ReleaseFeedAnswer::Problem;
    const QByteArray feed = R"({"releases":[{"tag_name":"v0.2.0"},{"tag_name":"v0.3.0","prerelease":true}]})";
    const struct {
        const char* name;
        QByteArray response;
        bool beta;
        std::optional<QString> expected;
        Problem problem;
    } cases[] = {
        {"newer", http(200, feed), false, QStringLiteral("0.2.0"), Problem::none},
        {"newer, test releases", http(200, feed), true, QStringLiteral("0.3.0"), Problem::none},
        {"same", http(200, R"([{"tag_name":"v)" + QByteArray(VOCELLE_VERSION) + R"("}])"), false,
         UpdateCheck::currentVersion(), Problem::none},
        {"no release qualifies", http(200, R"([{"tag_name":"v9","draft":true}])"), false, std::nullopt, Problem::none},
        {"malformed", http(200, "{\"releases\": [oops"), false, std::nullopt, Problem::unreadable},
        {"another shape", http(200, R"({"latest":"v9"})"), false, std::nullopt, Problem::unreadable},
        {"not found", http(404, feed), false, std::nullopt, Problem::unreadable},
        {"not modified", "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n", false, std::nullopt,
         Problem::unreadable},
        {"time-out", QByteArray(), false, std::nullopt, Problem::offline},
    };
    UpdateCheck::setTimeoutForTesting(400);
    for (const auto& c : cases) {
        FeedServer server(c.response);
        UpdateCheck::setFeedAddressForTesting(server.url());
        const std::optional<QString> found = QCoro::waitFor(UpdateCheck::latestVersion(c.beta));
        EXPECT_EQ(found, c.expected) << c.name;
        EXPECT_TRUE(server.request().startsWith("GET /releases.json ")) << c.name;
        const ReleaseFeedAnswer answer = QCoro::waitFor(UpdateCheck::read(c.beta));
        EXPECT_EQ(answer.version, c.expected) << c.name;
        EXPECT_EQ(answer.problem, c.problem) << c.name;
    }
    // Nobody listening at the address: not reached.
    quint16 closedPort = 0;
    {
        FeedServer gone(QByteArray {});
        closedPort = quint16(gone.url().port());
    }
    UpdateCheck::setFeedAddressForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1/releases.json").arg(closedPort)));
    EXPECT_EQ(QCoro::waitFor(UpdateCheck::read(false)).problem, Problem::offline);
    // Same version: found, but not newer.
    EXPECT_FALSE(UpdateCheck::isNewer(UpdateCheck::currentVersion(), UpdateCheck::currentVersion()));
    UpdateCheck::setFeedAddressForTesting(QUrl());
    UpdateCheck::setTimeoutForTesting(0);
}

TEST(UpdateCheck, Addresses)
{
    EXPECT_EQ(UpdateCheck::feedAddress().path(), QStringLiteral("/releases.json"));
    EXPECT_EQ(UpdateCheck::feedAddress().scheme(), QStringLiteral("https"));
    EXPECT_EQ(UpdateCheck::downloadPage(false).path(), QStringLiteral("/download"));
    EXPECT_EQ(UpdateCheck::downloadPage(true).path(), QStringLiteral("/download/beta"));
}
