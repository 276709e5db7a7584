#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The settings record: a typed view of ~/.vocelle/config.json. Every field is
// decoded from one key with its own default; keys of other parts (the theme
// manager's look settings) live in the same file and survive every write.
struct Config {
    Q_GADGET
    Q_PROPERTY(QString whisperModel MEMBER whisperModel)
    Q_PROPERTY(QString cleanupMode MEMBER cleanupMode)
    Q_PROPERTY(QString customCleanupPrompt MEMBER customCleanupPrompt)
    Q_PROPERTY(qint64 hotKeyCode MEMBER hotKeyCode)
    Q_PROPERTY(qint64 hotKeyModifiers MEMBER hotKeyModifiers)
    Q_PROPERTY(bool autoStopOnSilence MEMBER autoStopOnSilence)
    Q_PROPERTY(qint64 silenceStopMs MEMBER silenceStopMs)
    Q_PROPERTY(qint64 typingWpm MEMBER typingWpm)
    Q_PROPERTY(bool keepTrainingAudio MEMBER keepTrainingAudio)
    Q_PROPERTY(QString inputDeviceUID MEMBER inputDeviceUID)
    Q_PROPERTY(QString inputDeviceName MEMBER inputDeviceName)
    Q_PROPERTY(bool muteWhileDictating MEMBER muteWhileDictating)
    Q_PROPERTY(bool soundCues MEMBER soundCues)
    Q_PROPERTY(bool logTraining MEMBER logTraining)
    Q_PROPERTY(bool hideDockIcon MEMBER hideDockIcon)
    Q_PROPERTY(double lastLaunchAt MEMBER lastLaunchAt)
    Q_PROPERTY(bool onboarded MEMBER onboarded)
    Q_PROPERTY(QString industry MEMBER industry)
    Q_PROPERTY(bool autoLearnEdits MEMBER autoLearnEdits)
    Q_PROPERTY(bool contextTone MEMBER contextTone)
    Q_PROPERTY(bool perAppStyles MEMBER perAppStyles)
    Q_PROPERTY(qint64 shortDictationMs MEMBER shortDictationMs)
    Q_PROPERTY(bool translateEnabled MEMBER translateEnabled)
    Q_PROPERTY(QString translateLang MEMBER translateLang)
    Q_PROPERTY(qint64 askHotKeyCode MEMBER askHotKeyCode)
    Q_PROPERTY(qint64 askHotKeyModifiers MEMBER askHotKeyModifiers)
    Q_PROPERTY(qint64 translateHotKeyCode MEMBER translateHotKeyCode)
    Q_PROPERTY(qint64 translateHotKeyModifiers MEMBER translateHotKeyModifiers)
    Q_PROPERTY(bool checkForUpdates MEMBER checkForUpdates)
    Q_PROPERTY(bool betaUpdates MEMBER betaUpdates)
    Q_PROPERTY(QString spellingVariant MEMBER spellingVariant)
    Q_PROPERTY(bool saveHistory MEMBER saveHistory)
    Q_PROPERTY(bool hudLivePreview MEMBER hudLivePreview)
    Q_PROPERTY(bool spokenPunctuation MEMBER spokenPunctuation)
    Q_PROPERTY(bool lowercaseFirst MEMBER lowercaseFirst)
    Q_PROPERTY(bool noTrailingPeriod MEMBER noTrailingPeriod)
    Q_PROPERTY(QString autoSubmitModifier MEMBER autoSubmitModifier)
    Q_PROPERTY(qint64 pasteLastHotKeyCode MEMBER pasteLastHotKeyCode)
    Q_PROPERTY(qint64 pasteLastHotKeyModifiers MEMBER pasteLastHotKeyModifiers)
    Q_PROPERTY(qint64 styleHotKeyCode MEMBER styleHotKeyCode)
    Q_PROPERTY(qint64 styleHotKeyModifiers MEMBER styleHotKeyModifiers)
    Q_PROPERTY(QString previousCleanupMode MEMBER previousCleanupMode)
    Q_PROPERTY(QStringList wordPacks MEMBER wordPacks)
    Q_PROPERTY(bool accessibilitySkipped MEMBER accessibilitySkipped)

public:
    QString whisperModel = QStringLiteral("parakeet-v2");
    QString cleanupMode = QStringLiteral("polished-bullets");
    QString customCleanupPrompt;
    qint64 hotKeyCode = 49;
    qint64 hotKeyModifiers = 768;
    bool autoStopOnSilence = false;
    qint64 silenceStopMs = 3000;
    qint64 typingWpm = 40; // read within [minTypingWpm, maxTypingWpm]
    static constexpr qint64 minTypingWpm = 1;
    static constexpr qint64 maxTypingWpm = 300;
    bool keepTrainingAudio = false;
    QString inputDeviceUID;
    QString inputDeviceName;
    bool muteWhileDictating = true;
    bool soundCues = true;
    bool logTraining = false;
    bool hideDockIcon = false;
    double lastLaunchAt = 0.0;
    bool onboarded = false;
    QString industry = QStringLiteral("general");
    bool autoLearnEdits = true;
    bool contextTone = true;
    bool perAppStyles = true;
    qint64 shortDictationMs = 5000;
    bool translateEnabled = false;
    QString translateLang = QStringLiteral("Spanish");
    qint64 askHotKeyCode = 0;
    qint64 askHotKeyModifiers = 768;
    qint64 translateHotKeyCode = 17;
    qint64 translateHotKeyModifiers = 4352;
    bool checkForUpdates = true;
    bool betaUpdates = false;
    QString spellingVariant = QStringLiteral("auto");
    bool saveHistory = true;
    bool hudLivePreview = true;
    bool spokenPunctuation = false;
    bool lowercaseFirst = false;
    bool noTrailingPeriod = false;
    QString autoSubmitModifier = QStringLiteral("off");
    qint64 pasteLastHotKeyCode = -1;
    qint64 pasteLastHotKeyModifiers = 0;
    qint64 styleHotKeyCode = -1;
    qint64 styleHotKeyModifiers = 0;
    QString previousCleanupMode;
    QStringList wordPacks;
    // The user skipped the accessibility step of the first-run setup and has
    // not asked for it since: nothing switches the desktop's accessibility on.
    bool accessibilitySkipped = false;

    // The file's top-level object; empty when the file is missing or
    // unusable (an unparseable file is moved aside, never overwritten).
    static QJsonObject raw();

    // The record for a settings object; a missing key, or a value that does
    // not pass the field's reading rule, gives the field's default.
    static Config decode(const QJsonObject& object);

    // The dictation shortcut of a settings file that names none, where the
    // desktop itself takes the usual one (GNOME's previous input source is
    // Shift+Super+Space); for the process from then on.
    static void setDefaultHotKey(qint64 code, qint64 modifiers);

    // Stores one key: read the file, replace the key, write the whole file
    // back pretty-printed with sorted keys. Failures are silent.
    static void set(const QString& key, const QJsonValue& value);

    // Path of the settings file.
    static QString path();
};

Q_DECLARE_METATYPE(Config)
