// What the project tells a user about the program, in each place a user
// reads it (the README, the package's description, the AppStream metainfo,
// the man page), says the same as the others and as the program.
#include "audio/RecordingFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString source(const char* relative)
{
    QFile file(QStringLiteral(VOCELLE_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll());
}

// Words only: line breaks, indentation and markup between them aside.
QString words(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.simplified();
}

QString between(const QString& text, const QString& from, const QString& to)
{
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(to, start + from.size());
    return end < 0 ? QString() : text.mid(start + from.size(), end - start - from.size());
}

} // namespace

TEST(ProgramTexts, SayTheSame)
{
    const QString cmake = source("CMakeLists.txt");
    const QString metainfo = source("resources/linux/vocelle.metainfo.xml.in");
    const QString man = source("resources/linux/vocelle.1");
    const QString readme = source("README.md");

    // Where it runs: the package description's sentence, word for word.
    const QString description = between(cmake, QStringLiteral("CPACK_DEBIAN_PACKAGE_DESCRIPTION \""),
                                         QStringLiteral("\")"));
    const QString runsOn = words(description.mid(description.indexOf(QStringLiteral("It works on"))));
    ASSERT_TRUE(runsOn.startsWith(QStringLiteral("It works on X11"))) << description.toStdString();
    EXPECT_TRUE(words(metainfo).contains(runsOn)) << runsOn.toStdString();
    EXPECT_TRUE(words(man).contains(runsOn)) << runsOn.toStdString();

    // Every processor variant the package ships is named where the man page
    // and the README list them.
    const QStringList variants = between(source("cmake/ThirdParty.cmake"),
                                         QStringLiteral("set(VOCELLE_CPU_VARIANT_LIST "), QStringLiteral(")"))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(variants.size(), 8);
    const QString manVariants = between(man, QStringLiteral(".B VOCELLE_CPU_VARIANT"), QStringLiteral(".SH"));
    const QString readmeVariants = between(readme, QStringLiteral("| variant | needs |"), QStringLiteral("\n\n"));
    for (const QString& variant : variants) {
        EXPECT_TRUE(words(manVariants).contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(variant))))
            << variant.toStdString() << " is missing from the man page";
        EXPECT_TRUE(readmeVariants.contains(QStringLiteral("| `%1` |").arg(variant)))
            << variant.toStdString() << " is missing from the README";
    }

    // The folder the recordings go to, as the program computes it.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_CACHE_HOME");
    const QString recordings = QStringLiteral("~") + RecordingFolder::path().mid(QDir::homePath().size());
    if (!cache.isNull())
        qputenv("XDG_CACHE_HOME", cache);
    EXPECT_TRUE(man.contains(recordings + QLatin1Char('/'))) << recordings.toStdString();
    EXPECT_TRUE(readme.contains(recordings + QLatin1Char('/'))) << recordings.toStdString();

    // The first install command installs the built-in model with the
    // program, so that a first start offline is ready.
    const QRegularExpressionMatch install
        = QRegularExpression(QStringLiteral("^ *sudo apt install .*$"), QRegularExpression::MultilineOption)
              .match(readme);
    ASSERT_TRUE(install.hasMatch());
    EXPECT_TRUE(install.captured().contains(QStringLiteral("vocelle-model-base-en_"))) << install.captured().toStdString();
}

// Each README line that installs from out/ picks one package per word, with
// both releases' packages there (after `scripts/test-in-root trixie
// scripts/package` on Debian 12), and the lines cover both releases.
TEST(ProgramTexts, InstallLinesNameTheRelease)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QStringList packages {QStringLiteral("vocelle_1.4.0~deb12_amd64.deb"),
                                QStringLiteral("vocelle_1.4.0~deb13_amd64.deb"),
                                QStringLiteral("vocelle-model-base-en_1.4.0_all.deb")};
    for (const QString& name : packages) {
        QFile file(out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QDir folder(out.path());
    QStringList installed;
    QRegularExpressionMatchIterator lines
        = QRegularExpression(QStringLiteral("^ *sudo apt install (\\./out/.*)$"), QRegularExpression::MultilineOption)
              .globalMatch(source("README.md"));
    ASSERT_TRUE(lines.hasNext());
    while (lines.hasNext()) {
        const QRegularExpressionMatch line = lines.next();
        for (const QString& word : line.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList matched = folder.entryList({word.mid(6)}, QDir::Files);
            EXPECT_EQ(matched.size(), 1) << line.captured().toStdString() << ": " << word.toStdString() << " gives "
                                         << matched.join(QLatin1Char(' ')).toStdString();
            installed += matched;
        }
    }
    for (const QString& name : packages)
        EXPECT_TRUE(installed.contains(name)) << "no install line takes " << name.toStdString();
}
