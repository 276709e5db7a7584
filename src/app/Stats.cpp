#include "app/Stats.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace Stats {

namespace {

constexpr double msPerMinute = 60000.0;
constexpr qint64 msPerDay = 86400000;
constexpr qint64 msPerHour = 3600000;

// Local calendar days and hours of instants in one time zone. Looking up a
// zone's offset is slow, so the offset is kept with the span between the
// zone's transitions it holds for; a history walked in time order asks the
// zone again only when it crosses a daylight-saving change.
class LocalClock {
public:
    explicit LocalClock(const QTimeZone& zone)
        : zone_(zone)
    {
    }

    // Days since 1 January 1970 of the local date of the instant.
    qint64 day(double atMs) { return floorDiv(local(atMs), msPerDay); }
    int hour(double atMs)
    {
        const qint64 t = local(atMs);
        return int((t - floorDiv(t, msPerDay) * msPerDay) / msPerHour);
    }
    // 0 is Sunday.
    static int weekdayRow(qint64 day) { return int(((day + 4) % 7 + 7) % 7); }

    QDateTime startOfDay(qint64 day) const { return epochDate().addDays(day).startOfDay(zone_); }

private:
    static QDate epochDate() { return QDate(1970, 1, 1); }

    static qint64 floorDiv(qint64 a, qint64 b)
    {
        const qint64 q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    static qint64 toMs(double atMs)
    {
        constexpr double limit = 8.64e15; // the range of dates a clock can show
        if (!(atMs > -limit))
            return qint64(-limit);
        if (!(atMs < limit))
            return qint64(limit);
        return qint64(std::floor(atMs));
    }

    qint64 local(double atMs)
    {
        const qint64 ms = toMs(atMs);
        if (ms < from_ || ms >= until_)
            lookUp(ms);
        return ms + offsetMs_;
    }

    void lookUp(qint64 ms)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        offsetMs_ = qint64(zone_.offsetFromUtc(at)) * 1000;
        from_ = std::numeric_limits<qint64>::min();
        until_ = std::numeric_limits<qint64>::max();
        if (!zone_.hasTransitions())
            return;
        // The last change at or before the instant, and the first after it.
        const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = zone_.nextTransition(at);
        if (previous.atUtc.isValid())
            from_ = previous.atUtc.toMSecsSinceEpoch();
        if (next.atUtc.isValid())
            until_ = next.atUtc.toMSecsSinceEpoch();
        if (from_ > ms || until_ <= ms) { // an odd answer: keep this instant only
            from_ = ms;
            until_ = ms + 1;
        }
    }

    QTimeZone zone_;
    qint64 offsetMs_ = 0;
    qint64 from_ = 0;
    qint64 until_ = 0; // empty until the first look-up
};

bool isTimed(const HistoryEntry& e)
{
    return e.words >= 1 && e.speakMs + e.procMs > 0;
}

bool isDated(const HistoryEntry& e)
{
    return e.at > 0;
}

double talkMs(const HistoryEntry& e)
{
    return e.activeMs > 0 ? e.activeMs : e.speakMs;
}

double voiceMs(const HistoryEntry& e)
{
    return e.procMs + talkMs(e);
}

// Double to integer, toward zero; what does not fit (or is not a number) is 0
// or held at the largest integer.
qint64 truncated(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double limit = 9.2e18;
    if (x >= limit)
        return std::numeric_limits<qint64>::max();
    if (x <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(x);
}

// Σ words / (Σ ms / 60 000) over the timed entries, truncated; 0 without time.
template <typename Ms>
qint64 wordsPerMinute(const QList<HistoryEntry>& entries, Ms ms)
{
    qint64 words = 0;
    double total = 0;
    for (const HistoryEntry& e : entries) {
        if (!isTimed(e))
            continue;
        words += e.words;
        total += ms(e);
    }
    const double minutes = total / msPerMinute;
    if (!(minutes > 0))
        return 0;
    return truncated(double(words) / minutes);
}

qint64 typingSpeed(qint64 typingWpm)
{
    return std::max<qint64>(typingWpm, 1);
}

// Unicode scalar order of the canonical forms.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

} // namespace

QList<HistoryEntry> timed(const QList<HistoryEntry>& entries)
{
    QList<HistoryEntry> out;
    for (const HistoryEntry& e : entries)
        if (isTimed(e))
            out.append(e);
    return out;
}

qint64 pipelineWPM(const QList<HistoryEntry>& entries)
{
    return wordsPerMinute(entries, [](const HistoryEntry& e) { return e.speakMs + e.procMs; });
}

qint64 speakingWPM(const QList<HistoryEntry>& entries)
{
    return wordsPerMinute(entries, talkMs);
}

qint64 effectiveWPM(const QList<HistoryEntry>& entries)
{
    return wordsPerMinute(entries, voiceMs);
}

// The sum of one timing field over the timed entries, in minutes.
static double timedMinutes(const QList<HistoryEntry>& entries, double HistoryEntry::*field)
{
    double total = 0;
    for (const HistoryEntry& e : entries)
        if (isTimed(e))
            total += e.*field;
    return total / msPerMinute;
}

double speakMinutes(const QList<HistoryEntry>& entries)
{
    return timedMinutes(entries, &HistoryEntry::speakMs);
}

double procMinutes(const QList<HistoryEntry>& entries)
{
    return timedMinutes(entries, &HistoryEntry::procMs);
}

double voiceMinutes(const QList<HistoryEntry>& entries)
{
    double total = 0;
    for (const HistoryEntry& e : entries)
        if (isTimed(e))
            total += voiceMs(e);
    return total / msPerMinute;
}

double flowRatio(const QList<HistoryEntry>& entries)
{
    double active = 0;
    double speak = 0;
    for (const HistoryEntry& e : entries) {
        if (e.activeMs > 0 && e.speakMs > 0) {
            active += e.activeMs;
            speak += e.speakMs;
        }
    }
    return speak > 0 ? active / speak : 0;
}

qint64 timeSavedMinutes(qint64 words, double voice, qint64 typingWpm)
{
    const double x = (double(words) / double(typingSpeed(typingWpm)) * msPerMinute - voice) / msPerMinute;
    return std::max<qint64>(truncated(x), 0);
}

qint64 timeSavedMinutes(const QList<HistoryEntry>& entries, qint64 typingWpm)
{
    qint64 words = 0;
    double voice = 0;
    for (const HistoryEntry& e : entries) {
        if (!isTimed(e))
            continue;
        words += e.words;
        voice += voiceMs(e);
    }
    return timeSavedMinutes(words, voice, typingWpm);
}

double windowedSpeedMultiplier(const QList<HistoryEntry>& entries, int days, qint64 typingWpm,
    const QTimeZone& zone, const QDateTime& now)
{
    LocalClock clock(zone);
    const qint64 today = clock.day(double(now.toMSecsSinceEpoch()));
    qint64 words = 0;
    double voice = 0;
    for (const HistoryEntry& e : entries) {
        if (!isTimed(e) || !isDated(e))
            continue;
        const qint64 distance = today - clock.day(e.at);
        if (distance < 0 || distance >= days)
            continue;
        words += e.words;
        voice += voiceMs(e);
    }
    const double minutes = voice / msPerMinute;
    const double wpm = minutes > 0 ? double(words) / minutes : 0;
    return wpm / double(typingSpeed(typingWpm));
}

qint64 longestDictationWords(const QList<HistoryEntry>& entries)
{
    qint64 longest = 0;
    for (const HistoryEntry& e : entries)
        longest = std::max(longest, e.words);
    return longest;
}

qint64 longestDictationSeconds(const QList<HistoryEntry>& entries)
{
    double longest = 0;
    for (const HistoryEntry& e : entries)
        if (e.speakMs > longest)
            longest = e.speakMs;
    return truncated(longest / 1000);
}

qint64 avgWordsPerDictation(const QList<HistoryEntry>& entries)
{
    qint64 words = 0;
    qint64 count = 0;
    for (const HistoryEntry& e : entries) {
        if (e.words > 0) {
            words += e.words;
            ++count;
        }
    }
    return count > 0 ? words / count : 0;
}

QString totalDictationTime(const QList<HistoryEntry>& entries)
{
    double ms = 0;
    for (const HistoryEntry& e : entries)
        ms += e.speakMs;
    const qint64 s = truncated(ms / 1000);
    if (s < 1)
        return QStringLiteral("\u2014");
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg(s % 3600 / 60);
}

std::optional<ProductiveDay> mostProductiveDay(const QList<HistoryEntry>& entries, const QTimeZone& zone)
{
    LocalClock clock(zone);
    std::unordered_map<qint64, qint64> perDay;
    for (const HistoryEntry& e : entries)
        if (isDated(e))
            perDay[clock.day(e.at)] += e.words;
    std::optional<std::pair<qint64, qint64>> best;
    for (const auto& [day, words] : perDay) {
        if (!best || words > best->second || (words == best->second && day < best->first))
            best = std::make_pair(day, words);
    }
    if (!best || best->second <= 0)
        return std::nullopt;
    return ProductiveDay{clock.startOfDay(best->first), best->second};
}

QList<AppCount> appCounts(const QList<HistoryEntry>& entries)
{
    // Canonically equal names are one application.
    QHash<QString, qint64> counts;
    QHash<QString, QString> canonical;
    for (const HistoryEntry& e : entries) {
        if (e.app.isEmpty())
            continue;
        auto known = canonical.constFind(e.app);
        if (known == canonical.constEnd())
            known = canonical.insert(e.app, e.app.normalized(QString::NormalizationForm_C));
        ++counts[*known];
    }
    QList<AppCount> out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    std::sort(out.begin(), out.end(), [](const AppCount& a, const AppCount& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return codePointLess(a.app, b.app);
    });
    return out;
}

QList<TrendPoint> dailyTrend(const QList<HistoryEntry>& entries, int days, qint64 typingWpm,
    const QTimeZone& zone, const QDateTime& now)
{
    const int n = std::max(days, 0);
    LocalClock clock(zone);
    const qint64 today = clock.day(double(now.toMSecsSinceEpoch()));
    std::vector<qint64> words(n, 0);
    std::vector<double> voice(n, 0);
    std::vector<qint64> dictations(n, 0);
    for (const HistoryEntry& e : entries) {
        if (!isTimed(e) || !isDated(e))
            continue;
        const qint64 distance = today - clock.day(e.at);
        if (distance < 0 || distance >= n)
            continue;
        const qint64 i = n - 1 - distance;
        words[i] += e.words;
        voice[i] += voiceMs(e);
        dictations[i] += 1;
    }
    const double t = double(typingSpeed(typingWpm));
    QList<TrendPoint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double w = double(words[i]);
        const double c = voice[i] / msPerMinute;
        const double saved = w / t - c;
        TrendPoint point;
        point.day = clock.startOfDay(today + i - (n - 1));
        point.minutesSaved = saved >= 0 ? saved : 0;
        point.avgWords = dictations[i] >= 1 ? w / double(dictations[i]) : 0;
        point.speedMultiplier = c > 0 ? w / c / t : 0;
        point.dictations = dictations[i];
        out.append(point);
    }
    return out;
}

QList<qint64> wordsPerDay(const QList<HistoryEntry>& entries, int days, const QTimeZone& zone, const QDateTime& now)
{
    const int n = std::max(days, 0);
    LocalClock clock(zone);
    const qint64 today = clock.day(double(now.toMSecsSinceEpoch()));
    QList<qint64> out(n, 0);
    for (const HistoryEntry& e : entries) {
        if (!isDated(e))
            continue;
        const qint64 distance = today - clock.day(e.at);
        if (distance >= 0 && distance < n)
            out[n - 1 - distance] += e.words;
    }
    return out;
}

std::array<qint64, 24> hourCounts(const QList<HistoryEntry>& entries, const QTimeZone& zone)
{
    LocalClock clock(zone);
    std::array<qint64, 24> counts {};
    for (const HistoryEntry& e : entries)
        if (isDated(e))
            ++counts[clock.hour(e.at)];
    return counts;
}

std::optional<int> busiestHour(const QList<HistoryEntry>& entries, const QTimeZone& zone)
{
    const std::array<qint64, 24> counts = hourCounts(entries, zone);
    int best = 0;
    for (int h = 1; h < 24; ++h)
        if (counts[h] > counts[best])
            best = h;
    if (counts[best] < 1)
        return std::nullopt;
    return best;
}

std::array<std::array<qint64, 24>, 7> hourWeekdayCounts(const QList<HistoryEntry>& entries, const QTimeZone& zone)
{
    LocalClock clock(zone);
    std::array<std::array<qint64, 24>, 7> counts {};
    for (const HistoryEntry& e : entries)
        if (isDated(e))
            ++counts[LocalClock::weekdayRow(clock.day(e.at))][clock.hour(e.at)];
    return counts;
}

qint64 activeDayStreak(const QList<HistoryEntry>& entries, const QTimeZone& zone, const QDateTime& now)
{
    LocalClock clock(zone);
    std::unordered_set<qint64> days;
    for (const HistoryEntry& e : entries)
        if (isDated(e))
            days.insert(clock.day(e.at));
    if (days.empty())
        return 0;
    qint64 cursor = clock.day(double(now.toMSecsSinceEpoch()));
    if (!days.count(cursor))
        --cursor;
    qint64 streak = 0;
    while (days.count(cursor)) {
        ++streak;
        --cursor;
    }
    return streak;
}

double consistency(const QList<HistoryEntry>& entries, const QTimeZone& zone)
{
    LocalClock clock(zone);
    std::unordered_set<qint64> days;
    double first = 0;
    double last = 0;
    for (const HistoryEntry& e : entries) {
        if (!isDated(e))
            continue;
        if (days.empty() || e.at < first)
            first = e.at;
        if (days.empty() || e.at > last)
            last = e.at;
        days.insert(clock.day(e.at));
    }
    if (days.empty())
        return 0;
    const qint64 span = clock.day(last) - clock.day(first);
    if (span + 1 <= 0)
        return 0;
    return double(days.size()) / double(span + 1);
}

std::optional<double> weekOverWeekChange(const QList<double>& values, bool ignoringZeros)
{
    const qsizetype count = values.size();
    if (count < 14)
        return std::nullopt;
    const auto mean = [&](qsizetype from, qsizetype to) -> std::optional<double> {
        double sum = 0;
        int n = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (ignoringZeros && !(values[i] > 0))
                continue;
            sum += values[i];
            ++n;
        }
        if (n == 0)
            return std::nullopt;
        return sum / n;
    };
    const std::optional<double> recent = mean(count - 7, count);
    const std::optional<double> previous = mean(count - 14, count - 7);
    if (!recent || !previous || !(*previous > 0))
        return std::nullopt;
    return (*recent - *previous) / *previous * 100;
}

double activeMean(const QList<double>& values)
{
    double sum = 0;
    int n = 0;
    for (double v : values) {
        if (v > 0) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? sum / n : 0;
}

} // namespace Stats
