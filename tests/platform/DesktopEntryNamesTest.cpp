// Application names, and whether they are terminals, from desktop files
// under the XDG data folders.
#include "platform/DesktopEntryNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeEntry(const QDir& dir, const QString& file, const QByteArray& text)
{
    QFile f(dir.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(DesktopEntryNames, ByFileIdThenByWindowClassWithWhatTheyAre)
{
    QTemporaryDir home;
    QTemporaryDir system;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QDir userApps(home.filePath(QStringLiteral("applications")));
    QDir systemApps(system.filePath(QStringLiteral("applications")));
    ASSERT_TRUE(userApps.mkpath(QStringLiteral(".")) && systemApps.mkpath(QStringLiteral(".")));

    writeEntry(systemApps, QStringLiteral("org.gnome.TextEditor.desktop"),
               "[Desktop Entry]\nName=Text Editor\nExec=x\n[Desktop Action new]\nName=New Window\n");
    writeEntry(systemApps, QStringLiteral("firefox-esr.desktop"),
               "[Desktop Entry]\nName=Firefox ESR\nStartupWMClass=Firefox-esr\n");
    writeEntry(systemApps, QStringLiteral("mine.desktop"), "[Desktop Entry]\nName=System Copy\n");
    writeEntry(userApps, QStringLiteral("mine.desktop"), "[Desktop Entry]\n# Name=Comment\nName = My Own Copy\n");
    writeEntry(systemApps, QStringLiteral("broken.desktop"), "Name=Outside any group\n");

    const struct {
        const char* appId;
        const char* wmClass;
        const char* name; // nullptr: none
    } cases[] = {
        {"org.gnome.texteditor", "", "Text Editor"},   // the id in any letter case
        {"firefox-esr", "Firefox-esr", "Firefox ESR"},
        {"navigator", "Firefox-esr", "Firefox ESR"},    // through StartupWMClass
        {"mine", "", "My Own Copy"},                    // the user's own file first
        {"broken", "", nullptr},
        {"unknown", "Unknown", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> name
            = DesktopEntryNames::name(QString::fromLatin1(c.appId), QString::fromLatin1(c.wmClass));
        if (c.name)
            EXPECT_EQ(name.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.name)) << c.appId;
        else
            EXPECT_FALSE(name.has_value()) << c.appId;
    }

    // Whether the file says it is a terminal emulator: none where no file
    // names the application.
    writeEntry(systemApps, QStringLiteral("org.example.Term.desktop"),
               "[Desktop Entry]\nName=Term\nCategories=GTK;System;TerminalEmulator;\nStartupWMClass=ExTerm\n");
    writeEntry(systemApps, QStringLiteral("org.example.Ide.desktop"),
               "[Desktop Entry]\nName=IDE\nCategories=Development;IDE;TextEditor;\n");
    const struct {
        const char* appId;
        const char* wmClass;
        std::optional<bool> terminal;
    } terminals[] = {
        {"org.example.term", "", true},
        {"exterm", "", true},          // by its window class
        {"unknown", "ExTerm", true},
        {"org.example.ide", "", false},
        {"firefox-esr", "", false},
        {"broken", "", std::nullopt},
        {"unknown", "Unknown", std::nullopt},
    };
    for (const auto& c : terminals) {
        EXPECT_EQ(DesktopEntryNames::isTerminal(QString::fromLatin1(c.appId), QString::fromLatin1(c.wmClass)),
                  c.terminal)
            << c.appId;
    }
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
}
