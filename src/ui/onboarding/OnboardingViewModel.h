#pragma once

#include "app/HotKeyCommand.h"
#include "ui/kit/ChoiceListModel.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <optional>

class DictationModel;
class ThemeManager;
Q_MOC_INCLUDE("app/DictationModel.h")
Q_MOC_INCLUDE("ui/theme/ThemeManager.h")

// The first-run flow: which of its seven steps shows, the field of work and
// the words typed so far, the two grants (polled every 1.5 s while the
// permissions step shows) and what leaving a step forward stores. Holds
// nothing across runs: every flow starts at the welcome step with "general".
class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(ThemeManager* manager READ manager WRITE setManager NOTIFY lookChanged)

    Q_PROPERTY(int step READ stepValue NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY stepChanged)

    // Shortcuts as stored now.
    Q_PROPERTY(QString dictateShortcut READ dictateShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(QString askShortcut READ askShortcut NOTIFY shortcutsChanged)
    // The done step's tips on the keys, as they work on this desktop.
    Q_PROPERTY(QString dictateTip READ dictateTip NOTIFY shortcutsChanged)
    Q_PROPERTY(QString askTip READ askTip NOTIFY shortcutsChanged)
    Q_PROPERTY(QString cancelTip READ cancelTip NOTIFY shortcutsChanged)
    // What this desktop needs set up for the dictation shortcut (Wayland).
    Q_PROPERTY(QString shortcutSetupNote READ shortcutSetupNote NOTIFY shortcutsChanged)
    Q_PROPERTY(QString shortcutSetupLines READ shortcutSetupLines NOTIFY shortcutsChanged)

    // The reading step.
    Q_PROPERTY(ChoiceListModel* fonts READ fonts CONSTANT)
    Q_PROPERTY(bool roomierSpacing READ roomierSpacing NOTIFY lookChanged)
    Q_PROPERTY(bool largerText READ largerText NOTIFY lookChanged)

    // The permissions step.
    Q_PROPERTY(bool micGranted READ micGranted NOTIFY grantsChanged)
    Q_PROPERTY(bool axGranted READ axGranted NOTIFY grantsChanged)
    Q_PROPERTY(bool axSkipped READ axSkipped NOTIFY grantsChanged)

    // The field-of-work and own-words steps.
    Q_PROPERTY(ChoiceListModel* industries READ industries CONSTANT)
    Q_PROPERTY(QString industry READ industry WRITE setIndustry NOTIFY industryChanged)
    Q_PROPERTY(QString packNote READ packNote NOTIFY industryChanged)
    Q_PROPERTY(QString words READ words WRITE setWords NOTIFY wordsChanged)

    // Texts worded for this desktop.
    Q_PROPERTY(QString privacyTitle READ privacyTitle CONSTANT)
    Q_PROPERTY(QString privacyOnDevice READ privacyOnDevice CONSTANT)
    Q_PROPERTY(QString permissionsLead READ permissionsLead CONSTANT)
    Q_PROPERTY(QString accessibilityAction READ accessibilityAction CONSTANT)
    Q_PROPERTY(QString skippedNote READ skippedNote CONSTANT)

public:
    enum class Step { welcome, reading, privacy, permissions, industry, words, done };
    Q_ENUM(Step)

    explicit OnboardingViewModel(QObject* parent = nullptr);

    DictationModel* session() const { return session_; }
    // Reads both grants as the flow first shows.
    void setSession(DictationModel* session);
    ThemeManager* manager() const;
    void setManager(ThemeManager* manager);

    Step step() const { return step_; }
    int stepValue() const { return int(step_); }
    static int stepCount() { return 7; }
    QString nextTitle() const;

    QString dictateShortcut() const;
    QString askShortcut() const;

    // What the done step tells the user to press to dictate, to ask and to
    // cancel, by the way the keys reach Vocelle on this desktop; the keys as
    // the desktop names them.
    struct KeyTips {
        QString dictate;
        QString ask;
        QString cancel;
    };
    static KeyTips keyTips(HotKeyCommand::KeyRoute route, const QString& dictateKeys, const QString& askKeys,
                           const QString& cancelKeys);
    // Shows the tips as on a desktop whose keys go `route` (the screens
    // renderer pictures other desktops); by default the running desktop's.
    void showKeysAs(HotKeyCommand::KeyRoute route);
    QString dictateTip() const { return currentTips().dictate; }
    QString askTip() const { return currentTips().ask; }
    QString cancelTip() const { return currentTips().cancel; }

    ChoiceListModel* fonts() { return &fonts_; }
    bool roomierSpacing() const;
    bool largerText() const;
    // A typeface card, by raw value; stored at once.
    Q_INVOKABLE void chooseFont(const QString& raw);
    Q_INVOKABLE void toggleRoomierSpacing();
    Q_INVOKABLE void toggleLargerText();
    // A typeface card's text: in the card's own family, at a size that does
    // not follow the text scale.
    Q_INVOKABLE QFont cardFont(const QString& raw, double size, int weight) const;

    bool micGranted() const { return micGranted_; }
    bool axGranted() const { return axGranted_; }
    bool axSkipped() const { return axSkipped_; }
    Q_INVOKABLE void grantMic();
    Q_INVOKABLE void openAccessibility();
    Q_INVOKABLE void skipAccessibility();
    // One beat of the 1.5 s poll: reads the grants anew on the permissions step.
    void tick();

    ChoiceListModel* industries() { return &industries_; }
    QString industry() const { return industry_; }
    void setIndustry(const QString& id);
    QString packNote() const;
    QString words() const { return words_; }
    void setWords(const QString& text);

    // Next and Finish: stores what leaving the step stores, then moves on.
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // The done step's buttons: tells the session whether Accessibility was
    // skipped and says how the user finished.
    Q_INVOKABLE void finish(bool calibrate);

    QString privacyTitle() const;
    QString privacyOnDevice() const;
    QString permissionsLead() const;
    QString shortcutSetupNote() const;
    QString shortcutSetupLines() const;
    QString accessibilityAction() const;
    QString skippedNote() const;

Q_SIGNALS:
    void sessionChanged();
    void stepChanged();
    void shortcutsChanged();
    void lookChanged();
    void grantsChanged();
    void industryChanged();
    void wordsChanged();
    void finished(bool calibrate);

private:
    KeyTips currentTips() const;
    void readGrants();
    void setStep(Step step);

    QPointer<DictationModel> session_;
    QPointer<ThemeManager> manager_;
    std::optional<HotKeyCommand::KeyRoute> routeShown_;
    Step step_ = Step::welcome;
    QString industry_ = QStringLiteral("general");
    QString words_;
    bool micGranted_ = false;
    bool axGranted_ = false;
    bool axSkipped_ = false;
    QTimer tick_;
    ChoiceListModel fonts_;
    ChoiceListModel industries_;
};
