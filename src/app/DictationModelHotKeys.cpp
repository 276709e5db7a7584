// The global shortcuts of the session object and the hold-or-tap rule.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "app/HotKeyFormat.h"

#include <QJsonValue>

#include <utility>

namespace {

constexpr qint64 maxKeyValue = 4294967295LL;

bool fitsKey(qint64 v)
{
    return v >= 0 && v <= maxKeyValue;
}

} // namespace

std::unique_ptr<GlobalHotKey> DictationModel::makeHotKey(quint32 id, qint64 code, qint64 modifiers,
    std::function<void()> press, std::function<void()> release)
{
    // A hand-edited code or mask beyond 32 bits cannot name a key: nothing
    // is registered for it.
    if (!fitsKey(code) || !fitsKey(modifiers))
        return nullptr;
    return std::make_unique<GlobalHotKey>(*services_.hotKeys, id, quint32(code), quint32(modifiers),
        posted(std::move(press)), posted(std::move(release)));
}

std::unique_ptr<GlobalHotKey> DictationModel::makeCancelKey(std::function<void()> cancel)
{
    // The dictation keys may still be held when Escape goes down.
    return std::make_unique<GlobalHotKey>(*services_.hotKeys, 2, 53, GlobalHotKey::AnyModifiers {},
        posted(std::move(cancel)));
}

std::function<void()> DictationModel::posted(std::function<void()> action)
{
    // Key events only post their action to the main thread.
    if (!action)
        return {};
    return [this, action = std::move(action)] { post(action); };
}

void DictationModel::registerHotKey()
{
    // Assigning the field unregisters the previous key after the new one
    // is registered.
    hotKey_ = makeHotKey(1, config_.hotKeyCode, config_.hotKeyModifiers,
        [this] { hotKeyPressed(false); }, [this] { hotKeyReleased(); });
    const bool conflict = !(hotKey_ && hotKey_->registered());
    setHotKeyConflict(conflict);
    if (conflict) {
        setStatus(HotKeyFormat::string(config_.hotKeyCode, config_.hotKeyModifiers)
            + QStringLiteral(" is taken \u2014 set a new shortcut in Settings \u2192 General"));
    }
}

void DictationModel::registerAskHotKey()
{
    askHotKey_ = makeHotKey(3, config_.askHotKeyCode, config_.askHotKeyModifiers,
        [this] { askKeyPressed(); }, [this] { askKeyReleased(); });
    Q_EMIT hotKeysRegistered();
}

void DictationModel::registerTranslateHotKey()
{
    translateHotKey_ = makeHotKey(4, config_.translateHotKeyCode, config_.translateHotKeyModifiers,
        [this] { hotKeyPressed(true); }, [this] { hotKeyReleased(); });
    Q_EMIT hotKeysRegistered();
}

void DictationModel::registerPasteLastHotKey()
{
    pasteLastHotKey_.reset();
    if (config_.pasteLastHotKeyCode >= 0) {
        pasteLastHotKey_ = makeHotKey(5, config_.pasteLastHotKeyCode, config_.pasteLastHotKeyModifiers,
            [this] { pasteLastDictation(); }, {});
    }
    Q_EMIT hotKeysRegistered();
}

void DictationModel::registerStyleHotKey()
{
    styleHotKey_.reset();
    if (config_.styleHotKeyCode >= 0)
        styleHotKey_ = makeHotKey(6, config_.styleHotKeyCode, config_.styleHotKeyModifiers, [this] { flipStyle(); }, {});
    Q_EMIT hotKeysRegistered();
}

void DictationModel::registerAgainIfUnheard(quint32 id)
{
    const GlobalHotKey* key = hotKeyObject(id);
    if (key && key->registered())
        return;
    switch (id) {
    case 1: registerHotKey(); return;
    case 3: registerAskHotKey(); return;
    case 4: registerTranslateHotKey(); return;
    case 5: registerPasteLastHotKey(); return;
    case 6: registerStyleHotKey(); return;
    default: return; // the cancel key comes and goes with each take
    }
}

QList<quint32> DictationModel::unheardHotKeys() const
{
    const bool set[] = {true, true, config_.pasteLastHotKeyCode >= 0, config_.styleHotKeyCode >= 0};
    QList<quint32> ids;
    for (quint32 id = 3; id <= 6; ++id) {
        const GlobalHotKey* key = hotKeyObject(id);
        if (set[id - 3] && !(key && key->registered()))
            ids.append(id);
    }
    return ids;
}

const GlobalHotKey* DictationModel::hotKeyObject(quint32 id) const
{
    switch (id) {
    case 1: return hotKey_.get();
    case 2: return cancelHotKey_.get();
    case 3: return askHotKey_.get();
    case 4: return translateHotKey_.get();
    case 5: return pasteLastHotKey_.get();
    case 6: return styleHotKey_.get();
    default: return nullptr;
    }
}

// ---- changing and showing shortcuts ----------------------------------------

void DictationModel::setShortcut(const char* codeKey, const char* modifiersKey, qint64 code, qint64 modifiers)
{
    Config::set(QLatin1String(codeKey), QJsonValue(code));
    Config::set(QLatin1String(modifiersKey), QJsonValue(modifiers));
    reloadConfig();
}

void DictationModel::setHotKey(quint32 keyCode, quint32 modifiers)
{
    setShortcut("macHotKeyCode", "macHotKeyModifiers", keyCode, modifiers);
    registerHotKey();
}

void DictationModel::setAskHotKey(quint32 keyCode, quint32 modifiers)
{
    setShortcut("askHotKeyCode", "askHotKeyModifiers", keyCode, modifiers);
    registerAskHotKey();
}

void DictationModel::setTranslateHotKey(quint32 keyCode, quint32 modifiers)
{
    setShortcut("translateHotKeyCode", "translateHotKeyModifiers", keyCode, modifiers);
    registerTranslateHotKey();
}

void DictationModel::setPasteLastHotKey(quint32 keyCode, quint32 modifiers)
{
    setShortcut("pasteLastHotKeyCode", "pasteLastHotKeyModifiers", keyCode, modifiers);
    registerPasteLastHotKey();
}

void DictationModel::setStyleHotKey(quint32 keyCode, quint32 modifiers)
{
    setShortcut("styleHotKeyCode", "styleHotKeyModifiers", keyCode, modifiers);
    registerStyleHotKey();
}

void DictationModel::clearPasteLastHotKey()
{
    setShortcut("pasteLastHotKeyCode", "pasteLastHotKeyModifiers", -1, 0);
    registerPasteLastHotKey();
}

void DictationModel::clearStyleHotKey()
{
    setShortcut("styleHotKeyCode", "styleHotKeyModifiers", -1, 0);
    registerStyleHotKey();
}

QString DictationModel::pasteLastHotKeyDisplay() const
{
    if (config_.pasteLastHotKeyCode < 0)
        return QStringLiteral("Not set");
    return HotKeyFormat::string(config_.pasteLastHotKeyCode, config_.pasteLastHotKeyModifiers);
}

QString DictationModel::styleHotKeyDisplay() const
{
    if (config_.styleHotKeyCode < 0)
        return QStringLiteral("Not set");
    return HotKeyFormat::string(config_.styleHotKeyCode, config_.styleHotKeyModifiers);
}

QList<qint64> DictationModel::dictationHotKeyModifiers() const
{
    return {config_.hotKeyModifiers, config_.translateHotKeyModifiers};
}

QStringList DictationModel::secureInputFragileShortcuts() const
{
    const struct {
        const char* name;
        bool enabled;
        qint64 mask;
    } entries[] = {
        {"Dictate", true, config_.hotKeyModifiers},
        {"Ask AI", true, config_.askHotKeyModifiers},
        {"Translate", true, config_.translateHotKeyModifiers},
        {"Paste last dictation", config_.pasteLastHotKeyCode >= 0, config_.pasteLastHotKeyModifiers},
        {"Switch cleanup style", config_.styleHotKeyCode >= 0, config_.styleHotKeyModifiers},
    };
    QStringList names;
    for (const auto& e : entries) {
        if (e.enabled && (e.mask & 2560) != 0 && (e.mask & 4352) == 0)
            names.append(QString::fromLatin1(e.name));
    }
    return names;
}

// ---- key actions ------------------------------------------------------------

void DictationModel::hotKeyPressed(bool translate)
{
    hotKeyDownAt_ = services_.monotonicSeconds();
    if (session_ == SessionKind::idle || recordsBehind())
        forceTranslate_ = translate;
    toggle();
}

bool DictationModel::recordsBehind() const
{
    return busy_ && session_ == SessionKind::dictation && !isRecording_;
}

void DictationModel::recordBehind()
{
    // The processing goes on, no longer the session's: it lands its text
    // before this recording's, and leaves the status and the pill to it.
    processingCancelled_.reset();
    pasting_ = false;
    cancelHotKey_.reset();
    setBusy(false);
    // A re-clean waiting for the processing waits on for it.
    if (queuedReclean_)
        lastLanding_.then(this, [this] { runQueuedReclean(); });
    beginRecording();
}

void DictationModel::refuseBusy()
{
    const QString message = QStringLiteral("Still working on the last one \u2014 press again in a moment");
    playCue(QStringLiteral("Busy"));
    services_.shell->showHud();
    setStatus(message);
    A11yAnnounce::say(message, true);
}

void DictationModel::toggle()
{
    if (busy_) {
        if (recordsBehind())
            recordBehind();
        else
            refuseBusy();
        return;
    }
    switch (session_) {
    case SessionKind::dictation:
        stopReason_ = QStringLiteral("toggle");
        endAndProcess();
        return;
    case SessionKind::idle:
        beginRecording();
        return;
    default:
        return; // training, Ask, chat and Brainstorm end through their own controls
    }
}

void DictationModel::pressRecord()
{
    if (!isRecording_ || busy_) {
        toggle();
        return;
    }
    switch (session_) {
    case SessionKind::ask:
        endAndProcessAsk();
        return;
    case SessionKind::chat:
    case SessionKind::brainstorm:
        endWindowDictation(session_);
        return;
    default:
        toggle(); // a dictation stops; a practice recording belongs to its screen
        return;
    }
}

bool DictationModel::releaseStops(double pressedAt) const
{
    if (!recStart_)
        return false;
    const double now = services_.monotonicSeconds();
    const double held = now - pressedAt;
    const double recorded = now - *recStart_;
    if (held < holdThreshold || recorded < minHoldRecording)
        return false;
    const DictationRecorder::Speech speech = services_.recorder->speech();
    if (!(speech.sampleRate > 0))
        return false;
    const double speechMs = double(speech.speechFrames) / speech.sampleRate * 1000.0;
    // Too little speech makes a hold a tap: that is for a silent hold. A
    // take whose capture was cut or moved may not have heard what was said
    // meanwhile, nor one whose microphone is muted: their release ends them
    // all the same.
    return speechMs >= 200 || services_.recorder->captureInterrupted() || services_.recorder->checkMuted();
}

void DictationModel::hotKeyReleased()
{
    if (!hotKeyDownAt_)
        return;
    const double pressedAt = *hotKeyDownAt_;
    hotKeyDownAt_.reset();
    if (std::exchange(resetHeld_, false))
        scheduleReset(resetMs_, resetWork_);
    if (session_ != SessionKind::dictation || !isRecording_ || busy_)
        return;
    if (releaseStops(pressedAt)) {
        stopReason_ = QStringLiteral("key-release");
        endAndProcess();
    }
}

void DictationModel::askKeyPressed()
{
    if (busy_) {
        refuseBusy();
        return;
    }
    if (session_ == SessionKind::ask)
        endAndProcessAsk();
    else if (session_ == SessionKind::idle)
        beginAsk();
    else
        return;
    askDownAt_ = services_.monotonicSeconds();
}

void DictationModel::askKeyReleased()
{
    if (!askDownAt_)
        return;
    const double pressedAt = *askDownAt_;
    askDownAt_.reset();
    if (session_ != SessionKind::ask || !isRecording_ || busy_)
        return;
    if (releaseStops(pressedAt))
        endAndProcessAsk();
}
