#include "shell/UpdateCheck.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

#ifndef VOCELLE_WEB_HOST
#define VOCELLE_WEB_HOST "https://vocelle.app"
#endif

namespace UpdateCheck {

namespace {

constexpr int defaultTimeoutMs = 8000;

QUrl& testFeed()
{
    static QUrl url;
    return url;
}

int& testTimeout()
{
    static int ms = 0;
    return ms;
}

QUrl onHost(const QString& path)
{
    QUrl url(QStringLiteral(VOCELLE_WEB_HOST));
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return false;
    }
    return true;
}

QList<QJsonObject> objects(const QJsonArray& array)
{
    QList<QJsonObject> list;
    list.reserve(array.size());
    for (const QJsonValue& element : array)
        list.append(element.toObject());
    return list;
}

bool isTrue(const QJsonObject& release, QLatin1StringView key)
{
    const QJsonValue value = release.value(key);
    return value.isBool() && value.toBool();
}

QString trimmedTag(const QString& tag)
{
    auto strip = [](QChar c) { return c == QLatin1Char('v') || c == QLatin1Char('V') || c == QLatin1Char(' '); };
    qsizetype begin = 0;
    qsizetype end = tag.size();
    while (begin < end && strip(tag[begin]))
        ++begin;
    while (end > begin && strip(tag[end - 1]))
        --end;
    return tag.mid(begin, end - begin);
}

// Errors of the way to the host (no network, no name, no answer in time,
// a proxy that would not connect), as against an answer that was no use.
bool unreached(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

} // namespace

QCoro::Task<std::optional<QString>> latestVersion(bool beta)
{
    auto reading = read(beta);
    const ReleaseFeedAnswer answer = co_await std::move(reading);
    co_return answer.version;
}

QCoro::Task<ReleaseFeedAnswer> read(bool beta)
{
    using Problem = ReleaseFeedAnswer::Problem;
    const QUrl address = feedAddress();
    if (!address.isValid() || address.isEmpty())
        co_return ReleaseFeedAnswer {std::nullopt, Problem::noAddress};
    QNetworkRequest request(address);
    request.setTransferTimeout(testTimeout() > 0 ? testTimeout() : defaultTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    auto manager = std::make_unique<QNetworkAccessManager>();
    QPointer<QNetworkReply> reply = manager->get(request);
    // Named first: GCC 12 destroys temporaries of a co_await twice.
    auto watched = qCoro(reply.data());
    auto finished = watched.waitForFinished();
    co_await finished;
    if (!reply)
        co_return ReleaseFeedAnswer {std::nullopt, Problem::offline};
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return ReleaseFeedAnswer {std::nullopt, unreached(reply->error()) ? Problem::offline : Problem::unreadable};
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return ReleaseFeedAnswer {std::nullopt, Problem::unreadable};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        co_return ReleaseFeedAnswer {std::nullopt, Problem::unreadable};
    const QJsonValue feed = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    if (!isArrayOfObjects(feed) && !isArrayOfObjects(feed.toObject().value(QLatin1StringView("releases"))))
        co_return ReleaseFeedAnswer {std::nullopt, Problem::unreadable};
    co_return ReleaseFeedAnswer {newestTag(releases(feed), beta), Problem::none};
}

QList<QJsonObject> releases(const QJsonValue& feed)
{
    if (isArrayOfObjects(feed))
        return objects(feed.toArray());
    if (feed.isObject()) {
        const QJsonValue member = feed.toObject().value(QLatin1StringView("releases"));
        if (isArrayOfObjects(member))
            return objects(member.toArray());
    }
    return {};
}

std::optional<QString> newestTag(const QList<QJsonObject>& list, bool includePrereleases)
{
    std::optional<QString> best;
    for (const QJsonObject& release : list) {
        if (isTrue(release, QLatin1StringView("draft")))
            continue;
        if (!includePrereleases && isTrue(release, QLatin1StringView("prerelease")))
            continue;
        const QJsonValue tagValue = release.value(QLatin1StringView("tag_name"));
        if (!tagValue.isString())
            continue;
        const QString tag = trimmedTag(tagValue.toString());
        if (tag.isEmpty())
            continue;
        if (!best || isNewer(tag, *best))
            best = tag;
    }
    return best;
}

QList<qint64> parts(const QString& version)
{
    QList<qint64> result;
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // The leading run of numeric characters; only ASCII digits parse.
        qsizetype run = 0;
        while (run < piece.size()) {
            char32_t cp = piece[run].unicode();
            qsizetype width = 1;
            if (piece[run].isHighSurrogate() && run + 1 < piece.size() && piece[run + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(piece[run], piece[run + 1]);
                width = 2;
            }
            if (!QChar::isNumber(cp))
                break;
            run += width;
        }
        bool ok = false;
        qint64 value = 0;
        const QStringView digits = QStringView(piece).left(run);
        bool ascii = !digits.isEmpty();
        for (QChar c : digits)
            ascii = ascii && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (ascii)
            value = digits.toLongLong(&ok);
        result.append(ok ? value : 0);
    }
    return result;
}

bool isNewer(const QString& a, const QString& b)
{
    const QList<qint64> pa = parts(a);
    const QList<qint64> pb = parts(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QString currentVersion()
{
    const QString version = QStringLiteral(VOCELLE_VERSION);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QUrl feedAddress()
{
    if (!testFeed().isEmpty())
        return testFeed();
    return onHost(QStringLiteral("/releases.json"));
}

QUrl downloadPage(bool beta)
{
    return onHost(beta ? QStringLiteral("/download/beta") : QStringLiteral("/download"));
}

QString webHost()
{
    return onHost(QString()).host();
}

void setFeedAddressForTesting(const QUrl& address)
{
    testFeed() = address;
}

void setTimeoutForTesting(int ms)
{
    testTimeout() = ms;
}

} // namespace UpdateCheck
