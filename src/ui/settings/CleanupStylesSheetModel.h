#pragma once

#include "llm/Cleaner.h"
#include "llm/CleanupStyle.h"
#include "ui/settings/CustomStyleList.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <optional>

class DictationModel;

// The custom style editor: the saved styles, the name and instructions of
// the selected one, drafting instructions with the on-device model and a
// test run of the cleanup on a sample. Edits stay in the editor until Save;
// the styles file changes only through New style, Save and Delete.
class CleanupStylesSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(CustomStyleList* styles READ styles CONSTANT)
    Q_PROPERTY(QString selection READ selectionValue NOTIFY changed)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
    Q_PROPERTY(QString confirmDeleteName READ confirmDeleteName NOTIFY changed)
    Q_PROPERTY(QString aiRequest READ aiRequest WRITE setAiRequest NOTIFY changed)
    Q_PROPERTY(bool drafting READ drafting NOTIFY changed)
    Q_PROPERTY(bool canDraft READ canDraft NOTIFY changed)
    Q_PROPERTY(bool hasPromptBeforeDraft READ hasPromptBeforeDraft NOTIFY changed)
    Q_PROPERTY(QString sample READ sample WRITE setSample NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool canTest READ canTest NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(bool resultGuarded READ resultGuarded NOTIFY changed)
    Q_PROPERTY(QString lastDictation READ lastDictationValue NOTIFY changed)
    Q_PROPERTY(bool modelAvailable READ modelAvailable NOTIFY changed)

public:
    explicit CleanupStylesSheetModel(QObject* parent = nullptr);

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);
    QObject* sessionObject() const;
    void setSessionObject(QObject* session);

    CustomStyleList* styles() { return &list_; }
    std::optional<QString> selection() const { return selection_; }
    std::optional<CleanupStyle> selected() const;
    bool hasSelected() const { return selected().has_value(); }
    QString selectedName() const;
    QString name() const { return name_; }
    void setName(const QString& v);
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& v);
    bool dirty() const;
    bool canSave() const;
    bool confirmingDelete() const { return confirmDelete_.has_value(); }
    QString confirmDeleteName() const { return confirmDelete_ ? confirmDelete_->name : QString(); }
    QString aiRequest() const { return aiRequest_; }
    void setAiRequest(const QString& v);
    bool drafting() const { return drafting_; }
    bool canDraft() const;
    bool hasPromptBeforeDraft() const { return promptBeforeDraft_.has_value(); }
    QString sample() const { return sample_; }
    void setSample(const QString& v);
    bool testing() const { return testing_; }
    bool canTest() const;
    const std::optional<Cleaner::Outcome>& result() const { return result_; }
    bool hasResult() const { return result_.has_value(); }
    QString resultText() const { return result_ ? result_->text : QString(); }
    bool resultGuarded() const { return result_ && result_->guarded; }
    std::optional<QString> lastDictation() const;
    bool modelAvailable() const { return modelAvailable_; }

    // The sheet is shown: the first style is selected when none is.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectStyle(const QString& id);
    void select(const std::optional<CleanupStyle>& style);
    Q_INVOKABLE void newStyle();
    Q_INVOKABLE void saveEdits();
    Q_INVOKABLE void revert();
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDeletion();
    void deleteStyle(const CleanupStyle& style);
    Q_INVOKABLE void appendExample(const QString& line);
    Q_INVOKABLE void refreshAvailability();

    // Drafting and the test run; both return at once and finish later.
    Q_INVOKABLE void draft();
    Q_INVOKABLE void undoDraft();
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void useLastDictation();

    static QString uniqueName(const QList<CleanupStyle>& styles);
    static QString defaultSample();
    Q_INVOKABLE static QString unavailableNote();

Q_SIGNALS:
    void sessionChanged();
    void changed();

private:
    QString selectionValue() const { return selection_.value_or(QString()); }
    QString lastDictationValue() const { return lastDictation().value_or(QString()); }
    void setStyleList(const QList<CleanupStyle>& styles);
    void finishDraft(const QString& styleId, const QString& captured, const std::optional<QString>& answer);

    QPointer<DictationModel> session_;
    CustomStyleList list_;
    std::optional<QString> selection_;
    QString name_;
    QString prompt_;
    std::optional<CleanupStyle> confirmDelete_;
    QString aiRequest_;
    bool drafting_ = false;
    std::optional<QString> promptBeforeDraft_;
    QString sample_;
    bool testing_ = false;
    std::optional<Cleaner::Outcome> result_;
    bool modelAvailable_ = false;
};
