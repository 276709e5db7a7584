#include "insertion/DesktopInsertion.h"

#include "platform/portal/RemoteDesktopKeyEvents.h"

#include "audio/AudioDevices.h"

#include "insertion/EditWatcher.h"
#include "insertion/PermissionCheck.h"
#include "insertion/SecureInput.h"
#include "platform/Desktop.h"
#include "platform/DesktopSession.h"

Q_DECLARE_METATYPE(AccessibleRef)

namespace {

class SessionEditWatcher final : public InsertionServices::EditWatcher {
public:
    SessionEditWatcher(const Paster::LearnContext& context, ::EditWatcher::Correction onCorrection,
                       Accessibility* access)
        : m_watcher(context, std::move(onCorrection), access)
    {
    }
    void start(double seconds) override { m_watcher.start(seconds); }
    void stop() override { m_watcher.stop(); }

private:
    ::EditWatcher m_watcher;
};

} // namespace

DesktopInsertion::DesktopInsertion(Paster::Services services)
    : m_services(services)
{
}

InsertionServices::LearnContext DesktopInsertion::toSession(const Paster::LearnContext& c)
{
    return {QVariant::fromValue(c.element), c.prefix, c.inserted, c.suffix};
}

Paster::LearnContext DesktopInsertion::fromSession(const LearnContext& c)
{
    return {c.element.value<AccessibleRef>(), c.prefix, c.inserted, c.suffix};
}

QCoro::Task<InsertionServices::PasteOutcome> DesktopInsertion::paste(QString text, std::optional<RunningApp> target)
{
    QCoro::Task<Paster::Outcome> task = Paster::paste(std::move(text), std::move(target), m_services);
    const Paster::Outcome out = co_await std::move(task);
    PasteOutcome result {out.how, std::nullopt, out.late, out.keptOnClipboard};
    if (out.learn)
        result.learn = toSession(*out.learn);
    co_return result;
}

QString DesktopInsertion::selectedText(const std::optional<RunningApp>& app)
{
    return Paster::selectedText(m_services, app);
}

void DesktopInsertion::enableEnhancedAccessibility(const std::optional<RunningApp>& app)
{
    Paster::enableEnhancedAccessibility(m_services, app);
}

bool DesktopInsertion::accessibilityTrusted()
{
    return PermissionCheck::probe(*m_services.keys, *m_services.access).trusted();
}

bool DesktopInsertion::keyboardRefused()
{
    const RemoteDesktopKeyEvents* keys = RemoteDesktopKeyEvents::active();
    return keys && keys->state() == RemoteDesktopKeyEvents::State::Refused;
}

bool DesktopInsertion::clipboardNeedsFocus()
{
    return !Desktop::clipboardWithoutFocus();
}

void DesktopInsertion::requestAccessibilityTrust()
{
    m_services.access->switchOn();
}

InsertionServices::MicAuthorization DesktopInsertion::microphoneAuthorization()
{
    // Linux asks applications for no microphone permission. A dictation
    // started with nothing to record from fails as a recorder start does
    // ("Mic error"), not as a missing permission.
    return MicAuthorization::authorized;
}

QList<InsertionServices::PermissionProblem> DesktopInsertion::problems(bool accessibilityTrusted,
                                                                       MicAuthorization microphone)
{
    // What the permission rows report for the microphone is whether there is
    // anything to record from.
    if (AudioDevices::inputs().empty())
        microphone = MicAuthorization::denied;
    return PermissionCheck::problems(accessibilityTrusted, microphone);
}

std::optional<QString> DesktopInsertion::secureInputHolder()
{
    return SecureInput::holder();
}

std::unique_ptr<InsertionServices::EditWatcher> DesktopInsertion::makeEditWatcher(
    const LearnContext& context, std::function<void(const QString&, const QString&)> onCorrection)
{
    return std::make_unique<SessionEditWatcher>(fromSession(context), std::move(onCorrection), m_services.access);
}
