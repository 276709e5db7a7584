#include "ui/settings/DictatingSettingsModel.h"

#include "platform/DesktopSession.h"

#include "app/AutoSubmit.h"
#include "app/DictationModel.h"
#include "platform/PlatformWording.h"
#include "llm/Translator.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cmath>

namespace {

const char* const languageNames[] = {"Spanish", "French", "German", "Italian", "Portuguese", "Dutch", "Chinese",
    "Japanese", "Korean", "Russian", "Arabic", "Hindi", "Polish", "Turkish", "Swedish", "English"};

} // namespace

DictatingSettingsModel::DictatingSettingsModel(QObject* parent)
    : QObject(parent)
    , autoSubmitAvailable_(DesktopSession::current().kind != DesktopSession::Kind::Wayland)
{
    autoSubmitOptions_.setChoices({
        {tr("Off"), QStringLiteral("off")},
        {tr("Hold ⇧ Shift"), QStringLiteral("shift")},
        {tr(PlatformWording::dictatingHoldAlt), QStringLiteral("option")},
    });
    QList<ChoiceListModel::Choice> langs;
    for (const char* name : languageNames)
        langs.append({QString::fromLatin1(name), QString::fromLatin1(name)});
    languages_.setChoices(langs);
}

void DictatingSettingsModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_, &DictationModel::configChanged, this, &DictatingSettingsModel::settingsChanged);
    Q_EMIT sessionChanged();
    Q_EMIT settingsChanged();
}

void DictatingSettingsModel::store(const char* key, const QJsonValue& value)
{
    if (session_)
        session_->update(QString::fromLatin1(key), value);
}

bool DictatingSettingsModel::soundCues() const { return session_ && session_->config().soundCues; }
void DictatingSettingsModel::setSoundCues(bool on) { store("soundCues", on); }
bool DictatingSettingsModel::hudLivePreview() const { return session_ && session_->config().hudLivePreview; }
void DictatingSettingsModel::setHudLivePreview(bool on) { store("hudLivePreview", on); }
bool DictatingSettingsModel::muteWhileDictating() const { return session_ && session_->config().muteWhileDictating; }

void DictatingSettingsModel::requestMute(bool on)
{
    if (!on)
        store("muteWhileDictating", false);
    else if (muteWhileDictating())
        store("muteWhileDictating", true);
    else
        setShowQuietExplainer(true);
}

void DictatingSettingsModel::confirmMute()
{
    store("muteWhileDictating", true);
    setShowQuietExplainer(false);
}

bool DictatingSettingsModel::autoStopOnSilence() const { return session_ && session_->config().autoStopOnSilence; }
void DictatingSettingsModel::setAutoStopOnSilence(bool on) { store("autoStopOnSilence", on); }
qint64 DictatingSettingsModel::silenceStopMs() const { return session_ ? session_->config().silenceStopMs : 3000; }
double DictatingSettingsModel::silenceSeconds() const { return double(silenceStopMs()) / 1000.0; }

qint64 DictatingSettingsModel::msForSeconds(double seconds)
{
    return qint64(std::round(seconds * 2)) * 500; // std::round: halves away from zero
}

void DictatingSettingsModel::setSilenceSeconds(double seconds)
{
    store("silenceStopMs", double(msForSeconds(seconds)));
}

QString DictatingSettingsModel::silenceText() const
{
    return QString::asprintf("%.1fs", silenceSeconds());
}

QString DictatingSettingsModel::autoSubmitModifier() const
{
    // Only the two keys have a choice of their own; any other stored value reads "Off".
    const QString stored = session_ ? session_->config().autoSubmitModifier : QString();
    return stored == QLatin1String("shift") || stored == QLatin1String("option") ? stored : QStringLiteral("off");
}

void DictatingSettingsModel::setAutoSubmitModifier(const QString& value) { store("autoSubmitModifier", value); }

void DictatingSettingsModel::setAutoSubmitAvailable(bool available)
{
    autoSubmitAvailable_ = available;
    Q_EMIT settingsChanged();
}

bool DictatingSettingsModel::autoSubmitClash() const
{
    return session_ && AutoSubmit::clashes(autoSubmitModifier(), session_->dictationHotKeyModifiers());
}

bool DictatingSettingsModel::translateEnabled() const { return session_ && session_->config().translateEnabled; }
void DictatingSettingsModel::setTranslateEnabled(bool on) { store("translateEnabled", on); }

QString DictatingSettingsModel::translateLang() const
{
    return session_ ? session_->config().translateLang : QStringLiteral("Spanish");
}

void DictatingSettingsModel::setTranslateLang(const QString& name)
{
    store("translateLang", name);
    checkLang();
}

void DictatingSettingsModel::checkLang()
{
    const QString name = translateLang();
    QCoro::connect(Translator::availability(name, QStringLiteral("en")), this,
        [this, name](Translator::Availability a) {
            // A lookup overtaken by a newer choice is dropped: the note
            // describes the stored language only.
            if (name != translateLang())
                return;
            switch (a) {
            case Translator::Availability::installed: langStatus_ = Installed; break;
            case Translator::Availability::notDownloaded: langStatus_ = NotDownloaded; break;
            case Translator::Availability::unsupported: langStatus_ = Unsupported; break;
            }
            Q_EMIT langStatusChanged();
        });
}

QString DictatingSettingsModel::langNote() const
{
    const QString name = translateLang();
    switch (langStatus_) {
    case NotDownloaded:
        return tr(PlatformWording::dictatingLanguageNeedsModel).arg(name);
    case Unsupported:
        return tr(PlatformWording::dictatingLanguageUnsupported).arg(name);
    default:
        return {};
    }
}

void DictatingSettingsModel::setShowQuietExplainer(bool on)
{
    if (on == showQuietExplainer_)
        return;
    showQuietExplainer_ = on;
    Q_EMIT showQuietExplainerChanged();
}
