#pragma once

#include "app/ReleaseFeedAnswer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The release feed: "releases.json" on the product's web host, a JSON array
// of releases or an object whose "releases" member is one. Finds the newest
// acceptable version tag; installing is left to the user.
namespace UpdateCheck {

// Newest acceptable tag of the feed, trimmed; none on any failure or when no
// release qualifies. Main thread; the request itself runs asynchronously.
QCoro::Task<std::optional<QString>> latestVersion(bool beta);
// The same read, saying also why it found none: the host not reached, or
// an answer that holds no readable version list.
QCoro::Task<ReleaseFeedAnswer> read(bool beta);

// The release objects of a parsed feed, else none.
QList<QJsonObject> releases(const QJsonValue& feed);
std::optional<QString> newestTag(const QList<QJsonObject>& releases, bool includePrereleases);

// Whether version `a` is strictly greater than `b`, part by part.
bool isNewer(const QString& a, const QString& b);
QList<qint64> parts(const QString& version);

// This program's own version.
QString currentVersion();

// The feed's address (the build's web host + "/releases.json") and the
// download page (+ "/download", "/beta" for test releases).
QUrl feedAddress();
QUrl downloadPage(bool beta);
// The host name of the build's web host, as texts name the website
// ("vocelle.app"); empty when the build names no usable host.
QString webHost();

// For tests: another feed address and a shorter time-out; an empty URL and
// 0 restore the built-in ones.
void setFeedAddressForTesting(const QUrl& address);
void setTimeoutForTesting(int ms);

} // namespace UpdateCheck
