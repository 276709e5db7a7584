// After an insertion: the paste-fallback row, watching the field for the
// user's correction and learning from it.
#include "app/DictationModel.h"

#include "app/A11yAnnounce.h"
#include "platform/PlatformWording.h"

#include <QJsonObject>
#include <QPointer>
#include <QUuid>

namespace {
constexpr double editWatchSeconds = 25;
constexpr int pasteFallbackMs = 4000;
constexpr int afterCopyMs = 1000;
constexpr int learnPromptMs = 9000;
}

namespace {

// What the status and the screen reader say of a text left to copy, and
// whether it waits in Vocelle's window (where its Copy button is) rather
// than behind the pill's Copy.
struct FallbackWording {
    QString status;
    QString announcement;
    bool inApp = false;
};

FallbackWording fallbackWording(bool keyboardRefused, bool clipboardNeedsFocus, bool accessibilityOff)
{
    using namespace PlatformWording;
    const auto words = [](const char* status, const char* announcement, bool inApp = false) {
        return FallbackWording {QString::fromUtf8(status), QString::fromUtf8(announcement), inApp};
    };
    // Nothing was typed; nothing of ours in the background can set the
    // clipboard where it needs the focus (GNOME on Wayland without the
    // pill's X server).
    if (keyboardRefused)
        return clipboardNeedsFocus ? words(keyboardRefusedInAppStatus, keyboardRefusedInAppAnnouncement, true)
                                   : words(keyboardRefusedStatus, keyboardRefusedAnnouncement);
    if (clipboardNeedsFocus)
        return words(pasteFallbackInAppStatus, pasteFallbackInAppAnnouncement, true);
    if (accessibilityOff)
        return words("Accessibility is off \u2014 copied instead",
                     "Accessibility is off, so Vocelle could not paste. Your text is on the clipboard. Open Vocelle "
                     "to fix it.");
    return words("Couldn't insert \u2014 copy it", "Couldn't insert. Press the Copy button to keep your text.");
}

} // namespace

void DictationModel::holdPasteFallback(const QString& text, std::shared_ptr<LateLanding> late)
{
    heldFallbacks_.append({text, std::move(late)});
    offerHeldFallback();
}

void DictationModel::offerHeldFallback()
{
    if (isRecording_ || busy_ || session_ != SessionKind::idle)
        return;
    // Those that landed late meanwhile need no offer.
    heldFallbacks_.removeIf([](const HeldFallback& held) { return held.late && held.late->landed(); });
    if (heldFallbacks_.isEmpty())
        return;
    const HeldFallback newest = heldFallbacks_.takeLast();
    presentPasteFallback(newest.text, newest.late);
}

void DictationModel::presentPasteFallback(const QString& newest, std::shared_ptr<LateLanding> late)
{
    // Dictations that could not be inserted behind a newer take come first,
    // in the order they were spoken (but for those that landed late
    // meanwhile). A late landing takes the offer away only where the offer
    // is that one dictation's.
    QStringList texts;
    for (const HeldFallback& held : std::as_const(heldFallbacks_)) {
        if (!(held.late && held.late->landed()))
            texts.append(held.text);
    }
    heldFallbacks_.clear();
    if (!texts.isEmpty())
        late.reset();
    texts.append(newest);
    const QString text = texts.join(QLatin1Char(' '));

    setBusy(false);
    setSession(SessionKind::idle);
    refreshPermissions();
    const FallbackWording wording = fallbackWording(services_.insertion->keyboardRefused(),
                                                    services_.insertion->clipboardNeedsFocus(),
                                                    permissionProblems_.contains(PermissionProblem::accessibility));
    setStatus(wording.status);
    A11yAnnounce::say(wording.announcement, true);
    if (wording.inApp)
        Q_EMIT latestOutputOffered();
    setPartial(QString());
    endTake();
    cancelReset();
    setPasteFallbackText(text);
    services_.shell->setHudClickable(true);
    services_.shell->showHud();
    scheduleReset(pasteFallbackMs, [this] { dismissPasteFallback(); });
    watchLateLanding(std::move(late));
}

void DictationModel::watchLateLanding(std::shared_ptr<LateLanding> late)
{
    // A newer offer replaces the older one's watch: only the paste that made
    // the offer on show can take it away, whatever its words.
    lateLanding_ = std::move(late);
    if (!lateLanding_)
        return;
    QPointer<DictationModel> self(this);
    const LateLanding* paste = lateLanding_.get();
    lateLanding_->onLanded([self, paste] {
        // Copying it now would have the user paste it a second time.
        if (!self || self->lateLanding_.get() != paste || !self->pasteFallbackText_)
            return;
        self->dismissPasteFallback();
        A11yAnnounce::say(QStringLiteral("Inserted"), false);
    });
}

bool DictationModel::copyPasteFallback()
{
    // Not held by the clipboard: the offer stays for another try.
    if (!pasteFallbackText_ || !services_.desktop->copy(*pasteFallbackText_))
        return false;
    setStatus(QStringLiteral("Copied \u2713"));
    scheduleReset(afterCopyMs, [this] { dismissPasteFallback(); });
    return true;
}

void DictationModel::startEditWatch(const std::optional<InsertionServices::LearnContext>& learn)
{
    if (editWatcher_) {
        editWatcher_->stop();
        editWatcher_.reset();
    }
    if (!config_.autoLearnEdits || !learn)
        return;
    QPointer<DictationModel> self(this);
    editWatcher_ = services_.insertion->makeEditWatcher(*learn, [self](const QString& inserted, const QString& edited) {
        if (!self)
            return;
        self->post([self, inserted, edited] {
            if (self)
                self->learnFromInlineEdit(inserted, edited);
        });
    });
    if (editWatcher_)
        editWatcher_->start(editWatchSeconds);
}

void DictationModel::learnFromInlineEdit(const QString& inserted, const QString& edited)
{
    VocabularyServices& vocabulary = *services_.vocabulary;
    const auto span = vocabulary.correctionSpan(inserted, edited);
    if (!span)
        return;
    const VocabularyServices::LearnVerdict verdict = vocabulary.learnVerdict(span->variant, span->term);
    if (verdict == VocabularyServices::LearnVerdict::ignore)
        return;
    vocabulary.writeTrainingLog(QJsonObject {
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("at"), services_.epochMs()},
        {QStringLiteral("event"), QStringLiteral("correction")},
        {QStringLiteral("raw"), inserted},
        {QStringLiteral("from"), span->variant},
        {QStringLiteral("to"), span->term},
    });
    const bool learned = verdict == VocabularyServices::LearnVerdict::learn;
    if (learned)
        vocabulary.add(span->term, {span->variant}, QStringLiteral("auto"));
    presentLearnPrompt(span->term, span->variant, learned);
}

void DictationModel::presentLearnPrompt(const QString& term, const QString& variant, bool confirmed)
{
    setLearnPrompt(LearnPrompt {term, variant, confirmed});
    A11yAnnounce::say(confirmed ? QStringLiteral("Learned ") + term + QStringLiteral(". Undo available.")
                                : QStringLiteral("Learn ") + term + QStringLiteral("? Tap to confirm."),
        false);
    services_.shell->setHudClickable(true);
    services_.shell->showHud();
    scheduleReset(learnPromptMs, [this] { dismissLearnPrompt(); });
}

void DictationModel::confirmLearn()
{
    if (!learnPrompt_ || learnPrompt_->confirmed)
        return;
    const LearnPrompt prompt = *learnPrompt_;
    services_.vocabulary->add(prompt.term, {prompt.variant}, QStringLiteral("auto"));
    A11yAnnounce::say(QStringLiteral("Learned ") + prompt.term, false);
    dismissLearnPrompt();
}
