#include "ui/settings/GeneralSettingsModel.h"

#include "platform/portal/PortalHotKeyService.h"

#include "app/DictationModel.h"
#include "app/HotKeyCommand.h"
#include "app/HotKeyFormat.h"
#include "app/SpeechModelWords.h"
#include "platform/PlatformWording.h"
#include "audio/AudioDevices.h"
#include "insertion/PermissionCheck.h"
#include "insertion/SecureInput.h"
#include "platform/LoginItem.h"
#include "platform/SettingsTool.h"
#include "platform/portal/PortalHotKeyService.h"
#include "speech/ModelCatalog.h"
#include "speech/STT.h"
#include "storage/ModelFolderWatch.h"
#include "ui/kit/SpeechModelStatus.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

struct CatalogueRow {
    const char* value;
    const char* name;
    const char* note; // while not installed
};

// base.en comes with the application when its own package is installed, and
// is downloaded like the others otherwise; the sizes are those of the files
// this build fetches.
const CatalogueRow catalogue[] = {
    {"parakeet-v2", QT_TRANSLATE_NOOP("GeneralSettings", "Parakeet — fastest + most accurate (recommended)"),
     QT_TRANSLATE_NOOP("GeneralSettings", "one-time download")},
    {"base.en", QT_TRANSLATE_NOOP("GeneralSettings", "base.en — fast"),
     PlatformWording::generalBaseModelNote},
    {"small.en", QT_TRANSLATE_NOOP("GeneralSettings", "small.en — better"),
     QT_TRANSLATE_NOOP("GeneralSettings", "~500 MB download")},
    {"distil-whisper_distil-large-v3_turbo", QT_TRANSLATE_NOOP("GeneralSettings", "distil-large-v3 — accurate Whisper"),
     PlatformWording::generalDistilModelNote},
    {"large-v3", QT_TRANSLATE_NOOP("GeneralSettings", "large-v3 — highest-accuracy Whisper, slower"),
     QT_TRANSLATE_NOOP("GeneralSettings", "~3 GB download")},
};

} // namespace

GeneralSettingsModel::GeneralSettingsModel(QObject* parent)
    : QObject(parent)
    , startAtLogin_(LoginItem::enabled())
{
    micRefresh_.setInterval(4000);
    connect(&micRefresh_, &QTimer::timeout, this, &GeneralSettingsModel::refreshTick);
    // A model file copied in or removed changes its "installed" label at once.
    connect(ModelFolderWatch::shared(), &ModelFolderWatch::changed, this, [this] {
        rebuildModelOptions();
        Q_EMIT modelChanged();
    });
    rebuildMicOptions();
}

GeneralSettingsModel::~GeneralSettingsModel()
{
    recording(false);
}

void GeneralSettingsModel::componentComplete()
{
    appear();
}

void GeneralSettingsModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::configChanged, this, [this] {
            Q_EMIT shortcutsChanged();
            rebuildMicOptions();
            Q_EMIT micChanged();
            rebuildModelOptions();
            Q_EMIT modelChanged();
        });
        connect(session_, &DictationModel::hotKeyConflictChanged, this, &GeneralSettingsModel::shortcutsChanged);
        connect(session_, &DictationModel::hotKeysRegistered, this, &GeneralSettingsModel::shortcutsChanged);
        connect(session_, &DictationModel::secureInputHolderChanged, this, &GeneralSettingsModel::shortcutsChanged);
        // The desktop took (or declined) its global shortcuts: the setup note follows.
        if (PortalHotKeyService* portal = PortalHotKeyService::active())
            connect(portal, &PortalHotKeyService::bindingChanged, this, &GeneralSettingsModel::shortcutsChanged,
                    Qt::UniqueConnection);
        connect(session_, &DictationModel::permissionProblemsChanged, this, &GeneralSettingsModel::rebuildPermissions);
        for (auto signal : {&DictationModel::isRecordingChanged, &DictationModel::busyChanged,
                 &DictationModel::modelWordsChanged}) {
            connect(session_, signal, this, [this] {
                rebuildModelOptions();
                Q_EMIT modelChanged();
            });
        }
    }
    rebuildPermissions();
    rebuildMicOptions();
    rebuildModelOptions();
    Q_EMIT sessionChanged();
    Q_EMIT shortcutsChanged();
    Q_EMIT micChanged();
    Q_EMIT modelChanged();
}

void GeneralSettingsModel::appear()
{
    loadMics();
    if (session_) {
        session_->refreshPermissions();
        session_->refreshSecureInput();
    }
    if (onScreen_)
        micRefresh_.start();
}

void GeneralSettingsModel::setOnScreen(bool on)
{
    if (onScreen_ == on)
        return;
    onScreen_ = on;
    if (on) {
        loadMics();
        micRefresh_.start();
    } else {
        micRefresh_.stop();
    }
    Q_EMIT onScreenChanged();
}

// ---- needs attention -------------------------------------------------------

void GeneralSettingsModel::rebuildPermissions()
{
    QList<ChoiceListModel::Choice> rows;
    if (session_) {
        const auto& problems = session_->permissionProblems();
        const PermissionCheck::DesktopAccess access = PermissionCheck::probe();
        for (PermissionProblem p : PermissionProblems::allCases()) {
            if (!problems.contains(p))
                continue;
            ChoiceListModel::Choice row;
            row.value = PermissionProblems::rawValue(p);
            row.detail = PermissionCheck::advice(p, access);
            if (p == PermissionProblem::microphone) {
                row.label = tr("Microphone is off");
                row.available = SettingsTool::command(SettingsTool::Pane::sound).has_value();
            } else {
                row.label = access.xServer && access.xTest
                    ? tr("Accessibility is off")
                    : tr(PlatformWording::generalTypingOff);
                // The accessibility bus can be switched on from here; a
                // missing X server or XTEST cannot.
                row.available = access.xServer && access.xTest;
            }
            if (row.detail.isEmpty())
                row.detail = row.label;
            rows.append(row);
        }
    }
    permissionRows_.setChoices(rows);
}

void GeneralSettingsModel::fix(const QString& problem)
{
    if (problem == PermissionProblems::rawValue(PermissionProblem::accessibility)) {
        PermissionCheck::openSettings(PermissionProblem::accessibility);
        SettingsTool::open(SettingsTool::Pane::accessibility);
    } else if (problem == PermissionProblems::rawValue(PermissionProblem::microphone)) {
        SettingsTool::open(SettingsTool::Pane::sound);
    }
}

// ---- shortcuts -------------------------------------------------------------

std::pair<qint64, qint64> GeneralSettingsModel::combination(Shortcut row) const
{
    if (!session_)
        return {-1, 0};
    const Config& c = session_->config();
    switch (row) {
    case Shortcut::Dictate: return {c.hotKeyCode, c.hotKeyModifiers};
    case Shortcut::Ask: return {c.askHotKeyCode, c.askHotKeyModifiers};
    case Shortcut::Translate: return {c.translateHotKeyCode, c.translateHotKeyModifiers};
    case Shortcut::PasteLast: return {c.pasteLastHotKeyCode, c.pasteLastHotKeyModifiers};
    case Shortcut::Style: return {c.styleHotKeyCode, c.styleHotKeyModifiers};
    }
    return {-1, 0};
}

QString GeneralSettingsModel::rowName(Shortcut row)
{
    switch (row) {
    case Shortcut::Dictate: return tr("Dictate");
    case Shortcut::Ask: return tr("Ask AI");
    case Shortcut::Translate: return tr("Translate");
    case Shortcut::PasteLast: return tr("Paste last dictation");
    case Shortcut::Style: return tr("Switch cleanup style");
    }
    return {};
}

HotKeyCommand::Setup GeneralSettingsModel::shortcutSetup() const
{
    return session_ ? HotKeyCommand::currentSetup(session_->config()) : HotKeyCommand::Setup {};
}

QString GeneralSettingsModel::shortcutSetupNote() const
{
    return shortcutSetup().note;
}

QString GeneralSettingsModel::shortcutSetupLines() const
{
    return shortcutSetup().lines;
}

bool GeneralSettingsModel::shortcutTapOnly() const
{
    return shortcutSetup().tapOnly;
}

QString GeneralSettingsModel::dictateText() const
{
    const auto [code, mods] = combination(Shortcut::Dictate);
    return HotKeyFormat::string(code, mods);
}

QString GeneralSettingsModel::askText() const
{
    const auto [code, mods] = combination(Shortcut::Ask);
    return HotKeyFormat::string(code, mods);
}

QString GeneralSettingsModel::translateText() const
{
    const auto [code, mods] = combination(Shortcut::Translate);
    return HotKeyFormat::string(code, mods);
}

QString GeneralSettingsModel::pasteLastText() const
{
    return session_ ? session_->pasteLastHotKeyDisplay() : QString();
}

QString GeneralSettingsModel::styleText() const
{
    return session_ ? session_->styleHotKeyDisplay() : QString();
}

bool GeneralSettingsModel::pasteLastSet() const
{
    return combination(Shortcut::PasteLast).first >= 0;
}

bool GeneralSettingsModel::styleSet() const
{
    return combination(Shortcut::Style).first >= 0;
}

bool GeneralSettingsModel::hotKeyConflict() const
{
    return session_ && session_->hotKeyConflict();
}

QString GeneralSettingsModel::unheardNote() const
{
    if (!session_)
        return {};
    QStringList names;
    for (quint32 id : session_->unheardHotKeys()) {
        const Shortcut row = Shortcut(int(id) - 2); // ids 3 to 6 are Ask to Style
        const auto [code, mods] = combination(row);
        names.append(tr("%1 (%2)").arg(HotKeyFormat::string(code, mods), rowName(row)));
    }
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return tr("Another app, or another Vocelle shortcut, is using %1, so Vocelle won't hear it. Pick a different one.")
            .arg(names.first());
    return tr("Other apps, or other Vocelle shortcuts, are using %1, so Vocelle won't hear them. Pick different ones.")
        .arg(joinedList(names));
}

QList<qint64> GeneralSettingsModel::assignedHotKeyModifiers() const
{
    QList<qint64> masks;
    if (!session_)
        return masks;
    const Config& c = session_->config();
    masks << c.hotKeyModifiers << c.askHotKeyModifiers << c.translateHotKeyModifiers;
    if (c.pasteLastHotKeyCode >= 0)
        masks << c.pasteLastHotKeyModifiers;
    if (c.styleHotKeyCode >= 0)
        masks << c.styleHotKeyModifiers;
    return masks;
}

bool GeneralSettingsModel::noModifierWarning() const
{
    return assignedHotKeyModifiers().contains(0);
}

QString GeneralSettingsModel::joinedList(const QStringList& names)
{
    return QLocale().createSeparatedList(names);
}

QString GeneralSettingsModel::secureInputNote() const
{
    if (!session_)
        return {};
    // Only a holder the desktop names is worth a warning: X11 blocks no
    // particular kind of shortcut while a password field is open.
    const std::optional<QString> name = session_->secureInputHolder();
    return SecureInput::message(name, session_->secureInputFragileShortcuts()).value_or(QString());
}

void GeneralSettingsModel::setRefusal(const QString& text)
{
    if (text == refusal_)
        return;
    refusal_ = text;
    Q_EMIT refusalChanged();
}

void GeneralSettingsModel::recording(bool on)
{
    if (on)
        setRefusal(QString());
    if (on == recording_)
        return;
    recording_ = on;
    if (session_)
        session_->suspendHotKeys(on);
}

bool GeneralSettingsModel::capture(Shortcut row, int keyCode, int modifiers)
{
    recording(false);
    if (!session_ || keyCode < 0)
        return false;
    // One combination, one action: the desktop would hand a shared
    // combination to one of them only.
    for (Shortcut other : {Shortcut::Dictate, Shortcut::Ask, Shortcut::Translate, Shortcut::PasteLast, Shortcut::Style}) {
        if (other == row)
            continue;
        const auto [code, mods] = combination(other);
        if (code >= 0 && code == keyCode && mods == modifiers) {
            setRefusal(tr("%1 is already the “%2” shortcut. Pick a different one.")
                           .arg(HotKeyFormat::string(keyCode, modifiers), rowName(other)));
            return false;
        }
    }
    setRefusal(QString());
    const quint32 code = quint32(keyCode);
    const quint32 mods = quint32(modifiers);
    switch (row) {
    case Shortcut::Dictate: session_->setHotKey(code, mods); break;
    case Shortcut::Ask: session_->setAskHotKey(code, mods); break;
    case Shortcut::Translate: session_->setTranslateHotKey(code, mods); break;
    case Shortcut::PasteLast: session_->setPasteLastHotKey(code, mods); break;
    case Shortcut::Style: session_->setStyleHotKey(code, mods); break;
    }
    return true;
}

void GeneralSettingsModel::clear(Shortcut row)
{
    if (!session_)
        return;
    setRefusal(QString());
    if (row == Shortcut::PasteLast)
        session_->clearPasteLastHotKey();
    else if (row == Shortcut::Style)
        session_->clearStyleHotKey();
}

// ---- microphone ------------------------------------------------------------

QString GeneralSettingsModel::inputDeviceUID() const
{
    return session_ ? session_->config().inputDeviceUID : QString();
}

QString GeneralSettingsModel::micCaption() const
{
    return inputDeviceUID().isEmpty()
        ? tr(PlatformWording::generalMicCaption)
        : tr("Used for the whole recording, even if another device connects.");
}

void GeneralSettingsModel::loadMics()
{
    bool changed = !micsLoaded_;
    micsLoaded_ = true;
    std::vector<AudioInputDevice> now = AudioDevices::inputs();
    if (now != mics_) {
        mics_ = std::move(now);
        changed = true;
    }
    const QString name = AudioDevices::defaultInputName().value_or(QString());
    if (name != defaultMicName_) {
        defaultMicName_ = name;
        changed = true;
    }
    if (changed) {
        rebuildMicOptions();
        Q_EMIT micChanged();
    }
}

void GeneralSettingsModel::refreshTick()
{
    if (session_ && session_->isRecording())
        return;
    loadMics();
}

void GeneralSettingsModel::rebuildMicOptions()
{
    QList<ChoiceListModel::Choice> options;
    options.append({defaultMicName_.isEmpty()
                        ? tr("System default")
                        : tr("System default (%1)").arg(defaultMicName_),
                    QString()});
    const QString stored = inputDeviceUID();
    bool storedPresent = false;
    for (const AudioInputDevice& d : mics_) {
        options.append({d.name, d.uid});
        storedPresent = storedPresent || d.uid == stored;
    }
    if (!stored.isEmpty() && !storedPresent)
        options.append({tr("Selected device (unavailable)"), stored});
    micOptions_.setChoices(options);
}

void GeneralSettingsModel::chooseMic(const QString& uid)
{
    if (session_)
        session_->setInputDevice(uid);
}

// ---- transcription model ---------------------------------------------------

QString GeneralSettingsModel::whisperModel() const
{
    return session_ ? session_->config().whisperModel : QString();
}

bool GeneralSettingsModel::modelPickerEnabled() const
{
    return session_ && !session_->isRecording() && !session_->busy();
}

GeneralSettingsModel::ModelStatus GeneralSettingsModel::modelStatus() const
{
    if (!session_)
        return ModelStatus::NoStatus;
    // While a model serves, the download of the one behind it shows under its note.
    const bool ready = session_->modelReady();
    if (session_->modelDownloadProgress() && !ready)
        return ModelStatus::Downloading;
    if (session_->modelMissing())
        return ModelStatus::Failed;
    if (!session_->pendingModel().isEmpty() && ready)
        return ModelStatus::Pending;
    if (!ready)
        return ModelStatus::Loading;
    if (session_->chosenModelFailed())
        return ModelStatus::Failed; // another serves, the chosen one could not be had
    return ModelStatus::NoStatus;
}

QString GeneralSettingsModel::modelProblem() const
{
    if (!session_)
        return {};
    // Nothing serves: the missing model in the words every screen says, then what to do.
    return session_->modelMissing() ? session_->modelMissingText() : session_->modelProblem();
}

QString GeneralSettingsModel::pendingNote() const
{
    return session_ ? session_->modelPendingNote() : QString();
}

QString GeneralSettingsModel::modelsNote() const
{
    if (STT::bundled())
        return tr(PlatformWording::generalModelsBundled);
    // The user's own copy of the built-in model serves in its place.
    const char* note = STT::installed(QLatin1String(ModelCatalog::builtInName))
        ? PlatformWording::generalModelsOwnCopy : PlatformWording::generalModelsDownloaded;
    return tr(note).arg(QStringLiteral(VOCELLE_MODEL_PACKAGE));
}

bool GeneralSettingsModel::downloading() const
{
    return session_ && session_->modelDownloadProgress().has_value();
}

double GeneralSettingsModel::downloadFraction() const
{
    return session_ ? session_->modelDownloadProgress().value_or(0.0) : 0.0;
}

QString GeneralSettingsModel::downloadText() const
{
    const QString model = session_ ? session_->downloadingModel() : QString();
    return SpeechModelStatus::downloadLine(model.isEmpty() ? whisperModel() : model, downloadFraction());
}

QString GeneralSettingsModel::modelState(const QString& value, const QString& note) const
{
    const bool builtIn = value == QLatin1String(ModelCatalog::builtInName);
    if (builtIn && STT::bundled())
        return tr("bundled");
    // Loaded counts as installed, wherever its files are; the model that
    // serves, not the one chosen (Parakeet still downloading behind the
    // stand-by is not installed). A file its load found damaged is not.
    const bool damaged = session_ && session_->problemModel() == value
        && session_->modelLoadProblem() == ModelProblem::damagedFile;
    const bool onDisk = STT::installed(value) && !damaged;
    const bool installed = onDisk || (session_ && session_->modelReady() && session_->activeModel() == value);
    if (!installed)
        return note;
    // Without its package the built-in model's file is the user's own.
    return builtIn && onDisk ? tr(PlatformWording::generalOwnCopy) : tr("installed");
}

QString GeneralSettingsModel::modelLabel(const QString& value, const QString& name, const QString& note) const
{
    return name + QStringLiteral(" · ") + modelState(value, note);
}

QString GeneralSettingsModel::modelBoxText() const
{
    const QString value = whisperModel();
    for (const CatalogueRow& row : catalogue) {
        if (value == QLatin1String(row.value))
            return SpeechModelWords::displayName(value) + QStringLiteral(" · ") + modelState(value, tr(row.note));
    }
    return {};
}

void GeneralSettingsModel::rebuildModelOptions()
{
    QList<ChoiceListModel::Choice> options;
    for (const CatalogueRow& row : catalogue) {
        const QString value = QString::fromLatin1(row.value);
        options.append({modelLabel(value, tr(row.name), tr(row.note)), value});
    }
    modelOptions_.setChoices(options);
}

void GeneralSettingsModel::chooseModel(const QString& value)
{
    if (session_)
        session_->setWhisperModel(value);
}

void GeneralSettingsModel::retryModel()
{
    if (session_)
        session_->setWhisperModel(session_->config().whisperModel);
}

// ---- startup ---------------------------------------------------------------

void GeneralSettingsModel::setStartAtLogin(bool on)
{
    if (on == startAtLogin_)
        return;
    startAtLogin_ = on;
    LoginItem::set(on);
    Q_EMIT startAtLoginChanged();
}
