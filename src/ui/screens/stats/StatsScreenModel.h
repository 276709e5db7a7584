#pragma once

#include "app/DictationModel.h"
#include "ui/screens/stats/StatRowList.h"
#include "vocabulary/TrainingLog.h"

#include <QStringList>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimeZone>
#include <QVariant>

#include <functional>

// The statistics screen's figures over the session's history: the time
// saved with its running total, the eight tiles, the records, the three
// 30-day trends, the weekday × hour map and the words of the last 14 days,
// the apps dictated into, and what the training log tells of the corrections
// and of the engine, styles and waits. History figures follow every publish
// of the session; the training log is read by reload(), each time the screen
// shows.
class StatsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* model READ model WRITE setModel NOTIFY modelChanged)

    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY figuresChanged)
    Q_PROPERTY(QString timeSaved READ timeSaved NOTIFY figuresChanged)
    Q_PROPERTY(QString savedSentence READ savedSentence NOTIFY figuresChanged)
    Q_PROPERTY(qint64 typingWpm READ typingWpm NOTIFY figuresChanged)
    Q_PROPERTY(QString typingLabel READ typingLabel NOTIFY figuresChanged)
    Q_PROPERTY(QStringList dayNames READ dayNames NOTIFY figuresChanged)
    Q_PROPERTY(QList<qreal> cumulativeSaved READ cumulativeSaved NOTIFY figuresChanged)
    Q_PROPERTY(bool showCumulative READ showCumulative NOTIFY figuresChanged)
    Q_PROPERTY(StatRowList* tiles READ tiles CONSTANT)
    Q_PROPERTY(StatRowList* records READ records CONSTANT)

    Q_PROPERTY(QList<qreal> speedValues READ speedValues NOTIFY figuresChanged)
    Q_PROPERTY(QList<qreal> minutesValues READ minutesValues NOTIFY figuresChanged)
    Q_PROPERTY(QList<qreal> wordsValues READ wordsValues NOTIFY figuresChanged)
    Q_PROPERTY(QList<bool> dictationDays READ dictationDays NOTIFY figuresChanged)
    Q_PROPERTY(QString speedHeadline READ speedHeadline NOTIFY figuresChanged)
    Q_PROPERTY(QString minutesHeadline READ minutesHeadline NOTIFY figuresChanged)
    Q_PROPERTY(QString wordsHeadline READ wordsHeadline NOTIFY figuresChanged)
    Q_PROPERTY(QVariant speedChange READ speedChange NOTIFY figuresChanged)
    Q_PROPERTY(QVariant minutesChange READ minutesChange NOTIFY figuresChanged)
    Q_PROPERTY(QVariant wordsChange READ wordsChange NOTIFY figuresChanged)
    Q_PROPERTY(QString trendCaption READ trendCaption NOTIFY figuresChanged)

    Q_PROPERTY(QString busiestLabel READ busiestLabel NOTIFY figuresChanged)
    Q_PROPERTY(QList<int> heatCells READ heatCells NOTIFY figuresChanged)
    Q_PROPERTY(QList<int> wordsPerDay READ wordsPerDay NOTIFY figuresChanged)
    Q_PROPERTY(StatRowList* apps READ apps CONSTANT)

    Q_PROPERTY(StatRowList* corrections READ corrections CONSTANT)
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY logChanged)
    Q_PROPERTY(StatRowList* engines READ engines CONSTANT)
    Q_PROPERTY(StatRowList* styles READ styles CONSTANT)
    Q_PROPERTY(qint64 transcribeMs READ transcribeMs NOTIFY logChanged)
    Q_PROPERTY(qint64 cleanupMs READ cleanupMs NOTIFY logChanged)
    Q_PROPERTY(QString transcribeLegend READ transcribeLegend NOTIFY logChanged)
    Q_PROPERTY(QString cleanupLegend READ cleanupLegend NOTIFY logChanged)
    Q_PROPERTY(qint64 guardedCount READ guardedCount NOTIFY logChanged)

public:
    static constexpr qint64 minTypingWpm = 10;
    static constexpr qint64 maxTypingWpm = 250;

    explicit StatsScreenModel(QObject* parent = nullptr);

    DictationModel* model() const { return model_; }
    void setModel(DictationModel* model);
    // Days and hours are counted in this zone (the system's by default).
    void setTimeZone(const QTimeZone& zone);
    // The clock "today" is read from (tests fix it).
    void setClock(std::function<QDateTime()> clock);

    bool hasHistory() const { return hasHistory_; }
    QString timeSaved() const { return timeSaved_; }
    QString savedSentence() const { return savedSentence_; }
    qint64 typingWpm() const { return typingWpm_; }
    QString typingLabel() const { return typingLabel_; }
    // The 30 days of the trends, oldest first, as "Mar 3".
    QStringList dayNames() const { return dayNames_; }
    QList<qreal> cumulativeSaved() const { return cumulativeSaved_; }
    bool showCumulative() const { return showCumulative_; }
    StatRowList* tiles() { return &tiles_; }
    StatRowList* records() { return &records_; }

    QList<qreal> speedValues() const { return speedValues_; }
    QList<qreal> minutesValues() const { return minutesValues_; }
    QList<qreal> wordsValues() const { return wordsValues_; }
    QList<bool> dictationDays() const { return dictationDays_; }
    QString speedHeadline() const { return speedHeadline_; }
    QString minutesHeadline() const { return minutesHeadline_; }
    QString wordsHeadline() const { return wordsHeadline_; }
    QVariant speedChange() const { return speedChange_; }
    QVariant minutesChange() const { return minutesChange_; }
    QVariant wordsChange() const { return wordsChange_; }
    QString trendCaption() const { return trendCaption_; }

    QString busiestLabel() const { return busiestLabel_; }
    QList<int> heatCells() const { return heatCells_; }
    QList<int> wordsPerDay() const { return wordsPerDay_; }
    StatRowList* apps() { return &apps_; }

    StatRowList* corrections() { return &corrections_; }
    bool hasRecords() const { return hasRecords_; }
    StatRowList* engines() { return &engines_; }
    StatRowList* styles() { return &styles_; }
    qint64 transcribeMs() const { return transcribeMs_; }
    qint64 cleanupMs() const { return cleanupMs_; }
    QString transcribeLegend() const { return transcribeLegend_; }
    QString cleanupLegend() const { return cleanupLegend_; }
    qint64 guardedCount() const { return guardedCount_; }

    // Reads the training log again: the corrections and the pipeline records.
    Q_INVOKABLE void reload();
    // Stores the typing speed, one step up or down within 10 to 250.
    Q_INVOKABLE void stepTypingSpeed(int delta);

    // The screen's number texts.
    static QString minutesText(qint64 minutes);    // "45 min", "1h 15m"
    static QString hoursText(double hours);        // "2.3 hours", "30 minutes"
    static QString secsText(qint64 seconds);       // "45s", "2m 5s"
    static QString pct(double ratio);              // "46%", "—"
    static QString perDayText(double minutes);     // "12m", "3.4m"
    static QString busiestText(int hour);          // "busiest 9a"
    static QString modeName(const QString& mode);  // a cleanup style's name, "—" for none
    static QString engineLabel(const QString& model);
    // What dictating saved against typing the same words, worked out here
    // for the home screen's cards and this screen's hero and tile alike, so
    // both say the same. A figure that would mislead shows as a dash on
    // both: the time saved while under a minute was saved, the speed-up
    // while dictating was no faster than typing. The sentence under the time
    // saved then says what typing and talking each took instead of the
    // typing "you didn't do", and no running total of savings is drawn.
    struct VsTyping {
        qint64 minutesSaved = 0;
        QString timeSaved; // "3h 57m", "45 min" or "—"
        QString faster;    // "2.1×" or "—"
        QString sentence;
    };
    static VsTyping vsTyping(const QList<HistoryEntry>& history, qint64 typingWpm, double multiplier);
    // Distinct values with their counts, most first, equal counts in the
    // order they first appear.
    static QList<std::pair<QString, qint64>> distribution(const QStringList& values);

Q_SIGNALS:
    void modelChanged();
    void figuresChanged();
    void logChanged();

private:
    void recompute();

    QPointer<DictationModel> model_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::function<QDateTime()> clock_;

    bool hasHistory_ = false;
    QString timeSaved_;
    QString savedSentence_;
    qint64 typingWpm_ = 40;
    QString typingLabel_;
    QStringList dayNames_;
    QList<qreal> cumulativeSaved_;
    bool showCumulative_ = false;
    StatRowList tiles_;
    StatRowList records_;
    QList<qreal> speedValues_;
    QList<qreal> minutesValues_;
    QList<qreal> wordsValues_;
    QList<bool> dictationDays_;
    QString speedHeadline_;
    QString minutesHeadline_;
    QString wordsHeadline_;
    QVariant speedChange_;
    QVariant minutesChange_;
    QVariant wordsChange_;
    QString trendCaption_;
    QString busiestLabel_;
    QList<int> heatCells_;
    QList<int> wordsPerDay_;
    StatRowList apps_;
    StatRowList corrections_;
    bool hasRecords_ = false;
    StatRowList engines_;
    StatRowList styles_;
    qint64 transcribeMs_ = 0;
    qint64 cleanupMs_ = 0;
    QString transcribeLegend_;
    QString cleanupLegend_;
    qint64 guardedCount_ = 0;
};
