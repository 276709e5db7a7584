// Every symbol name the screens and the shell ask for is bundled: names in
// QML (properties named …symbol / …Symbol) and in C++ (SymbolIcons calls).
#include "platform/SymbolIcons.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

QString read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// symbol name → first file that uses it
QMap<QString, QString> usedSymbols()
{
    QMap<QString, QString> used;
    const QRegularExpression qmlLine(QStringLiteral(R"(\b\w*[sS]ymbol\s*:\s*([^\n]*))"));
    const QRegularExpression literal(QStringLiteral(R"lit("([^"]+)")lit"));
    const QRegularExpression cppCall(QStringLiteral(
        R"re(SymbolIcons::\w+\(\s*(?:QStringLiteral\(\s*)?"([^"]+)")re"));
    QDirIterator it(QStringLiteral(VOCELLE_SOURCE_DIR "/src"), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"),
                    QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = read(path);
        if (path.endsWith(QLatin1String(".qml"))) {
            for (auto m = qmlLine.globalMatch(text); m.hasNext();) {
                const QString expr = m.next().captured(1);
                for (auto l = literal.globalMatch(expr); l.hasNext();)
                    used.insert(l.next().captured(1), path);
            }
        } else {
            for (auto m = cppCall.globalMatch(text); m.hasNext();)
                used.insert(m.next().captured(1), path);
        }
    }
    return used;
}

} // namespace

TEST(SymbolRegistry, EverySymbolInUseIsBundled)
{
    const auto used = usedSymbols();
    ASSERT_TRUE(used.contains(QStringLiteral("waveform"))) << "the scan found nothing: is the source folder right?";
    for (auto it = used.begin(); it != used.end(); ++it)
        EXPECT_TRUE(SymbolIcons::has(it.key())) << "symbol \"" << it.key().toStdString() << "\" used in "
                                                 << it.value().toStdString() << " is not bundled";
}

TEST(SymbolRegistry, EveryRegistryLineResolvesToADrawableIcon)
{
    const QString tsv = read(QStringLiteral(VOCELLE_SOURCE_DIR "/resources/symbols.tsv"));
    QSet<QString> names;
    for (const QString& line : tsv.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString name = line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_FALSE(names.contains(name)) << "listed twice: " << name.toStdString();
        names.insert(name);
        const QByteArray svg = SymbolIcons::svg(name, QColor(1, 2, 3));
        EXPECT_TRUE(svg.contains("#010203")) << name.toStdString() << " does not take the colour";
        EXPECT_FALSE(SymbolIcons::icon(name, Qt::black).isNull()) << name.toStdString();
    }
    EXPECT_GE(names.size(), 75);
    EXPECT_FALSE(SymbolIcons::has(QStringLiteral("no.such.symbol")));
}
