#include "speech/Transcriber.h"

#include "storage/DataFolder.h"
#include "speech/ModelDownloader.h"
#include "speech/ModelFileCheck.h"
#include "speech/WhisperDecodingFilter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <whisper.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace {

void quietLibraryLogs()
{
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr); });
}

// Never freed: a transcription still running while the process ends finds
// them whole, whatever exit() has destroyed by then.
const QList<QRegularExpression>& nonSpeechREs()
{
    static const auto* list = [] {
        auto* out = new QList<QRegularExpression>;
        for (const char* p : { R"(\[[A-Z][A-Z _]*\])", R"(\((?:[a-z]+)(?: [a-z]+){0,3}\))",
                               "[\u266A\u266B\U0001F3B6\U0001F3B5]" }) {
            QRegularExpression re(QString::fromUtf8(p));
            if (re.isValid())
                out->append(re);
        }
        return out;
    }();
    return *list;
}

const QRegularExpression& whitespaceRE()
{
    static const auto* re = new QRegularExpression(QStringLiteral("\\s+"));
    return *re;
}

// Tokens sampled per 30-s window at most (half the decoder's context).
constexpr int kSampleLength = 224;
constexpr float kTemperatureIncrement = 0.2f; // fallbacks at 0.2 … 1.0: five of them

bool isSilencePhrase(const QString& lowered)
{
    static const auto* phrases = new QStringList {
        QStringLiteral("you"), QStringLiteral("so"), QStringLiteral("bye"), QStringLiteral("bye."),
        QStringLiteral("thank you"), QStringLiteral("thank you."), QStringLiteral("thanks for watching"),
        QStringLiteral("thanks for watching!"), QStringLiteral("i'm sorry"), QStringLiteral("."),
    };
    return phrases->contains(lowered);
}

whisper_full_params decodingParams(const std::vector<int>& prompt, int threads, bool fallback)
{
    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    if (threads > 0)
        p.n_threads = threads;
    p.translate = false;
    p.language = "en";
    p.detect_language = false;
    p.print_progress = false;
    p.print_realtime = false;
    p.print_timestamps = false;
    p.print_special = false;
    p.temperature = 0.0f;
    p.temperature_inc = fallback ? kTemperatureIncrement : 0.0f;
    p.max_tokens = kSampleLength;
    p.no_timestamps = false;
    p.token_timestamps = false;
    p.max_initial_ts = 0.0f; // no limit
    p.offset_ms = 0;
    p.duration_ms = 0;
    p.no_context = true;
    p.carry_initial_prompt = true; // the vocabulary conditions every window
    p.prompt_tokens = prompt.empty() ? nullptr : prompt.data();
    p.prompt_n_tokens = int(prompt.size());
    p.suppress_blank = true;
    p.suppress_nst = false;
    p.entropy_thold = 2.4f;
    p.logprob_thold = -1.0f;
    p.no_speech_thold = 0.6f;
    return p;
}

} // namespace

Transcriber::Transcriber(QString model, ModelSource source)
    : GgmlEngine(std::move(source))
    , m_model(std::move(model))
{
    quietLibraryLogs();
}

Transcriber::~Transcriber()
{
    shutdown();
    if (m_ctx)
        whisper_free(m_ctx);
}

QString Transcriber::stripNonSpeech(const QString& text, bool aggressive)
{
    QString out = text;
    for (const QRegularExpression& re : nonSpeechREs())
        out.replace(re, QStringLiteral(" "));
    out.replace(whitespaceRE(), QStringLiteral(" "));
    out = out.trimmed();
    if (aggressive && isSilencePhrase(out.toLower()))
        return QString();
    return out;
}

void Transcriber::log(const QString& message)
{
    const QByteArray line = '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] "
        + message.toUtf8() + '\n';
    const QByteArray path = QFile::encodeName(DataFolder::file(QStringLiteral("whisper.log")));
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        DataFolder::ensure();
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    Q_UNUSED(written);
    ::close(fd);
}

QString Transcriber::promptText(const QString& bias)
{
    const QString trimmed = bias.trimmed();
    return trimmed.isEmpty() ? QString() : QLatin1Char(' ') + trimmed;
}

std::vector<int> Transcriber::ordinaryTokens(const std::vector<int>& ids, int firstSpecial)
{
    std::vector<int> out;
    for (int id : ids)
        if (id >= 0 && id < firstSpecial)
            out.push_back(id);
    return out;
}

QCoro::Task<bool> Transcriber::loadModel(Progress onDownloadProgress)
{
    const ModelCatalog::Entry* found = source().find(m_model);
    if (!found) {
        log(QStringLiteral("download FAILED ") + m_model + QStringLiteral(": not a known model"));
        co_return false;
    }
    const ModelCatalog::Entry entry = *found;

    bool builtInDamaged = false;
    if (m_model == QLatin1String(ModelCatalog::builtInName)) {
        const QString builtIn = source().builtInPath(entry);
        if (!builtIn.isEmpty() && QFileInfo(builtIn).isFile()) {
            auto init = worker().run<bool>([this, builtIn] { return initFrom(builtIn); });
            const bool ok = co_await init;
            if (ok) {
                log(QStringLiteral("loaded BUNDLED model ") + m_model);
                co_return true;
            }
            log(QStringLiteral("bundled load FAILED for ") + m_model);
            builtInDamaged = true;
        } else {
            log(QStringLiteral("no bundled ") + m_model
                + QStringLiteral(" (the package " VOCELLE_MODEL_PACKAGE " is not installed)"));
        }
    }

    auto fetching = ModelDownloader::fetch(entry, source(), onDownloadProgress);
    ModelDownloader::Result fetched;
    fetched = co_await fetching;
    if (!fetched.ok()) {
        log(QStringLiteral("download FAILED ") + m_model + QStringLiteral(": ") + fetched.error);
        setLoadProblem(builtInDamaged ? ModelProblem::damagedFile : fetched.problem);
        co_return false;
    }
    const QString path = fetched.path;
    auto init = worker().run<bool>([this, path] { return initFrom(path); });
    const bool ok = co_await init;
    // (if/else, not ?: with temporaries: GCC 12 miscompiles those in coroutines)
    if (ok)
        log(QStringLiteral("loaded via DOWNLOAD ") + m_model);
    else
        log(QStringLiteral("post-download load FAILED ") + m_model);
    co_return ok;
}

bool Transcriber::initFrom(const QString& path)
{
    if (m_ctx)
        return true;
    if (const QString problem = ModelFileCheck::whisperProblem(path); !problem.isEmpty()) {
        log(QStringLiteral("not loading a damaged model: ") + problem);
        return false;
    }
    whisper_context_params params = whisper_context_default_params();
    m_ctx = whisper_init_from_file_with_params(QFile::encodeName(path).constData(), params);
    return m_ctx != nullptr;
}

std::vector<int> Transcriber::promptTokens(const QString& bias)
{
    const QString text = promptText(bias);
    if (text.isEmpty() || !m_ctx)
        return {};
    const QByteArray utf8 = text.toUtf8();
    std::vector<whisper_token> ids(size_t(utf8.size()) + 8);
    int n = whisper_tokenize(m_ctx, utf8.constData(), ids.data(), int(ids.size()));
    if (n < 0) {
        ids.resize(size_t(-n));
        n = whisper_tokenize(m_ctx, utf8.constData(), ids.data(), int(ids.size()));
    }
    if (n <= 0)
        return {};
    ids.resize(size_t(n));
    return ordinaryTokens(std::vector<int>(ids.begin(), ids.end()), whisper_token_eot(m_ctx));
}

std::optional<QString> Transcriber::decode(const std::vector<float>& samples, const QString& bias,
                                           const std::function<bool()>& aborted)
{
    if (!m_ctx)
        return std::nullopt;
    const std::vector<int> prompt = promptTokens(bias);
    whisper_full_params p = decodingParams(prompt, threads(), m_fallback);
    p.abort_callback = &GgmlEngine::abortThunk;
    p.abort_callback_user_data = const_cast<std::function<bool()>*>(&aborted);
    // Top-k and, without a prompt, the first-token gate; none on the first
    // window of the rest of a take that begins in speech, most often in the
    // middle of a word.
    WhisperDecodingFilter filter({ whisper_token_eot(m_ctx), whisper_token_beg(m_ctx), whisper_n_vocab(m_ctx) },
                                 prompt.empty(), p.temperature_inc,
                                 !(decodingRest() && WhisperDecodingFilter::beginsInSpeech(samples.data(), samples.size())));
    filter.install(p, &aborted);
    if (whisper_full(m_ctx, p, samples.data(), int(samples.size())) != 0 || aborted())
        return std::nullopt;
    QStringList texts;
    const int n = whisper_full_n_segments(m_ctx);
    for (int i = 0; i < n; ++i)
        texts.append(QString::fromUtf8(whisper_full_get_segment_text(m_ctx, i)));
    return texts.join(QLatin1Char(' '));
}
