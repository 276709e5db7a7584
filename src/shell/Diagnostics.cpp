#include "shell/Diagnostics.h"
#include "storage/ProgramFile.h"

#include "platform/DesktopSession.h"
#include "platform/portal/DesktopPortal.h"

#include "app/DictationModel.h"
#include "cpu/CpuVariant.h"
#include "platform/PlatformWording.h"
#include "audio/AudioDevices.h"
#include "audio/MicLog.h"
#include "insertion/PermissionCheck.h"
#include "llm/LanguageModel.h"
#include "shell/CrashCheck.h"
#include "shell/Updater.h"
#include "text/Snippets.h"
#include "text/TextUtil.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/WordLists.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <elf.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef VOCELLE_SUPPORT_ADDRESS
#define VOCELLE_SUPPORT_ADDRESS ""
#endif
#ifndef VOCELLE_BUILD_NUMBER
#define VOCELLE_BUILD_NUMBER ""
#endif

namespace Diagnostics {

namespace {

// Labels that name this platform's own things (see PlatformWording): the
// system and its kernel, the computer (model, processor, memory) and the
// local language model. "Signed by" gives the executable's build id and
// SHA-256, what identifies a build here.
const QString systemLabel = QString::fromUtf8(PlatformWording::diagnosticsSystemLabel);
const QString computerLabel = QString::fromUtf8(PlatformWording::diagnosticsComputerLabel);
const QString modelLabel = QString::fromUtf8(PlatformWording::diagnosticsModelLabel);

constexpr qint64 crashWindowSeconds = 14 * 24 * 3600;
constexpr int maxCrashes = 5;
constexpr int micLogLines = 12;
constexpr int maxLineLength = 300;

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The GNU build id of the main program, as hex; empty when it has none.
QString buildID()
{
    QString id;
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* data) -> int {
        // The first object listed is the main program.
        auto* out = static_cast<QString*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& header = info->dlpi_phdr[i];
            if (header.p_type != PT_NOTE)
                continue;
            const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
            const char* end = at + header.p_memsz;
            while (at + sizeof(ElfW(Nhdr)) <= end) {
                const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                const char* name = at + sizeof(ElfW(Nhdr));
                const char* desc = name + ((note->n_namesz + 3) & ~3u);
                if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                    desc + note->n_descsz <= end) {
                    *out = QString::fromLatin1(QByteArray(desc, int(note->n_descsz)).toHex());
                    return 1;
                }
                at = desc + ((note->n_descsz + 3) & ~3u);
            }
        }
        return 1;
    }, &id);
    return id;
}

// Hashed once: the running executable does not change (a replaced file
// stays reachable as the deleted original).
QString executableSha256()
{
    static const QString sum = [] {
        QFile file(QStringLiteral("/proc/self/exe"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    }();
    return sum;
}

QString osRelease()
{
    QFile file(QStringLiteral("/etc/os-release"));
    QString name = QStringLiteral("?");
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("PRETTY_NAME="))) {
                name = line.mid(12);
                if (name.size() >= 2 && (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('\''))))
                    name = name.mid(1, name.size() - 2);
                break;
            }
        }
    }
    utsname un{};
    const QString kernel = ::uname(&un) == 0 ? QString::fromLocal8Bit(un.release) : QStringLiteral("?");
    return name + QStringLiteral(" \u00B7 kernel ") + kernel;
}

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString cpuName()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("model name"))) {
                const qsizetype colon = line.indexOf(QLatin1Char(':'));
                if (colon >= 0)
                    return line.mid(colon + 1).trimmed();
            }
        }
    }
    return QStringLiteral("?");
}

QString computer()
{
    QString model = firstLine(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (model.isEmpty())
        model = QStringLiteral("?");
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const quint64 bytes = pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
    return model + QStringLiteral(" \u00B7 ") + cpuName() + QStringLiteral(" \u00B7 ") +
           QString::number(bytes >> 30) + QStringLiteral(" GB");
}

QString onDeviceModel()
{
    const std::shared_ptr<LanguageModel> model = LanguageModel::systemDefault();
    if (model && model->currentAvailability().available)
        return QStringLiteral("available");
    return QStringLiteral("not available (cleanup, Ask AI, Brainstorm and Translate are off)");
}

QStringList recentCrashes()
{
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-crashWindowSeconds);
    QList<CrashCheck::Report> kept;
    for (const CrashCheck::Report& report : CrashCheck::reports()) {
        if (report.modified > cutoff)
            kept.append(report);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const CrashCheck::Report& a, const CrashCheck::Report& b) { return a.modified > b.modified; });
    QStringList names;
    for (qsizetype i = 0; i < kept.size() && i < maxCrashes; ++i)
        names.append(kept[i].name);
    return names;
}

// The first `count` user-perceived characters of `text`.
QString leftGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

qint64 truncated(double ms)
{
    return std::isfinite(ms) ? qint64(ms) : 0;
}

} // namespace

QString report(const DictationModel& model)
{
    Snapshot snapshot;
    snapshot.config = model.config();
    snapshot.historyCount = model.history().size();
    snapshot.lastTranscribeMs = model.lastTranscribeMs();
    snapshot.lastCleanupMs = model.lastCleanupMs();
    snapshot.lastWords = model.lastWords();
    snapshot.status = model.status();
    return report(snapshot);
}

QString report(const Snapshot& snapshot)
{
    const Config& c = snapshot.config;
    QStringList lines;
    auto add = [&lines](const QString& label, const QString& value) { lines.append(label + QStringLiteral(": ") + value); };

    lines.append(QStringLiteral("Vocelle diagnostics \u2014 ") + isoNow());
    lines.append(QString());
    const QString build = QStringLiteral(VOCELLE_BUILD_NUMBER);
    add(QStringLiteral("App"), QStringLiteral(VOCELLE_VERSION) + QStringLiteral(" (build ") +
                               (build.isEmpty() ? QStringLiteral("?") : build) + QLatin1Char(')'));
    add(QStringLiteral("Signed by"), signing());
    QString installed = ProgramFile::path();
    if (const QString home = QDir::homePath(); !home.isEmpty() && home != QLatin1String("/"))
        installed.replace(home, QStringLiteral("~"));
    add(QStringLiteral("Installed at"), installed);
    add(systemLabel, osRelease());
    add(computerLabel, computer());
    add(QStringLiteral("Processor code"), QString::fromStdString(CpuVariant::description()));
    add(modelLabel, onDeviceModel());
    const DesktopSession::Info& session = DesktopSession::current();
    add(QStringLiteral("Session"), DesktopSession::kindName(session.kind) + QStringLiteral(", ")
                                       + DesktopSession::compositorName(session));
    const bool sessionBus = QDBusConnection::sessionBus().isConnected();
    DesktopSession::Paths paths = DesktopSession::paths(session, sessionBus);
    DesktopPortal::amendPaths(paths);
    add(QStringLiteral("Desktop paths"), QStringLiteral("shortcut=%1; typing=%2; clipboard=%3; pill=%4; frontmost app=%5")
                                             .arg(paths.hotKeys, paths.typing, paths.clipboard, paths.pill,
                                                  paths.frontmostApp));
    add(QStringLiteral("Session bus"), sessionBus
                                           ? QStringLiteral("connected")
                                           : QStringLiteral("NOT connected \u2014 ") + QLatin1String(PlatformWording::noSessionBus));
    lines.append(QString());

    const PermissionCheck::DesktopAccess access = PermissionCheck::probe();
    add(QStringLiteral("Accessibility"), access.trusted() ? QStringLiteral("granted")
                                                          : QStringLiteral("NOT granted \u2014 dictations cannot be pasted"));
    add(QStringLiteral("Can post keystrokes"), access.xServer && access.xTest ? QStringLiteral("yes") : QStringLiteral("NO"));
    const std::optional<QString> defaultInput = AudioDevices::defaultInputName();
    const std::vector<AudioInputDevice> inputs = AudioDevices::inputs();
    // Linux asks no permission for the microphone; what can fail is the
    // sound server.
    add(QStringLiteral("Microphone permission"),
        defaultInput || !inputs.empty() ? QStringLiteral("granted") : QStringLiteral("unknown"));
    add(QStringLiteral("Chosen microphone"), c.inputDeviceName.isEmpty() ? QStringLiteral("System default") : c.inputDeviceName);
    add(QStringLiteral("System default input"), defaultInput.value_or(QStringLiteral("none")));
    QStringList inputNames;
    for (const AudioInputDevice& device : inputs)
        inputNames.append(device.name);
    add(QStringLiteral("Inputs present"), inputNames.join(QStringLiteral(", ")));
    lines.append(QString());

    add(QStringLiteral("Transcription model"), c.whisperModel);
    add(QStringLiteral("Cleanup style"),
        c.cleanupMode.startsWith(QStringLiteral("custom:")) ? QStringLiteral("custom style") : c.cleanupMode);
    add(QStringLiteral("Options"),
        QStringList{QStringLiteral("autoStop=") + yesNo(c.autoStopOnSilence) + QLatin1Char('(') +
                        QString::number(c.silenceStopMs) + QStringLiteral("ms)"),
                    QStringLiteral("mute=") + yesNo(c.muteWhileDictating),
                    QStringLiteral("perApp=") + yesNo(c.perAppStyles),
                    QStringLiteral("translate=") + yesNo(c.translateEnabled),
                    QStringLiteral("autoLearn=") + yesNo(c.autoLearnEdits),
                    QStringLiteral("spokenPunct=") + yesNo(c.spokenPunctuation),
                    QStringLiteral("autoSubmit=") + c.autoSubmitModifier,
                    QStringLiteral("history=") + yesNo(c.saveHistory),
                    QStringLiteral("trainingLog=") + yesNo(c.logTraining),
                    QStringLiteral("hideDock=") + yesNo(c.hideDockIcon)}
            .join(QLatin1Char(' ')));
    add(QStringLiteral("Updates"), QStringLiteral("auto=") + yesNo(c.checkForUpdates) + QStringLiteral(" beta=") +
                                       yesNo(c.betaUpdates) + QStringLiteral(" updater=") +
                                       (Updater::shared()->hasController() ? QStringLiteral("on") : QStringLiteral("off")));
    add(QStringLiteral("Counts"), QStringLiteral("history=") + QString::number(snapshot.historyCount) +
                                      QStringLiteral(" dictionary=") + QString::number(Vocabulary::load().size()) +
                                      QStringLiteral(" snippets=") + QString::number(Snippets::load().size()));
    // Near-miss corrections of the vocabulary need the system word list.
    const qsizetype systemWords = WordLists::systemWords()->words.size();
    add(QStringLiteral("Word list"),
        systemWords > 0 ? WordLists::systemWordsPath() + QStringLiteral(" (") + QString::number(systemWords) + QStringLiteral(" words)")
                        : QStringLiteral("missing (") + WordLists::systemWordsPath()
                              + QStringLiteral(") \u2014 near misses are not corrected; install a word list such as wamerican"));
    add(QStringLiteral("Last dictation"), QStringLiteral("transcribe=") + QString::number(truncated(snapshot.lastTranscribeMs)) +
                                              QStringLiteral("ms cleanup=") + QString::number(truncated(snapshot.lastCleanupMs)) +
                                              QStringLiteral("ms words=") + QString::number(snapshot.lastWords));
    add(QStringLiteral("Status line"), snapshot.status);
    lines.append(QString());

    const QStringList crashes = recentCrashes();
    add(QStringLiteral("Crash reports (14 days)"), crashes.isEmpty() ? QStringLiteral("none") : QString());
    for (const QString& name : crashes)
        lines.append(QStringLiteral("  ") + name);
    const QStringList log = tail(MicLog::path(), micLogLines);
    add(QStringLiteral("Microphone log (last entries; only silent or failed captures are logged)"),
        log.isEmpty() ? QStringLiteral("empty") : QString());
    for (const QString& line : log)
        lines.append(QStringLiteral("  ") + line);
    lines.append(QString());
    lines.append(QStringLiteral("No dictation text, history or Dictionary entries are included."));
    return lines.join(QLatin1Char('\n'));
}

QString supportAddress()
{
    return QStringLiteral(VOCELLE_SUPPORT_ADDRESS);
}

std::optional<QUrl> mailURL(const QString& body)
{
    const QString address = supportAddress();
    if (address.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(QStringLiteral("Vocelle help")) + "&body=" +
                             QUrl::toPercentEncoding(QStringLiteral("What went wrong:\n\n\n\n\u2014\u2014\u2014\n") + body);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString signing()
{
    const QString id = buildID();
    const QString sha = executableSha256();
    if (id.isEmpty() && sha.isEmpty())
        return QStringLiteral("unknown");
    return QStringLiteral("build id ") + (id.isEmpty() ? QStringLiteral("none") : id) + QStringLiteral(" \u00B7 sha256 ") +
           (sha.isEmpty() ? QStringLiteral("?") : sha);
}

QStringList tail(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList pieces = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList result;
    for (qsizetype i = std::max<qsizetype>(0, pieces.size() - lines); i < pieces.size(); ++i)
        result.append(leftGraphemes(pieces[i], maxLineLength));
    return result;
}

} // namespace Diagnostics
