#include "ui/OpenFailuresSingleton.h"

#include "app/A11yAnnounce.h"

OpenFailuresSingleton* OpenFailuresSingleton::instance()
{
    static OpenFailuresSingleton* one = new OpenFailuresSingleton;
    return one;
}

OpenFailuresSingleton* OpenFailuresSingleton::create(QQmlEngine*, QJSEngine*)
{
    OpenFailuresSingleton* one = instance();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

OpenFailuresSingleton::Told OpenFailuresSingleton::told(const QUrl& url)
{
    const QString neither = tr("Neither a desktop portal nor xdg-open (from the package xdg-utils) could");
    if (url.scheme() == QLatin1String("mailto")) {
        return {tr("No mail program opened"),
                neither + tr(" start a mail program here. Write to this address; “Copy diagnostics” puts the "
                             "report on the clipboard for you to paste in."),
                url.path()};
    }
    if (url.isLocalFile()) {
        return {tr("The file manager didn't open"),
                tr("No file manager answered, and ") + neither.at(0).toLower() + neither.mid(1)
                    + tr(" open the folder. This is where it is:"),
                url.toLocalFile()};
    }
    return {tr("The page didn't open"),
            neither + tr(" open web pages here. Open this address in your browser:"),
            url.toString()};
}

void OpenFailuresSingleton::report(const QUrl& url)
{
    const Told t = told(url);
    A11yAnnounce::say(t.heading, false);
    Q_EMIT failed(t.heading, t.detail, t.copyText);
}
