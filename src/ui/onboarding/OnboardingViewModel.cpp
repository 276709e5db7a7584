#include "ui/onboarding/OnboardingViewModel.h"

#include "app/DictationModel.h"
#include "app/HotKeyCommand.h"
#include "app/HotKeyFormat.h"
#include "platform/CommandHotKeyService.h"
#include "platform/PlatformWording.h"
#include "platform/portal/PortalHotKeyService.h"
#include "platform/SettingsTool.h"
#include "ui/settings/AppearanceSettingsModel.h"
#include "ui/theme/BundledFonts.h"
#include "ui/theme/ThemeManager.h"
#include "vocabulary/Onboarding.h"
#include "vocabulary/WordPacks.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

QString worded(const char* text)
{
    return QCoreApplication::translate("PlatformWording", text);
}

} // namespace

OnboardingViewModel::OnboardingViewModel(QObject* parent)
    : QObject(parent)
{
    QList<ChoiceListModel::Choice> fonts;
    for (AppFont f : AppFonts::allCases()) {
        const QString raw = AppFonts::rawValue(f);
        fonts.append({AppFonts::displayName(f), raw, AppearanceSettingsModel::fontDescription(raw)});
    }
    fonts_.setChoices(fonts);
    QList<ChoiceListModel::Choice> fields;
    for (const Industry& field : Onboarding::industries())
        fields.append({field.name, field.id, field.symbol});
    industries_.setChoices(fields);

    // The done step's tips follow the way the keys reach Vocelle.
    if (CommandHotKeyService* commands = CommandHotKeyService::published())
        connect(commands, &CommandHotKeyService::commandHeard, this, &OnboardingViewModel::shortcutsChanged);
    if (PortalHotKeyService* portal = PortalHotKeyService::active())
        connect(portal, &PortalHotKeyService::bindingChanged, this, &OnboardingViewModel::shortcutsChanged);

    tick_.setInterval(1500);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &OnboardingViewModel::tick);
}

void OnboardingViewModel::setSession(DictationModel* session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_) {
        connect(session_, &DictationModel::configChanged, this, &OnboardingViewModel::shortcutsChanged);
        connect(session_, &DictationModel::hotKeyConflictChanged, this, &OnboardingViewModel::shortcutsChanged);
    }
    readGrants();
    Q_EMIT sessionChanged();
    Q_EMIT shortcutsChanged();
}

ThemeManager* OnboardingViewModel::manager() const
{
    return manager_;
}

void OnboardingViewModel::setManager(ThemeManager* manager)
{
    if (manager_ == manager)
        return;
    if (manager_)
        disconnect(manager_, nullptr, this, nullptr);
    manager_ = manager;
    if (manager_) {
        connect(manager_, &ThemeManager::fontChanged, this, &OnboardingViewModel::lookChanged);
        connect(manager_, &ThemeManager::comfortChanged, this, &OnboardingViewModel::lookChanged);
    }
    Q_EMIT lookChanged();
}

// ---- steps -----------------------------------------------------------------

QString OnboardingViewModel::nextTitle() const
{
    return step_ == Step::words ? tr("Finish") : tr("Next");
}

void OnboardingViewModel::setStep(Step step)
{
    step_ = step;
    // The grants are polled only while their step shows.
    if (step_ == Step::permissions)
        tick_.start();
    else
        tick_.stop();
    Q_EMIT stepChanged();
}

void OnboardingViewModel::next()
{
    if (session_ && step_ == Step::words) {
        Onboarding::seedWords(words_);
    } else if (session_ && step_ == Step::industry) {
        session_->update(QStringLiteral("industry"), QJsonValue(industry_));
        if (WordPacks::pack(industry_)) {
            const QStringList packs = WordPacks::toggled(industry_, true, session_->config().wordPacks);
            session_->update(QStringLiteral("wordPacks"), QJsonValue(QJsonArray::fromStringList(packs)));
        }
    }
    if (step_ != Step::done)
        setStep(Step(int(step_) + 1));
}

void OnboardingViewModel::back()
{
    if (step_ != Step::welcome)
        setStep(Step(int(step_) - 1));
}

void OnboardingViewModel::finish(bool calibrate)
{
    if (session_)
        session_->setAccessibilitySkipped(axSkipped_ && !axGranted_);
    Q_EMIT finished(calibrate);
}

// ---- welcome and done ------------------------------------------------------

QString OnboardingViewModel::dictateShortcut() const
{
    if (!session_)
        return {};
    const Config& c = session_->config();
    return HotKeyFormat::string(c.hotKeyCode, c.hotKeyModifiers);
}

OnboardingViewModel::KeyTips OnboardingViewModel::keyTips(HotKeyCommand::KeyRoute route, const QString& dictateKeys,
                                                          const QString& askKeys, const QString& cancelKeys)
{
    using Route = HotKeyCommand::KeyRoute;
    KeyTips tips;
    // Until the desktop's bindings are added, the keys do nothing.
    tips.dictate = route == Route::bindingsToAdd ? worded(PlatformWording::onboardingDictateTipAddFirst).arg(dictateKeys)
                                                 : tr("Press %1 in any app to dictate.").arg(dictateKeys);
    tips.ask = tr("Select text and press %1 to ask AI to rewrite or answer.").arg(askKeys);
    tips.cancel = route == Route::held ? tr("Press Esc to cancel a recording.")
                                       : worded(PlatformWording::onboardingCancelTipWayland).arg(cancelKeys);
    return tips;
}

OnboardingViewModel::KeyTips OnboardingViewModel::currentTips() const
{
    if (!session_)
        return {};
    KeyTips tips = keyTips(routeShown_.value_or(HotKeyCommand::currentRoute()), dictateShortcut(), askShortcut(),
                           HotKeyFormat::string(HotKeyCommand::cancelKeyCode, HotKeyCommand::cancelModifiers));
    // Another program holds the keys: pressing them would do nothing here.
    if (session_->hotKeyConflict())
        tips.dictate = dictateShortcut() + tr(" is in use by another app — set a new shortcut in Settings → General.");
    return tips;
}

void OnboardingViewModel::showKeysAs(HotKeyCommand::KeyRoute route)
{
    routeShown_ = route;
    Q_EMIT shortcutsChanged();
}

QString OnboardingViewModel::shortcutSetupNote() const
{
    if (!session_)
        return {};
    return HotKeyCommand::currentSetup(session_->config(), HotKeyCommand::ShownOn::firstRun).note;
}

QString OnboardingViewModel::shortcutSetupLines() const
{
    if (!session_)
        return {};
    return HotKeyCommand::currentSetup(session_->config(), HotKeyCommand::ShownOn::firstRun).lines;
}

QString OnboardingViewModel::askShortcut() const
{
    if (!session_)
        return {};
    const Config& c = session_->config();
    return HotKeyFormat::string(c.askHotKeyCode, c.askHotKeyModifiers);
}

// ---- reading comfort ---------------------------------------------------------

bool OnboardingViewModel::roomierSpacing() const
{
    if (!manager_)
        return false;
    const ReadingComfort& c = manager_->comfort();
    return c.lineSpacing >= 4 && c.letterSpacing >= 0.5;
}

bool OnboardingViewModel::largerText() const
{
    return manager_ && manager_->comfort().textScale >= 1.15;
}

void OnboardingViewModel::chooseFont(const QString& raw)
{
    if (manager_)
        manager_->setFontNamed(raw);
}

void OnboardingViewModel::toggleRoomierSpacing()
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    const bool on = roomierSpacing();
    c.letterSpacing = on ? 0 : 0.5;
    c.lineSpacing = on ? 0 : 4;
    manager_->set(c);
}

void OnboardingViewModel::toggleLargerText()
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    c.textScale = largerText() ? 1.0 : 1.15;
    manager_->set(c);
}

QFont OnboardingViewModel::cardFont(const QString& raw, double size, int weight) const
{
    const std::optional<AppFont> font = AppFonts::fromRawValue(raw);
    QFont f(BundledFonts::faceFor(font ? AppFonts::familyName(*font) : QString(), weight));
    f.setPointSizeF(size * 72.0 / 96.0);
    f.setWeight(QFont::Weight(weight));
    if (manager_ && manager_->comfort().letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, manager_->comfort().letterSpacing);
    return f;
}

// ---- permissions -------------------------------------------------------------

void OnboardingViewModel::readGrants()
{
    if (!session_)
        return;
    micGranted_ = session_->microphoneGranted();
    axGranted_ = session_->accessibilityTrusted();
    Q_EMIT grantsChanged();
}

void OnboardingViewModel::tick()
{
    if (step_ == Step::permissions)
        readGrants();
}

void OnboardingViewModel::grantMic()
{
    // No desktop here asks the user for the microphone: what can be missing
    // is an input to record from, which the sound settings add or unmute.
    if (!session_)
        return;
    micGranted_ = session_->microphoneGranted();
    if (!micGranted_)
        SettingsTool::open(SettingsTool::Pane::sound);
    Q_EMIT grantsChanged();
}

void OnboardingViewModel::openAccessibility()
{
    // Switches the session's accessibility on; the poll sees the result.
    if (session_)
        session_->requestAccessibilityTrust();
}

void OnboardingViewModel::skipAccessibility()
{
    axSkipped_ = true;
    Q_EMIT grantsChanged();
}

// ---- field of work and own words ---------------------------------------------

void OnboardingViewModel::setIndustry(const QString& id)
{
    if (industry_ == id)
        return;
    industry_ = id;
    Q_EMIT industryChanged();
}

QString OnboardingViewModel::packNote() const
{
    const std::optional<WordPack> pack = WordPacks::pack(industry_);
    if (!pack)
        return {};
    return tr("This also switches on the %1 word pack, which fixes how %2 of that field's terms are spelled. "
              "You can turn it off under Dictionary.")
        .arg(pack->name)
        .arg(pack->entries.size());
}

void OnboardingViewModel::setWords(const QString& text)
{
    if (words_ == text)
        return;
    words_ = text;
    Q_EMIT wordsChanged();
}

// ---- texts -------------------------------------------------------------------

QString OnboardingViewModel::privacyTitle() const { return worded(PlatformWording::onboardingPrivacyTitle); }
QString OnboardingViewModel::privacyOnDevice() const { return worded(PlatformWording::onboardingPrivacyOnDevice); }
QString OnboardingViewModel::permissionsLead() const { return worded(PlatformWording::onboardingPermissionsLead); }
QString OnboardingViewModel::accessibilityAction() const
{
    return worded(PlatformWording::onboardingAccessibilityAction);
}
QString OnboardingViewModel::skippedNote() const { return worded(PlatformWording::onboardingSkippedNote); }
