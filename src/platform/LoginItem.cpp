#include "platform/LoginItem.h"
#include "storage/ProgramFile.h"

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

// The entry's text with its Exec and TryExec lines (in [Desktop Entry])
// replaced by `exec` and `tryExec`; a TryExec line is added after Exec when
// there is none.
QByteArray withProgram(const QString& file, const QString& exec, const QString& tryExec)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool inEntry = false;
    qsizetype execAt = -1;
    bool hasTryExec = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (!inEntry || eq <= 0)
            continue;
        const QString key = trimmed.left(eq).trimmed();
        if (key == QLatin1String("Exec")) {
            line = QStringLiteral("Exec=") + exec;
            execAt = i;
        } else if (key == QLatin1String("TryExec")) {
            line = QStringLiteral("TryExec=") + tryExec;
            hasTryExec = true;
        }
    }
    if (execAt >= 0 && !hasTryExec)
        lines.insert(execAt + 1, QStringLiteral("TryExec=") + tryExec);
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

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/");
}

// Earlier versions named the entry after the command: it moves to the
// application id's name, switched on or off as the user left it.
QString oldPath()
{
    return autostartFolder() + QStringLiteral("vocelle.desktop");
}

void adoptOldEntry()
{
    const QString old = oldPath();
    if (QFileInfo::exists(old) && !QFileInfo::exists(path()) && !QFile::rename(old, path()))
        logFailure(QStringLiteral("%1 could not be renamed").arg(old));
}

} // namespace

QString path()
{
    return autostartFolder() + QStringLiteral(VOCELLE_APP_ID ".desktop");
}

bool enabled()
{
    adoptOldEntry();
    const QString file = path();
    if (!QFileInfo(file).isFile())
        return false;
    if (entryValue(file, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    return entryValue(file, QStringLiteral("X-GNOME-Autostart-enabled"))
               .compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString tryExecValue(const QString& program)
{
    // A plain string value: backslashes and control characters escaped.
    QString out;
    for (const QChar c : program) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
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
    adoptOldEntry();
    const QString file = path();
    if (!on) {
        for (const QString& f : {file, oldPath()}) {
            if (QFileInfo::exists(f) && !QFile::remove(f))
                logFailure(QStringLiteral("%1 could not be removed").arg(f));
        }
        return;
    }
    // The program that runs now: the installed one, or a build's.
    const QString program = ProgramFile::path();
    const QString exec = execLine(program);
    const QString tryExec = tryExecValue(program);
    if (enabled()) {
        // Left as the user has it, unless it starts another copy (a build
        // tree's, before the package was installed, or one since removed)
        // or lacks the TryExec that makes it do nothing once the program
        // is gone.
        if (entryValue(file, QStringLiteral("Exec")) != exec || entryValue(file, QStringLiteral("TryExec")) != tryExec)
            writeEntry(file, withProgram(file, exec, tryExec));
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
        "TryExec=%2\n"
        "Icon=vocelle\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec, tryExec);
    writeEntry(file, entry.toUtf8());
}

} // namespace LoginItem
