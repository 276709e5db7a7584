#include "ui/screens/stats/StatsScreenModel.h"

#include "app/Stats.h"
#include "llm/CleanupStyles.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString dash = QStringLiteral("\u2014");

// Rounded half away from zero.
qint64 rounded(double v)
{
    return qint64(std::round(v));
}

QVariant changeValue(const std::optional<double>& change)
{
    return change ? QVariant(*change) : QVariant();
}

QList<double> column(const QList<Stats::TrendPoint>& trend, double Stats::TrendPoint::*field)
{
    QList<double> out;
    out.reserve(trend.size());
    for (const Stats::TrendPoint& p : trend)
        out.append(p.*field);
    return out;
}

// The last seven of the values shown in a chart (all of them when fewer).
QList<double> recent(const QList<double>& values, const QList<bool>& shown)
{
    QList<double> kept;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (shown.isEmpty() || shown[i])
            kept.append(values[i]);
    }
    return kept.mid(std::max<qsizetype>(kept.size() - 7, 0));
}

} // namespace

StatsScreenModel::StatsScreenModel(QObject* parent)
    : QObject(parent)
    , clock_([] { return QDateTime::currentDateTime(); })
{
    recompute();
}

void StatsScreenModel::setModel(DictationModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &DictationModel::historyChanged, this, &StatsScreenModel::recompute);
        connect(model_, &DictationModel::configChanged, this, &StatsScreenModel::recompute);
    }
    recompute();
    Q_EMIT modelChanged();
}

void StatsScreenModel::setTimeZone(const QTimeZone& zone)
{
    zone_ = zone;
    recompute();
}

void StatsScreenModel::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
    recompute();
}

QString StatsScreenModel::minutesText(qint64 m)
{
    if (m < 1)
        return tr("0 min");
    if (m <= 59)
        return tr("%1 min").arg(m);
    return tr("%1h %2m").arg(m / 60).arg(m % 60);
}

QString StatsScreenModel::hoursText(double h)
{
    if (h >= 1)
        return tr("%1 hours").arg(QString::asprintf("%.1f", h));
    return tr("%1 minutes").arg(rounded(h * 60));
}

QString StatsScreenModel::secsText(qint64 s)
{
    if (s < 60)
        return tr("%1s").arg(s);
    return tr("%1m %2s").arg(s / 60).arg(s % 60);
}

QString StatsScreenModel::pct(double x)
{
    if (!(x > 0))
        return dash;
    return tr("%1%").arg(rounded(x * 100));
}

QString StatsScreenModel::perDayText(double minutes)
{
    if (minutes >= 10)
        return tr("%1m").arg(rounded(minutes));
    return QString::asprintf("%.1fm", minutes);
}

QString StatsScreenModel::busiestText(int hour)
{
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    const QString part = QString::number(twelve) + (hour < 12 ? QLatin1Char('a') : QLatin1Char('p'));
    return tr("busiest %1").arg(part);
}

StatsScreenModel::VsTyping StatsScreenModel::vsTyping(const QList<HistoryEntry>& history, qint64 typingWpm,
    double multiplier)
{
    qint64 words = 0;
    for (const HistoryEntry& e : history)
        words += e.words;
    const qint64 saved = Stats::timeSavedMinutes(history, typingWpm);
    const QString spoken = QLocale().toString(words);
    const QString typing = hoursText(double(words) / double(std::max<qint64>(typingWpm, 1)) / 60);
    VsTyping out;
    out.minutesSaved = saved;
    out.timeSaved = saved < 1 ? dash : minutesText(saved);
    out.faster = multiplier < 1 ? dash : QString::asprintf("%.1f\u00d7", multiplier);
    if (saved >= 1 || words == 0) {
        out.sentence = tr("%1 words spoken \u2014 about %2 of typing at %3 wpm you didn't do.")
                           .arg(spoken, typing)
                           .arg(typingWpm);
    } else {
        // Under a minute in seconds, so neither reads "0 minutes".
        const auto took = [](double minutes) {
            return minutes < 1 ? tr("%1 seconds").arg(rounded(minutes * 60)) : hoursText(minutes / 60);
        };
        out.sentence = tr("%1 words spoken \u2014 about %2 of typing at %3 wpm; talking and processing them took "
                          "about %4.")
                           .arg(spoken, took(double(words) / double(std::max<qint64>(typingWpm, 1))))
                           .arg(typingWpm)
                           .arg(took(Stats::voiceMinutes(history)));
    }
    return out;
}

QString StatsScreenModel::modeName(const QString& mode)
{
    if (mode.isEmpty())
        return dash;
    if (mode == QLatin1String("raw"))
        return tr("Raw");
    if (mode == QLatin1String("plain-transcript"))
        return tr("Minimal");
    if (mode == QLatin1String("polished-paragraph"))
        return tr("Polished");
    if (mode == QLatin1String("polished-bullets"))
        return tr("Polished + bullets");
    return CleanupStyles::displayName(mode);
}

QString StatsScreenModel::engineLabel(const QString& model)
{
    return model.toLower().contains(QLatin1String("parakeet")) ? QStringLiteral("Parakeet") : model;
}

QList<std::pair<QString, qint64>> StatsScreenModel::distribution(const QStringList& values)
{
    QList<std::pair<QString, qint64>> out;
    QHash<QString, qsizetype> at;
    for (const QString& v : values) {
        const auto it = at.constFind(v);
        if (it == at.constEnd()) {
            at.insert(v, out.size());
            out.append({v, 1});
        } else {
            ++out[*it].second;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

void StatsScreenModel::recompute()
{
    static const QList<HistoryEntry> none;
    const QList<HistoryEntry>& history = model_ ? model_->history() : none;
    const qint64 typing = model_ ? model_->config().typingWpm : 40;
    const QDateTime now = clock_();
    const QLocale locale;

    hasHistory_ = !history.isEmpty();
    typingWpm_ = typing;
    typingLabel_ = tr("Your typing speed: %1 wpm").arg(typing);

    // The hero.
    qint64 words = 0;
    for (const HistoryEntry& e : history)
        words += e.words;
    const VsTyping vs = vsTyping(history, typing, model_ ? model_->speedMultiplier() : 0);
    timeSaved_ = vs.timeSaved;
    savedSentence_ = vs.sentence;
    const QList<Stats::TrendPoint> trend = Stats::dailyTrend(history, 30, typing, zone_, now);
    dayNames_.clear();
    for (const Stats::TrendPoint& p : trend)
        dayNames_.append(locale.toString(p.day.date(), QStringLiteral("MMM d")));
    cumulativeSaved_.clear();
    double total = 0;
    showCumulative_ = false;
    for (const Stats::TrendPoint& p : trend) {
        total += p.minutesSaved;
        cumulativeSaved_.append(total);
        showCumulative_ = showCumulative_ || (total > 0 && vs.minutesSaved >= 1);
    }

    // The trends.
    speedValues_ = column(trend, &Stats::TrendPoint::speedMultiplier);
    minutesValues_ = column(trend, &Stats::TrendPoint::minutesSaved);
    wordsValues_ = column(trend, &Stats::TrendPoint::avgWords);
    dictationDays_.clear();
    for (const Stats::TrendPoint& p : trend)
        dictationDays_.append(p.dictations > 0);
    const std::optional<double> speedChange = Stats::weekOverWeekChange(speedValues_, true);
    speedChange_ = changeValue(speedChange);
    minutesChange_ = changeValue(Stats::weekOverWeekChange(minutesValues_, false));
    wordsChange_ = changeValue(Stats::weekOverWeekChange(wordsValues_, true));
    speedHeadline_ = QString::asprintf("%.1f\u00d7", Stats::windowedSpeedMultiplier(history, 7, typing, zone_, now));
    double lastWeek = 0;
    for (double v : recent(minutesValues_, {}))
        lastWeek += v;
    minutesHeadline_ = tr("%1/day").arg(perDayText(lastWeek / 7));
    wordsHeadline_ = QString::number(rounded(Stats::activeMean(recent(wordsValues_, dictationDays_))));
    trendCaption_ = tr("\u201cFaster than typing\u201d is your words \u00f7 the time they cost you (talking + processing, "
                       "thinking pauses excluded) against typing at %1 wpm. The all-time card up top uses the same "
                       "math over your whole history; this one is the last 7 days. Rate lines skip days you didn't "
                       "dictate.")
                        .arg(typing);

    // The tiles.
    const qint64 speaking = Stats::speakingWPM(history);
    tiles_.setRows({
        {tr("Dictations"), QString::number(history.size()), 0, 0, {}, {}, QStringLiteral("ink"), {}},
        {tr("Words dictated"), locale.toString(words), 0, 0, {}, {}, QStringLiteral("ink"), {}},
        {tr("Faster than typing \u00b7 all-time"), vs.faster, 0, 0, {}, {}, QStringLiteral("green"), speedChange_},
        {tr("Speaking speed (wpm)"), speaking < 1 ? dash : QString::number(speaking), 0, 0, {}, {},
         QStringLiteral("ink"), {}},
        {tr("Avg words / dictation"), QString::number(Stats::avgWordsPerDictation(history)), 0, 0, {}, {},
         QStringLiteral("ink"), {}},
        {tr("Talking vs pausing"), pct(Stats::flowRatio(history)), 0, 0, {}, {}, QStringLiteral("accent"), {}},
        {tr("Day streak"), QString::number(Stats::activeDayStreak(history, zone_, now)), 0, 0, {}, {},
         QStringLiteral("plum"), {}},
        {tr("Time spent talking"), Stats::totalDictationTime(history), 0, 0, {}, {}, QStringLiteral("ink"), {}},
    });

    // The records.
    QList<StatRowList::Row> records;
    records.append({tr("longest (words)"), QString::number(Stats::longestDictationWords(history)), 0, 0, {},
        QStringLiteral("text.alignleft"), QStringLiteral("live"), {}});
    const qint64 longestSeconds = Stats::longestDictationSeconds(history);
    if (longestSeconds >= 1)
        records.append({tr("longest (time)"), secsText(longestSeconds), 0, 0, {}, QStringLiteral("clock"),
            QStringLiteral("live"), {}});
    if (const auto best = Stats::mostProductiveDay(history, zone_))
        records.append({tr("best day \u00b7 %1").arg(locale.toString(best->day.date(), QStringLiteral("MMM d"))),
            QString::number(best->words), 0, 0, {}, QStringLiteral("flame.fill"), QStringLiteral("live"), {}});
    records.append({tr("day streak"), QString::number(Stats::activeDayStreak(history, zone_, now)), 0, 0, {},
        QStringLiteral("calendar"), QStringLiteral("live"), {}});
    const double consistency = Stats::consistency(history, zone_);
    if (consistency > 0)
        records.append({tr("show-up rate"), pct(consistency), 0, 0, {}, QStringLiteral("checkmark.seal.fill"),
            QStringLiteral("live"), {}});
    records_.setRows(records);

    // The rhythm.
    const std::optional<int> busiest = Stats::busiestHour(history, zone_);
    busiestLabel_ = busiest ? busiestText(*busiest) : QString();
    heatCells_.clear();
    for (const auto& row : Stats::hourWeekdayCounts(history, zone_))
        for (qint64 c : row)
            heatCells_.append(int(c));
    wordsPerDay_.clear();
    for (qint64 w : Stats::wordsPerDay(history, 14, zone_, now))
        wordsPerDay_.append(int(std::min<qint64>(w, std::numeric_limits<int>::max())));

    // The apps, the first eight scaled against the first.
    QList<StatRowList::Row> apps;
    const QList<Stats::AppCount> counts = Stats::appCounts(history);
    for (qsizetype i = 0; i < std::min<qsizetype>(counts.size(), 8); ++i)
        apps.append({counts[i].app, QString::number(counts[i].count), counts[i].count, counts[0].count, {}, {},
            QStringLiteral("accent"), {}});
    apps_.setRows(apps);

    Q_EMIT figuresChanged();
}

void StatsScreenModel::reload()
{
    QList<StatRowList::Row> corrections;
    for (const TrainingLog::CorrectionCount& c : TrainingLog::topCorrections(8))
        corrections.append({c.from, QString::number(c.count), c.count, 0, c.to, {}, QStringLiteral("plum"), {}});
    corrections_.setRows(corrections);

    const QList<TrainingLog::DictationLog> records = TrainingLog::dictationRecords();
    hasRecords_ = !records.isEmpty();
    qint64 transcribe = 0;
    qint64 cleanup = 0;
    guardedCount_ = 0;
    QStringList engineNames;
    QStringList styleNames;
    for (const TrainingLog::DictationLog& r : records) {
        transcribe += r.transcribeMs;
        cleanup += r.cleanupMs;
        guardedCount_ += r.guarded ? 1 : 0;
        engineNames.append(engineLabel(r.model));
        styleNames.append(modeName(r.cleanupMode));
    }
    const qint64 n = std::max<qint64>(records.size(), 1);
    transcribeMs_ = transcribe / n;
    cleanupMs_ = cleanup / n;
    transcribeLegend_ = tr("transcribe %1").arg(DictationModel::msStr(double(transcribeMs_)));
    cleanupLegend_ = tr("cleanup %1").arg(DictationModel::msStr(double(cleanupMs_)));
    const auto bars = [](const QStringList& values) {
        QList<StatRowList::Row> rows;
        const auto counted = distribution(values);
        for (const auto& [value, count] : counted)
            rows.append({value, QString::number(count), count, counted.first().second, {}, {}, QStringLiteral("plum"), {}});
        return rows;
    };
    engines_.setRows(bars(engineNames));
    styles_.setRows(bars(styleNames));
    Q_EMIT logChanged();
}

void StatsScreenModel::stepTypingSpeed(int delta)
{
    if (!model_)
        return;
    const qint64 next = std::clamp(model_->config().typingWpm + delta, minTypingWpm, maxTypingWpm);
    if (next != model_->config().typingWpm)
        model_->update(QStringLiteral("typingWpm"), QVariant(next));
}
