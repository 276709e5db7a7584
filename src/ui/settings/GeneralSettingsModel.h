#pragma once

#include "app/HotKeyCommand.h"
#include "audio/AudioInputDevice.h"
#include "ui/kit/ChoiceListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <vector>

class DictationModel;
Q_MOC_INCLUDE("app/DictationModel.h")

// The General settings page: missing permissions, the five shortcuts, the
// microphone, the speech model and how Vocelle starts. Reads everything from
// the session object and changes it through the session's operations.
class GeneralSettingsModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(DictationModel* session READ session WRITE setSession NOTIFY sessionChanged)

    // Needs attention.
    Q_PROPERTY(ChoiceListModel* permissionRows READ permissionRows CONSTANT)

    // Shortcuts.
    Q_PROPERTY(QString dictateText READ dictateText NOTIFY shortcutsChanged)
    Q_PROPERTY(QString askText READ askText NOTIFY shortcutsChanged)
    Q_PROPERTY(QString translateText READ translateText NOTIFY shortcutsChanged)
    Q_PROPERTY(QString pasteLastText READ pasteLastText NOTIFY shortcutsChanged)
    Q_PROPERTY(QString styleText READ styleText NOTIFY shortcutsChanged)
    Q_PROPERTY(bool pasteLastSet READ pasteLastSet NOTIFY shortcutsChanged)
    Q_PROPERTY(bool styleSet READ styleSet NOTIFY shortcutsChanged)
    Q_PROPERTY(bool hotKeyConflict READ hotKeyConflict NOTIFY shortcutsChanged)
    // The other shortcuts the desktop refused, named; empty when none.
    Q_PROPERTY(QString unheardNote READ unheardNote NOTIFY shortcutsChanged)
    Q_PROPERTY(bool noModifierWarning READ noModifierWarning NOTIFY shortcutsChanged)
    Q_PROPERTY(QString secureInputNote READ secureInputNote NOTIFY shortcutsChanged)
    // What this desktop needs set up for the shortcuts (Wayland).
    Q_PROPERTY(QString shortcutSetupNote READ shortcutSetupNote NOTIFY shortcutsChanged)
    Q_PROPERTY(QString shortcutSetupLines READ shortcutSetupLines NOTIFY shortcutsChanged)
    Q_PROPERTY(bool shortcutTapOnly READ shortcutTapOnly NOTIFY shortcutsChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

    // Microphone.
    Q_PROPERTY(ChoiceListModel* micOptions READ micOptions CONSTANT)
    Q_PROPERTY(QString inputDeviceUID READ inputDeviceUID NOTIFY micChanged)
    Q_PROPERTY(QString micCaption READ micCaption NOTIFY micChanged)
    // The devices were read and there is no microphone among them.
    Q_PROPERTY(bool noMicrophone READ noMicrophone NOTIFY micChanged)

    // Transcription model.
    Q_PROPERTY(ChoiceListModel* modelOptions READ modelOptions CONSTANT)
    Q_PROPERTY(QString whisperModel READ whisperModel NOTIFY modelChanged)
    // The closed picker's text: the chosen model's short name and state (the
    // list's labels are too long for it).
    Q_PROPERTY(QString modelBoxText READ modelBoxText NOTIFY modelChanged)
    Q_PROPERTY(bool modelPickerEnabled READ modelPickerEnabled NOTIFY modelChanged)
    Q_PROPERTY(ModelStatus modelStatus READ modelStatus NOTIFY modelChanged)
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY modelChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY modelChanged)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY modelChanged)
    // Why the model failed, naming it, as every screen says it.
    Q_PROPERTY(QString modelProblem READ modelProblem NOTIFY modelChanged)
    // The chosen model loading behind the one that serves.
    Q_PROPERTY(QString pendingNote READ pendingNote NOTIFY modelChanged)
    // Where the models come from: with or without the built-in one.
    Q_PROPERTY(QString modelsNote READ modelsNote NOTIFY modelChanged)

    // Startup.
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)

    // Whether the page's window is on screen (not hidden or minimized): the
    // microphone refresh runs only then.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY onScreenChanged)

public:
    enum Shortcut { Dictate, Ask, Translate, PasteLast, Style };
    Q_ENUM(Shortcut)
    enum ModelStatus { NoStatus, Downloading, Failed, Pending, Loading };
    Q_ENUM(ModelStatus)

    explicit GeneralSettingsModel(QObject* parent = nullptr);
    // A recording cut short by closing the page gives the shortcuts back.
    ~GeneralSettingsModel() override;

    void classBegin() override {}
    void componentComplete() override;

    DictationModel* session() const { return session_; }
    void setSession(DictationModel* session);

    ChoiceListModel* permissionRows() { return &permissionRows_; }
    // What the page shows as shown: loads the devices and refreshes the
    // permissions and the Secure Input state.
    Q_INVOKABLE void appear();
    // "Fix…" for a permission row (by its value).
    Q_INVOKABLE void fix(const QString& problem);

    QString dictateText() const;
    QString askText() const;
    QString translateText() const;
    QString pasteLastText() const;
    QString styleText() const;
    bool pasteLastSet() const;
    bool styleSet() const;
    bool hotKeyConflict() const;
    QString unheardNote() const;
    bool noModifierWarning() const;
    QString secureInputNote() const;
    QString shortcutSetupNote() const;
    QString shortcutSetupLines() const;
    bool shortcutTapOnly() const;
    QString refusal() const { return refusal_; }
    // The masks of the assigned shortcuts, in row order.
    QList<qint64> assignedHotKeyModifiers() const;

    // A recorder starts or stops: the session's shortcuts step aside
    // meanwhile, so pressing one is recorded instead of acted on.
    Q_INVOKABLE void recording(bool on);
    // A recorded combination for a row. Refused, with a message, when
    // another row already has it; otherwise stored and registered.
    Q_INVOKABLE bool capture(Shortcut row, int keyCode, int modifiers);
    Q_INVOKABLE void clear(Shortcut row);

    ChoiceListModel* micOptions() { return &micOptions_; }
    QString inputDeviceUID() const;
    QString micCaption() const;
    QString defaultMicName() const { return defaultMicName_; }
    bool noMicrophone() const { return micsLoaded_ && mics_.empty(); }
    // Reads the device list and the default device; changes only what differs.
    Q_INVOKABLE void loadMics();
    Q_INVOKABLE void chooseMic(const QString& uid);
    // One tick of the 4 s refresh; skipped while recording.
    void refreshTick();
    bool onScreen() const { return onScreen_; }
    // Back on screen, the devices are read at once and the refresh resumes.
    void setOnScreen(bool on);
    bool refreshing() const { return micRefresh_.isActive(); }

    ChoiceListModel* modelOptions() { return &modelOptions_; }
    QString whisperModel() const;
    bool modelPickerEnabled() const;
    ModelStatus modelStatus() const;
    double downloadFraction() const;
    // A download is under way (also Parakeet's behind the stand-by).
    bool downloading() const;
    // The line under the download bar.
    QString downloadText() const;
    QString modelProblem() const;
    QString pendingNote() const;
    QString modelsNote() const;
    Q_INVOKABLE void chooseModel(const QString& value);
    Q_INVOKABLE void retryModel();
    // The picker's label for a model.
    QString modelLabel(const QString& value, const QString& name, const QString& note) const;
    QString modelBoxText() const;

    bool startAtLogin() const { return startAtLogin_; }
    void setStartAtLogin(bool on);

    // Texts of the warnings, for the list of blocked shortcuts.
    static QString joinedList(const QStringList& names);

Q_SIGNALS:
    void sessionChanged();
    void shortcutsChanged();
    void refusalChanged();
    void micChanged();
    void modelChanged();
    void startAtLoginChanged();
    void onScreenChanged();

private:
    void rebuildPermissions();
    void rebuildMicOptions();
    void rebuildModelOptions();
    // "installed", "bundled", or the note while not installed.
    QString modelState(const QString& value, const QString& note) const;
    void setRefusal(const QString& text);
    HotKeyCommand::Setup shortcutSetup() const;
    // Code and mask of a row; the code is below 0 when unset.
    std::pair<qint64, qint64> combination(Shortcut row) const;
    static QString rowName(Shortcut row);

    QPointer<DictationModel> session_;
    ChoiceListModel permissionRows_;
    ChoiceListModel micOptions_;
    ChoiceListModel modelOptions_;
    std::vector<AudioInputDevice> mics_;
    QString defaultMicName_;
    bool micsLoaded_ = false;
    QTimer micRefresh_;
    bool onScreen_ = true;
    bool startAtLogin_ = false;
    bool recording_ = false;
    QString refusal_;
};
