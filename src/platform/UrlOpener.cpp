#include "platform/UrlOpener.h"

#include "platform/portal/DesktopPortal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>

#include <utility>

namespace UrlOpener {

namespace {

const QStringList schemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                           QStringLiteral("file")};

class Handler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Handler() override
    {
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
public Q_SLOTS:
    void openUrl(const QUrl& url) { open(url); }
};

Handler* handler()
{
    static Handler* one = new Handler(QCoreApplication::instance());
    return one;
}

std::function<bool(const QUrl&)>& fallback()
{
    static std::function<bool(const QUrl&)> f;
    return f;
}

std::function<void(const QUrl&)>& onFailure()
{
    static std::function<void(const QUrl&)> f;
    return f;
}

bool installed = false;
bool portal = true;

// Qt names on the terminal an address it found no program for. A mail
// draft's address carries its whole text (the diagnostic report): while Qt
// tries, the terminal hears the address without it.
struct Unsaid {
    QtMessageHandler passOn = nullptr;
    QStringList forms; // the address as Qt may write it
    QString said;      // what is written instead
};
Unsaid unsaid;

void withoutDraft(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QString text = message;
    for (const QString& form : std::as_const(unsaid.forms))
        text.replace(form, unsaid.said);
    unsaid.passOn(type, context, text);
}

// Qt's own way: this handler steps aside while Qt opens the address.
bool qtOpen(const QUrl& url)
{
    if (fallback())
        return fallback()(url);
    if (installed)
        QDesktopServices::unsetUrlHandler(url.scheme());
    const bool draft = url.scheme() == QLatin1String("mailto") && (url.hasQuery() || url.hasFragment());
    if (draft) {
        unsaid.forms = {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString(),
                        url.toString(QUrl::FullyDecoded)};
        unsaid.forms.removeDuplicates();
        unsaid.said = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
        unsaid.passOn = qInstallMessageHandler(withoutDraft);
    }
    const bool opened = QDesktopServices::openUrl(url);
    if (draft)
        qInstallMessageHandler(unsaid.passOn);
    if (installed)
        QDesktopServices::setUrlHandler(url.scheme(), handler(), "openUrl");
    return opened;
}

} // namespace

void install()
{
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, handler(), "openUrl");
    installed = true;
}

void open(const QUrl& url, std::function<void()> failed)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const auto answered = [url, failed = std::move(failed)](uint response, const QVariantMap&) {
        if (response != DesktopPortal::failed || qtOpen(url))
            return;
        if (failed)
            failed();
        else
            reportFailure(url);
    };
    if (!portal)
        return answered(DesktopPortal::failed, {});
    // A portal that is missing, or has no program for the address, fails;
    // a chooser the user dismissed does not.
    DesktopPortal::request(handler(), QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenURI"),
                           {QString(), url.toString(QUrl::FullyEncoded), QVariantMap()}, answered);
}

void setOnFailure(std::function<void(const QUrl&)> f)
{
    onFailure() = std::move(f);
}

void reportFailure(const QUrl& url)
{
    if (onFailure())
        onFailure()(url);
}

void setFallback(std::function<bool(const QUrl&)> f)
{
    fallback() = std::move(f);
}

void setPortalForTesting(bool use)
{
    portal = use;
}

} // namespace UrlOpener

#include "UrlOpener.moc"
