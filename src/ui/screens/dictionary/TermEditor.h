#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The term editor sheet: one dictionary entry's spelling and its "sounds
// like" line, saved in place of the entry the sheet opened with.
class TermEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString original READ original WRITE setOriginal NOTIFY originalChanged)
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY termChanged)
    Q_PROPERTY(QString variants READ variants WRITE setVariants NOTIFY variantsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY termChanged)
    // Why the last save did not land; empty when it did.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // The longest spelling the dictionary keeps, in characters.
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    using QObject::QObject;

    QString original() const { return original_; }
    void setOriginal(const QString& v);
    QString term() const { return term_; }
    void setTerm(const QString& v);
    QString variants() const { return variants_; }
    void setVariants(const QString& v);
    bool canSave() const;
    QString problem() const { return problem_; }

    // The pieces of a comma-separated line, trimmed of spaces and tabs, empty
    // ones dropped, in the order typed.
    static QStringList pieces(const QString& line);

    static int maxLength();
    // Why the dictionary would not keep a word or one of its sounds-like
    // spellings (one is too long); empty when it would.
    static QString lengthProblem(const QString& term, const QStringList& variants);

    // True when the store now holds the edit; false with `problem` set when
    // the entry is gone, the spelling belongs to another entry or is too
    // long, or the file could not be written.
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void originalChanged();
    void termChanged();
    void variantsChanged();
    void problemChanged();

private:
    void setProblem(const QString& v);

    QString original_;
    QString term_;
    QString variants_;
    QString problem_;
};
