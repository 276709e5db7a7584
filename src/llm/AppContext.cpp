#include "llm/AppContext.h"

#include "text/TextUtil.h"

#include <QStringList>

namespace AppContext {

namespace {

// Markers are matched anywhere in the lower-cased id. Short, common words
// ("element", "zoom") would match unrelated ids that way, so they only
// match a whole id.
const QStringList& casualMarkers()
{
    static const QStringList markers{
        QStringLiteral("mobilesms"), QStringLiteral("ichat"), QStringLiteral("whatsapp"), QStringLiteral("slack"),
        QStringLiteral("discord"), QStringLiteral("telegram"), QStringLiteral("messenger"), QStringLiteral("signal"),
        // Linux chat applications
        QStringLiteral("element-desktop"), QStringLiteral("im.riot"), QStringLiteral("teams-for-linux"),
        QStringLiteral("us.zoom"), QStringLiteral("hexchat"), QStringLiteral("pidgin"), QStringLiteral("mattermost"),
        QStringLiteral("skype"), QStringLiteral("konversation"), QStringLiteral("org.gnome.polari"),
        QStringLiteral("org.gnome.fractal"), QStringLiteral("gajim"), QStringLiteral("zulip"),
    };
    return markers;
}

const QStringList& casualIds()
{
    static const QStringList ids{QStringLiteral("element"), QStringLiteral("zoom")};
    return ids;
}

const QStringList& formalMarkers()
{
    static const QStringList markers{
        QStringLiteral("com.apple.mail"), QStringLiteral("outlook"), QStringLiteral("microsoft.word"),
        QStringLiteral("iwork.pages"), QStringLiteral("google.docs"), QStringLiteral("com.apple.textedit"),
        // Linux mail clients
        QStringLiteral("thunderbird"), QStringLiteral("evolution"), QStringLiteral("geary"), QStringLiteral("kmail"),
        QStringLiteral("claws-mail"), QStringLiteral("mailspring"), QStringLiteral("betterbird"),
        // Linux office suites
        QStringLiteral("libreoffice"), QStringLiteral("soffice"), QStringLiteral("abiword"),
        QStringLiteral("calligrawords"), QStringLiteral("onlyoffice"),
    };
    return markers;
}

const QStringList& formalIds()
{
    static const QStringList ids{QStringLiteral("mutt"), QStringLiteral("neomutt")};
    return ids;
}

bool matches(const QString& id, const QStringList& markers, const QStringList& whole)
{
    if (whole.contains(id))
        return true;
    for (const QString& marker : markers) {
        if (id.contains(marker))
            return true;
    }
    return false;
}

} // namespace

AppTone tone(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return AppTone::Neutral;
    const QString id = TextUtil::toLower(*bundleID);
    if (matches(id, casualMarkers(), casualIds()))
        return AppTone::Casual;
    if (matches(id, formalMarkers(), formalIds()))
        return AppTone::Formal;
    return AppTone::Neutral;
}

} // namespace AppContext
