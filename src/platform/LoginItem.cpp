#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace LoginItem {

namespace {

void logFailure(const QString& reason)
{
    qWarning("[Vocelle] login item update failed: %s", qPrintable(reason));
}

// The value of `key` in the file's [Desktop Entry] group; empty when absent.
QString entryValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// The entry's text with its Exec line (in [Desktop Entry]) replaced by `exec`.
QByteArray withExec(const QString& file, const QString& exec)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool inEntry = false;
    for (QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0 && trimmed.left(eq).trimmed() == QLatin1String("Exec"))
            line = QStringLiteral("Exec=") + exec;
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool writeEntry(const QString& file, const QByteArray& text)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logFailure(out.errorString());
        return false;
    }
    out.write(text);
    if (!out.commit()) {
        logFailure(out.errorString());
        return false;
    }
    return true;
}

} // namespace

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/vocelle.desktop");
}

bool enabled()
{
    const QString file = path();
    if (!QFileInfo(file).isFile())
        return false;
    if (entryValue(file, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    return entryValue(file, QStringLiteral("X-GNOME-Autostart-enabled"))
               .compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString execLine(const QString& program)
{
    // Quote the path; inside quotes ", `, $ and \ are escaped, and % is
    // doubled everywhere (it starts a field code).
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The entry's own escape rule turns each backslash into two.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void set(bool on)
{
    const QString file = path();
    if (!on) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            logFailure(QStringLiteral("%1 could not be removed").arg(file));
        return;
    }
    // The program that runs now: the installed one, or a build's.
    const QString exec = execLine(QCoreApplication::applicationFilePath());
    if (enabled()) {
        // Left as the user has it, unless it starts another copy (a build
        // tree's, before the package was installed, or one since removed).
        if (entryValue(file, QStringLiteral("Exec")) != exec)
            writeEntry(file, withExec(file, exec));
        return;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        logFailure(QStringLiteral("the folder of %1 could not be created").arg(file));
        return;
    }
    const QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vocelle\n"
        "Comment=Dictation into any app\n"
        "Exec=%1\n"
        "Icon=vocelle\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    writeEntry(file, entry.toUtf8());
}

} // namespace LoginItem
