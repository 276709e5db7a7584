#pragma once

#include "app/DictationModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The "Edit & teach" sheet's state: the text of one history entry being
// corrected, saving it through the session (which may teach the vocabulary)
// and undoing what was learned. A change that was not saved is said so, and
// the sheet stays open with the text as typed.
class EditSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* model READ model WRITE setModel NOTIFY entryChanged)
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryChanged)
    Q_PROPERTY(QString raw READ raw NOTIFY entryChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY textChanged)
    Q_PROPERTY(bool hasLearned READ hasLearned NOTIFY learnedChanged)
    Q_PROPERTY(QString learnedTerm READ learnedTerm NOTIFY learnedChanged)
    Q_PROPERTY(QString learnedVariant READ learnedVariant NOTIFY learnedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using QObject::QObject;

    DictationModel* model() const { return model_; }
    void setModel(DictationModel* model);
    QString entryId() const { return entryId_; }
    void setEntryId(const QString& id);
    QString raw() const { return raw_; }
    QString text() const { return text_; }
    void setText(const QString& text);
    bool canSave() const { return !text_.trimmed().isEmpty(); }
    bool hasLearned() const { return learned_.has_value(); }
    QString learnedTerm() const { return learned_ ? learned_->first : QString(); }
    QString learnedVariant() const { return learned_ ? learned_->second : QString(); }
    QString error() const { return error_; }

    enum class SaveResult { Close, ShowLearned, StayOpen };
    Q_ENUM(SaveResult)
    // Saves the text as typed; what the sheet does next.
    Q_INVOKABLE SaveResult save();
    // Takes back the learned correction; the edited text stays saved.
    Q_INVOKABLE void undo();

Q_SIGNALS:
    void entryChanged();
    void textChanged();
    void learnedChanged();
    void errorChanged();

private:
    void load();
    void setError(const QString& error);

    QPointer<DictationModel> model_;
    QString entryId_;
    QString raw_;
    QString text_;
    std::optional<std::pair<QString, QString>> learned_;
    QString error_;
};
