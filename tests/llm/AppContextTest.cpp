// The tone of the application the text goes into.
#include "llm/AppContext.h"

#include <gtest/gtest.h>

TEST(AppContext, ToneFromTheApplicationId)
{
    struct Case {
        std::optional<QString> id;
        AppTone tone;
    };
    const Case cases[] = {
        {std::nullopt, AppTone::Neutral},
        {QStringLiteral("com.example.Signal"), AppTone::Casual},
        {QStringLiteral("com.example.outlook.signal"), AppTone::Casual},   // casual is tested first
        {QStringLiteral("com.apple.TextEdit"), AppTone::Formal},
        {QStringLiteral("com.example.browser"), AppTone::Neutral},
        {QStringLiteral("org.example.signalprocessing"), AppTone::Casual},
        // Linux chat applications
        {QStringLiteral("telegram-desktop"), AppTone::Casual},
        {QStringLiteral("org.telegram.desktop"), AppTone::Casual},
        {QStringLiteral("im.riot.Riot"), AppTone::Casual},
        {QStringLiteral("Element"), AppTone::Casual},
        {QStringLiteral("teams-for-linux"), AppTone::Casual},
        {QStringLiteral("zoom"), AppTone::Casual},
        {QStringLiteral("us.zoom.Zoom"), AppTone::Casual},
        {QStringLiteral("hexchat"), AppTone::Casual},
        {QStringLiteral("pidgin"), AppTone::Casual},
        {QStringLiteral("discord"), AppTone::Casual},
        // Linux mail clients and office suites
        {QStringLiteral("thunderbird"), AppTone::Formal},
        {QStringLiteral("org.mozilla.Thunderbird"), AppTone::Formal},
        {QStringLiteral("org.gnome.Evolution"), AppTone::Formal},
        {QStringLiteral("org.gnome.Geary"), AppTone::Formal},
        {QStringLiteral("org.kde.kmail2"), AppTone::Formal},
        {QStringLiteral("claws-mail"), AppTone::Formal},
        {QStringLiteral("mutt"), AppTone::Formal},
        {QStringLiteral("libreoffice-writer"), AppTone::Formal},
        {QStringLiteral("org.libreoffice.LibreOffice"), AppTone::Formal},
        {QStringLiteral("soffice"), AppTone::Formal},
        {QStringLiteral("abiword"), AppTone::Formal},
        {QStringLiteral("calligrawords"), AppTone::Formal},
        {QStringLiteral("onlyoffice-desktopeditors"), AppTone::Formal},
        // Short markers match whole ids only.
        {QStringLiteral("io.elementary.code"), AppTone::Neutral},
        {QStringLiteral("zoomit"), AppTone::Neutral},
        {QStringLiteral("mutter"), AppTone::Neutral},
        {QStringLiteral("org.gnome.terminal"), AppTone::Neutral},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppContext::tone(c.id), c.tone) << c.id.value_or(QStringLiteral("(none)")).toStdString();
}
