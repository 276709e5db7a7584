// What the user is given to copy when nothing could open an address: the
// page's address, the mail draft's recipient (not the whole draft), the
// file's own path.
#include "ui/OpenFailuresSingleton.h"

#include <QUrl>

#include <gtest/gtest.h>

TEST(OpenFailures, GiveWhatToCopyForEachKindOfAddress)
{
    const struct {
        QUrl url;
        QString heading;
        QString copy;
    } cases[] = {
        {QUrl(QStringLiteral("https://vocelle.app/download/beta")), "The page didn't open",
         "https://vocelle.app/download/beta"},
        {QUrl(QStringLiteral("mailto:help@vocelle.app?subject=Vocelle%20help&body=What%20went%20wrong")),
         "No mail program opened", "help@vocelle.app"},
        {QUrl::fromLocalFile(QStringLiteral("/home/ann/.vocelle/crashes/vocelle-1.crash")),
         "The file manager didn't open", "/home/ann/.vocelle/crashes/vocelle-1.crash"},
    };
    for (const auto& c : cases) {
        const OpenFailuresSingleton::Told told = OpenFailuresSingleton::told(c.url);
        EXPECT_EQ(told.heading, c.heading);
        EXPECT_EQ(told.copyText, c.copy);
        EXPECT_TRUE(told.detail.contains(QStringLiteral("xdg-utils"))) << told.detail.toStdString();
    }
}
