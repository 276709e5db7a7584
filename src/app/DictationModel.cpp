#include "app/DictationModel.h"

#include "storage/History.h"

#include <QJsonArray>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

// Status changes, for following a session from outside (off unless
// QT_LOGGING_RULES="vocelle.status.debug=true").
Q_LOGGING_CATEGORY(statusLog, "vocelle.status", QtInfoMsg)

// ---- published state ---------------------------------------------------

void DictationModel::setSession(SessionKind v) { session_ = v; Q_EMIT sessionChanged(); }
void DictationModel::setIsRecording(bool v)
{
    isRecording_ = v;
    Q_EMIT isRecordingChanged();
    setInputMuted(false); // each recording finds out anew
}
void DictationModel::setBusy(bool v)
{
    busy_ = v;
    Q_EMIT busyChanged();
    if (!v && queuedReclean_)
        post([this] { runQueuedReclean(); });
}
void DictationModel::setStatus(const QString& v)
{
    if (v != status_)
        qCDebug(statusLog).noquote() << v;
    status_ = v;
    Q_EMIT statusChanged();
}
void DictationModel::setLastRaw(const QString& v) { lastRaw_ = v; Q_EMIT lastRawChanged(); }
void DictationModel::setLastFinal(const QString& v) { lastFinal_ = v; Q_EMIT lastFinalChanged(); }
void DictationModel::setLastTranscribeMs(double v) { lastTranscribeMs_ = v; Q_EMIT lastTranscribeMsChanged(); }
void DictationModel::setLastCleanupMs(double v) { lastCleanupMs_ = v; Q_EMIT lastCleanupMsChanged(); }
void DictationModel::setLastSpeakMs(double v) { lastSpeakMs_ = v; Q_EMIT lastSpeakMsChanged(); }
void DictationModel::setLastWords(qint64 v) { lastWords_ = v; Q_EMIT lastWordsChanged(); }
void DictationModel::setPartial(const QString& v) { partial_ = v; Q_EMIT partialChanged(); }
void DictationModel::setInputLevel(float v) { inputLevel_ = v; Q_EMIT inputLevelChanged(); }
void DictationModel::setInputMuted(bool v)
{
    if (v == inputMuted_)
        return;
    inputMuted_ = v;
    Q_EMIT inputMutedChanged();
}
void DictationModel::setPasteFallbackText(const std::optional<QString>& v) { pasteFallbackText_ = v; Q_EMIT pasteFallbackTextChanged(); }
void DictationModel::setHistory(const QList<HistoryEntry>& v)
{
    history_ = v;
    Q_EMIT historyChanged();
    refreshReadProblem();
}
void DictationModel::setHotKeyConflict(bool v) { hotKeyConflict_ = v; Q_EMIT hotKeyConflictChanged(); }
void DictationModel::setConfig(const Config& v) { config_ = v; Q_EMIT configChanged(); }
void DictationModel::setShowOnboarding(bool v) { showOnboarding_ = v; Q_EMIT showOnboardingChanged(); }
void DictationModel::setUpdateVersion(const std::optional<QString>& v) { updateVersion_ = v; Q_EMIT updateVersionChanged(); }
void DictationModel::setPermissionProblems(const QList<PermissionProblem>& v) { permissionProblems_ = v; Q_EMIT permissionProblemsChanged(); }
void DictationModel::setSecureInputHolder(const std::optional<QString>& v) { secureInputHolder_ = v; Q_EMIT secureInputHolderChanged(); }
void DictationModel::setCrashReport(const QUrl& v) { crashReport_ = v; Q_EMIT crashReportChanged(); }
void DictationModel::setLearnPrompt(const std::optional<LearnPrompt>& v) { learnPrompt_ = v; Q_EMIT learnPromptChanged(); }
void DictationModel::setPendingTab(std::optional<Tab> tab) { pendingTab_ = tab; Q_EMIT pendingTabChanged(); }

namespace {

// QML sees an absent value as null.
QVariant none()
{
    return QVariant::fromValue(nullptr);
}

QVariant optionalString(const std::optional<QString>& s)
{
    return s ? QVariant(*s) : none();
}

} // namespace

QVariant DictationModel::pasteFallbackTextValue() const { return optionalString(pasteFallbackText_); }
QVariant DictationModel::updateVersionValue() const { return optionalString(updateVersion_); }
QVariant DictationModel::secureInputHolderValue() const { return optionalString(secureInputHolder_); }

QVariant DictationModel::modelDownloadProgressValue() const
{
    const std::optional<double> progress = modelDownloadProgress();
    return progress ? QVariant(*progress) : none();
}

QVariantList DictationModel::historyValue() const
{
    QVariantList list;
    list.reserve(history_.size());
    for (const HistoryEntry& e : history_)
        list.append(History::encode(e).toVariantMap());
    return list;
}

QStringList DictationModel::permissionProblemNames() const
{
    QStringList names;
    for (const PermissionProblem p : permissionProblems_)
        names.append(p == PermissionProblem::accessibility ? QStringLiteral("accessibility") : QStringLiteral("microphone"));
    return names;
}

QVariant DictationModel::learnPromptValue() const
{
    if (!learnPrompt_)
        return none();
    return QVariantMap {
        {QStringLiteral("term"), learnPrompt_->term},
        {QStringLiteral("variant"), learnPrompt_->variant},
        {QStringLiteral("confirmed"), learnPrompt_->confirmed},
    };
}

QVariant DictationModel::pendingTabValue() const
{
    return pendingTab_ ? QVariant(int(*pendingTab_)) : none();
}

void DictationModel::setPendingTabValue(const QVariant& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (value.isNull() || !ok || n < int(Tab::home) || n > int(Tab::about))
        setPendingTab(std::nullopt);
    else
        setPendingTab(Tab(n));
}

// ---- derived values ------------------------------------------------------

double DictationModel::lastTotalMs() const
{
    return lastSpeakMs_ + lastTranscribeMs_ + lastCleanupMs_;
}

qint64 DictationModel::lastWPM() const
{
    const double minutes = lastTotalMs() / 60000.0;
    if (!(minutes > 0))
        return 0;
    const double wpm = double(lastWords_) / minutes;
    // Only a hand-made state could overflow; it reads as no figure.
    if (!std::isfinite(wpm) || wpm >= 9.2e18)
        return 0;
    return qint64(wpm);
}

QString DictationModel::lastSpeakLine() const
{
    const QString total = msStr(lastTotalMs());
    const qint64 wpm = lastWPM();
    if (wpm < 1)
        return total;
    return QString::number(wpm) + QStringLiteral(" wpm \u00B7 ") + total + QStringLiteral(" end-to-end");
}

QString DictationModel::lastTiming() const
{
    return QStringLiteral("talk ") + msStr(lastSpeakMs_) + QStringLiteral(" \u00B7 transcribe ")
        + msStr(lastTranscribeMs_) + QStringLiteral(" \u00B7 cleanup ") + msStr(lastCleanupMs_);
}

double DictationModel::speedMultiplier() const
{
    const qint64 wpm = services_.stats->effectiveWPM(history_);
    if (wpm < 1)
        return 0;
    const qint64 typing = config_.typingWpm < 1 ? 1 : config_.typingWpm;
    return double(wpm) / double(typing);
}

QString DictationModel::msStr(double ms)
{
    if (ms < 1000) // false for NaN
        return QString::number(std::round(ms), 'f', 0) + QStringLiteral("ms");
    return QString::asprintf("%.1fs", ms / 1000.0);
}

qint64 DictationModel::wordCount(const QString& text)
{
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = c == QLatin1Char(' ') || c == QLatin1Char('\n');
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

// ---- settings ------------------------------------------------------------

void DictationModel::reloadConfig()
{
    setConfig(Config::decode(Config::raw()));
    refreshReadProblem();
}

void DictationModel::refreshReadProblem()
{
    const QString text = readProblemText(JsonFile::readFailures(), JsonFile::setAside());
    if (text == readProblem_)
        return;
    readProblem_ = text;
    Q_EMIT readProblemChanged();
}

namespace {

// What the user calls each data file.
const QHash<QString, QString>& fileKinds()
{
    static const QHash<QString, QString> kinds {
        {QStringLiteral("config.json"), QStringLiteral("settings")},
        {QStringLiteral("history.json"), QStringLiteral("history")},
        {QStringLiteral("vocabulary.json"), QStringLiteral("dictionary")},
        {QStringLiteral("snippets.json"), QStringLiteral("snippets")},
        {QStringLiteral("styles.json"), QStringLiteral("cleanup styles")},
        {QStringLiteral("app-styles.json"), QStringLiteral("app styles")},
    };
    return kinds;
}

QString homeRelative(QString folder)
{
    if (const QString home = QDir::homePath(); folder.startsWith(home + u'/'))
        folder = u'~' + folder.mid(home.size());
    return folder;
}

// The user's files that could not be understood and were kept aside.
QString setAsideText(const QList<JsonFile::SetAside>& setAside)
{
    QStringList what;
    QStringList copies;
    QString folder;
    for (const JsonFile::SetAside& s : setAside) {
        const QString name = QFileInfo(s.path).fileName();
        if (!fileKinds().contains(name))
            continue; // the program's own bookkeeping, made anew
        if (!what.contains(fileKinds().value(name)))
            what.append(fileKinds().value(name));
        copies.append(QFileInfo(s.copy).fileName());
        folder = homeRelative(QFileInfo(s.copy).absolutePath());
    }
    if (what.isEmpty())
        return {};
    const bool one = copies.size() == 1;
    return QStringLiteral("Your %1 could not be understood, so Vocelle kept %2 aside %3 in %4 and started afresh.")
        .arg(QLocale(QLocale::English).createSeparatedList(what), one ? QStringLiteral("it") : QStringLiteral("them"),
             one ? QStringLiteral("as ") + copies.first() : u'(' + copies.join(QStringLiteral(", ")) + u')', folder);
}

} // namespace

QString DictationModel::readProblemText(const QList<JsonFile::ReadFailure>& failures,
                                        const QList<JsonFile::SetAside>& setAside)
{
    const QString aside = setAsideText(setAside);
    if (failures.isEmpty())
        return aside;
    const QHash<QString, QString>& kinds = fileKinds();
    QStringList what;
    QStringList why;
    for (const JsonFile::ReadFailure& f : failures) {
        const QString name = QFileInfo(f.path).fileName();
        what.append(kinds.value(name, name));
        why.append(name + QStringLiteral(": ") + f.error);
    }
    const bool one = failures.size() == 1;
    const QString folder = homeRelative(QFileInfo(failures.first().path).absolutePath());
    const bool settings = std::any_of(failures.begin(), failures.end(),
        [](const JsonFile::ReadFailure& f) { return f.path.endsWith(QLatin1String("/config.json")); });
    return QStringLiteral("Your %1 could not be read (%2). Vocelle leaves %3 as %4 and does without %5 until %6 be "
                          "read%7; check the permissions in %8.")
        .arg(QLocale(QLocale::English).createSeparatedList(what), why.join(QStringLiteral("; ")),
             one ? QStringLiteral("the file") : QStringLiteral("the files"), one ? QStringLiteral("it is") : QStringLiteral("they are"),
             one ? QStringLiteral("it") : QStringLiteral("them"), one ? QStringLiteral("it can") : QStringLiteral("they can"),
             settings ? QStringLiteral(" (the default settings apply meanwhile)") : QString(), folder)
        + (aside.isEmpty() ? QString() : u' ' + aside);
}

void DictationModel::update(const QString& key, const QVariant& value)
{
    update(key, QJsonValue::fromVariant(value));
}

void DictationModel::update(const QString& key, const QJsonValue& value)
{
    const QString cleanupMode = QStringLiteral("cleanupMode");
    if (key == cleanupMode && value.isString() && value.toString() != config_.cleanupMode)
        Config::set(QStringLiteral("previousCleanupMode"), config_.cleanupMode);
    Config::set(key, value);
    reloadConfig();
    if (key == cleanupMode || key == QLatin1String("customCleanupPrompt") || key == QLatin1String("spellingVariant"))
        prewarmCleanup(std::nullopt);
}

// ---- small operations ----------------------------------------------------

void DictationModel::prewarmCleanup(const QString& bundleID)
{
    prewarmCleanup(bundleID.isEmpty() ? std::nullopt : std::optional<QString>(bundleID));
}

void DictationModel::prewarmCleanup(const std::optional<QString>& bundleID)
{
    LanguageModelServices& llm = *services_.languageModel;
    const QString mode = cleanupStyleFor(bundleID && !bundleID->isEmpty() ? bundleID : std::nullopt);
    const LanguageModelServices::ResolvedStyle style = llm.resolve(mode, config_.customCleanupPrompt);
    llm.prewarm(style.mode, style.custom, config_.spellingVariant);
    if (services_.wantsLists && services_.wantsLists(style.mode, style.custom))
        llm.prewarmListShaping();
}

QString DictationModel::cleanupStyleFor(const std::optional<QString>& bundleID) const
{
    if (config_.perAppStyles && bundleID) {
        LanguageModelServices& llm = *services_.languageModel;
        if (const auto ruleMode = llm.appStyleMode(bundleID, llm.loadAppStyles()))
            return *ruleMode;
    }
    return config_.cleanupMode;
}

void DictationModel::applyActivationPolicy(bool hide)
{
    // X11 desktops have no Dock icon to hide; the tray item and the main
    // window stay as they are.
    Q_UNUSED(hide);
}

void DictationModel::finishOnboarding()
{
    update(QStringLiteral("onboarded"), QJsonValue(true));
    setShowOnboarding(false);
    if (!config_.accessibilitySkipped)
        services_.insertion->requestAccessibilityTrust();
    refreshPermissions();
}

// ---- helpers -------------------------------------------------------------

void DictationModel::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void DictationModel::scheduleReset(int ms, std::function<void()> work)
{
    resetWork_ = work;
    resetMs_ = ms;
    resetHeld_ = false;
    const quint64 generation = ++resetGeneration_;
    // A newer reset or a cancel turns this one into a no-op.
    [](QPointer<DictationModel> self, quint64 generation, int ms, std::function<void()> work) -> QCoro::Task<> {
        QCoro::Task<> wait = self->services_.sleep(ms);
        co_await std::move(wait);
        if (self && self->resetGeneration_ == generation)
            work();
    }(QPointer<DictationModel>(this), generation, ms, std::move(work));
}

void DictationModel::cancelReset()
{
    ++resetGeneration_;
    resetHeld_ = false;
}

void DictationModel::holdResetWhileKeyHeld(int ms)
{
    if (!hotKeyDownAt_ || !resetWork_)
        return;
    const int usual = resetMs_;
    scheduleReset(ms, resetWork_); // a release that never comes
    resetMs_ = usual;
    resetHeld_ = true;
}
