#pragma once

#include "vocabulary/TrainingLog.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordPack.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

#include <functional>

// The lists of the Dictionary screen.

// Dictionary entries, each with its "sounds like" line and where it came from.
class VocabTermList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Dictionary screen's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TermRole = Qt::UserRole + 1, TermIdRole, VariantsRole, ProvenanceRole, AutoRole };

    VocabTermList(bool automatic, QObject* parent = nullptr);

    // Starts the list afresh; with `inPlace`, changes it row by row instead
    // (a word gone, come or edited) so the views keep the other rows.
    void setTerms(const QList<VocabTerm>& terms, double nowMs, bool inPlace = false);
    int count() const { return int(terms_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Added 3 days ago · used 4×"; empty when there is neither part.
    static QString provenance(const VocabTerm& entry, bool automatic, double nowMs);

Q_SIGNALS:
    void countChanged();

private:
    bool automatic_;
    double nowMs_ = 0;
    QList<VocabTerm> terms_;
};

// Logged edit corrections, newest first.
class CorrectionList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Dictionary screen's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FromRole = Qt::UserRole + 1, ToRole, WhenRole, CorrectionIdRole };

    using QAbstractListModel::QAbstractListModel;

    void setCorrections(const QList<TrainingLog::EditCorrection>& corrections, double nowMs);
    int count() const { return int(corrections_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    double nowMs_ = 0;
    QList<TrainingLog::EditCorrection> corrections_;
};

// The word packs in their fixed order, each on or off.
class WordPackList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Dictionary screen's model")

public:
    enum Role { PackIdRole = Qt::UserRole + 1, NameRole, SymbolRole, WordCountRole, OnRole, WordsRole };

    explicit WordPackList(QObject* parent = nullptr);

    void setEnabled(const QStringList& ids);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<WordPack> packs_;
    QStringList enabled_;
};
