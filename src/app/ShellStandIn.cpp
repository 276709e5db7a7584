#include "app/ShellStandIn.h"

#include <QStringList>

#include <algorithm>

void ShellStandIn::attachHud(QObject*) { }
void ShellStandIn::showHud() { }
void ShellStandIn::hideHud() { }
void ShellStandIn::setHudClickable(bool) { }
void ShellStandIn::startUpdater(bool) { }

bool ShellStandIn::updaterConfigured() const
{
    return false;
}

void ShellStandIn::subscribeAvailable(QObject* context, std::function<void(const std::optional<QString>&)> onVersion)
{
    if (context && onVersion)
        onVersion(std::nullopt);
}

QCoro::Task<ReleaseFeedAnswer> ShellStandIn::readReleaseFeed(bool)
{
    co_return ReleaseFeedAnswer {std::nullopt, ReleaseFeedAnswer::Problem::noAddress};
}

bool ShellStandIn::isNewer(const QString& version, const QString& than)
{
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = than.split(QLatin1Char('.'));
    auto part = [](const QStringList& parts, qsizetype i) -> qint64 {
        if (i >= parts.size())
            return 0;
        qint64 n = 0;
        for (const QChar c : parts[i]) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > 99999999999LL)
                break;
            n = n * 10 + (c.unicode() - '0');
        }
        return n;
    };
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (part(a, i) != part(b, i))
            return part(a, i) > part(b, i);
    }
    return false;
}

QString ShellStandIn::currentVersion()
{
    return QStringLiteral(VOCELLE_VERSION);
}

std::optional<QString> ShellStandIn::recentCrashReport(double)
{
    return std::nullopt;
}
