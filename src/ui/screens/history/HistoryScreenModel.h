#pragma once

#include "storage/HistoryEntry.h"
#include "ui/screens/history/HistoryDays.h"
#include "ui/kit/StyleChoiceList.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

class DictationModel;

// The History screen: the session's history as one row per dictation, day by
// day (newest day first), each row knowing whether it opens or closes its
// day's card; and the screen's actions on an entry.
class HistoryScreenModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(StyleChoiceList* styleChoices READ styleChoices CONSTANT)
    Q_PROPERTY(bool recleanAvailable READ recleanAvailable NOTIFY recleanAvailableChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        AtRole,
        TimeRole,
        TextRole,
        RawRole,
        DayLabelRole,
        FirstOfDayRole,
        LastOfDayRole,
    };

    explicit HistoryScreenModel(QObject* parent = nullptr);

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);
    int count() const { return int(rows_.size()); }
    StyleChoiceList* styleChoices() { return &styleChoices_; }
    bool recleanAvailable() const { return recleanAvailable_; }

    // The clock the day labels are worked out against (tests fix it).
    void setClock(std::function<QDateTime()> clock);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry with an id, for the edit sheet; empty map when it is gone.
    Q_INVOKABLE QVariantMap entry(const QString& id) const;
    // Whether the history still holds the entry.
    Q_INVOKABLE bool holds(const QString& id) const { return entryWithId(id) != nullptr; }

    // Each time the screen shows: the style menu afresh, the model's state.
    Q_INVOKABLE void refresh();
    // True once the clipboard holds the entry's text.
    Q_INVOKABLE bool copy(int row) const;
    // The raw transcript, or the final text when there is none. The row
    // menu's actions name the entry: the rows may change while it is open.
    Q_INVOKABLE void copyRaw(const QString& id) const;
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void clearHistory(bool alsoTrainingLog);
    Q_INVOKABLE void reclean(const QString& id, const QString& mode);

Q_SIGNALS:
    void sessionChanged();
    void countChanged();
    void recleanAvailableChanged();

private:
    struct Row {
        qsizetype entry;
        qsizetype section;
        bool first;
        bool last;
    };

    // The days and rows for one history as seen at one moment.
    struct Layout {
        QList<HistoryEntry> entries;
        QDate today;
        QTimeZone zone;
        QString locale;
        QList<HistoryDays::Section> sections;
        QList<Row> rows;
        bool fits(const QList<HistoryEntry>& history, const QDateTime& now, const QString& localeName) const;
    };
    class LayoutCache;

    // Past this many separate changes the list starts afresh.
    static constexpr qsizetype maxHunks = 64;

    void rebuild();
    // Whether the on-device model can re-clean now.
    void recheckModel();
    Layout layoutFor(const QList<HistoryEntry>& history, const QDateTime& now);
    const HistoryEntry* entryAt(int row) const;
    const HistoryEntry* entryWithId(const QString& id) const;

    QPointer<DictationModel> session_;
    std::function<QDateTime()> clock_;
    QList<HistoryEntry> entries_;
    QList<HistoryDays::Section> sections_;
    QList<Row> rows_;
    QTimeZone zone_;
    StyleChoiceList styleChoices_;
    bool recleanAvailable_ = false;
};
