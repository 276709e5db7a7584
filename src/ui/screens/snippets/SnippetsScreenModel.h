#pragma once

#include "text/Snippet.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// The Snippets screen: the stored snippets that match the search, in store
// order, and the add and delete actions. Every change goes to the store and
// the list shown is what the store then holds.
class SnippetsScreenModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // All stored snippets, whatever the search.
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The add card's cue and expansion as typed: kept while the screen is
    // away, until they are added or emptied.
    Q_PROPERTY(QString newTrigger READ newTrigger WRITE setNewTrigger NOTIFY newTriggerChanged)
    Q_PROPERTY(QString newExpansion READ newExpansion WRITE setNewExpansion NOTIFY newExpansionChanged)

public:
    enum Role { TriggerRole = Qt::UserRole + 1, ExpansionRole, SnippetIdRole };

    explicit SnippetsScreenModel(QObject* parent = nullptr);

    QString search() const { return search_; }
    void setSearch(const QString& search);
    int total() const { return int(all_.size()); }
    int count() const { return int(shown_.size()); }
    QString newTrigger() const;
    void setNewTrigger(const QString& v);
    QString newExpansion() const;
    void setNewExpansion(const QString& v);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void reload();
    // Whether a cue and an expansion can be stored: the cue has a visible
    // character, the expansion anything but spaces and tabs.
    Q_INVOKABLE static bool canStore(const QString& trigger, const QString& expansion);
    // Stores the snippet; true when it was stored (the add card then empties).
    Q_INVOKABLE bool add(const QString& trigger, const QString& expansion);
    Q_INVOKABLE void remove(const QString& trigger);

    // The snippets whose cue or expansion holds the query, in store order.
    static QList<Snippet> filtered(const QList<Snippet>& all, const QString& search);

Q_SIGNALS:
    void searchChanged();
    void totalChanged();
    void countChanged();
    void newTriggerChanged();
    void newExpansionChanged();

private:
    void show(const QList<Snippet>& all);

    QList<Snippet> all_;
    QList<Snippet> shown_;
    QString search_;
};

// The snippet editor sheet: the cue and the expansion being edited, and
// saving them in place of the snippet the sheet opened with.
class SnippetEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString original READ original WRITE setOriginal NOTIFY originalChanged)
    Q_PROPERTY(QString trigger READ trigger WRITE setTrigger NOTIFY triggerChanged)
    Q_PROPERTY(QString expansion READ expansion WRITE setExpansion NOTIFY expansionChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    // Why the last save was refused; empty when it was not.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    using QObject::QObject;

    QString original() const { return original_; }
    void setOriginal(const QString& v);
    QString trigger() const { return trigger_; }
    void setTrigger(const QString& v);
    QString expansion() const { return expansion_; }
    void setExpansion(const QString& v);
    bool canSave() const { return SnippetsScreenModel::canStore(trigger_, expansion_); }
    QString problem() const { return problem_; }

    // True when the snippet was stored; false with `problem` set when the
    // new cue belongs to another snippet.
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void originalChanged();
    void triggerChanged();
    void expansionChanged();
    void canSaveChanged();
    void problemChanged();

private:
    void setProblem(const QString& v);

    QString original_;
    QString trigger_;
    QString expansion_;
    QString problem_;
};
