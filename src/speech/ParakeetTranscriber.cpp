#include "speech/ParakeetTranscriber.h"

#include "speech/ModelDownloader.h"
#include "speech/ModelFileCheck.h"
#include "speech/Transcriber.h"

#include <QFile>
#include <QStringList>

#include <parakeet.h>

#include <mutex>

namespace {

void quietLibraryLogs()
{
    static std::once_flag once;
    std::call_once(once, [] { parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr); });
}

} // namespace

ParakeetTranscriber::ParakeetTranscriber(ModelSource source)
    : GgmlEngine(std::move(source))
{
    quietLibraryLogs();
}

ParakeetTranscriber::~ParakeetTranscriber()
{
    shutdown();
    if (m_ctx)
        parakeet_free(m_ctx);
}

void ParakeetTranscriber::configure(parakeet_full_params& params)
{
    params.chunk_left_frames = kLeftContextFrames;
    params.chunk_frames = kChunkFrames * kChunksPerWindow;
    params.chunk_right_frames = kRightContextFrames;
    params.max_symbols_per_frame = kMaxSymbolsPerFrame;
}

QCoro::Task<bool> ParakeetTranscriber::loadModel(Progress onDownloadProgress)
{
    const ModelCatalog::Entry* found = source().find(QLatin1String(ModelCatalog::parakeetName));
    if (!found) {
        Transcriber::log(QStringLiteral("Parakeet load FAILED: not a known model"));
        co_return false;
    }
    const ModelCatalog::Entry entry = *found;
    auto fetching = ModelDownloader::fetch(entry, source(), std::move(onDownloadProgress));
    ModelDownloader::Result fetched;
    fetched = co_await fetching;
    if (!fetched.ok()) {
        Transcriber::log(QStringLiteral("Parakeet load FAILED: ") + fetched.error);
        setLoadProblem(fetched.problem);
        co_return false;
    }
    const QString path = fetched.path;
    auto init = worker().run<bool>([this, path] { return initFrom(path); });
    const bool ok = co_await init;
    // (no conditional expression with temporaries here: GCC 12 miscompiles them in coroutines)
    if (ok)
        Transcriber::log(QStringLiteral("loaded Parakeet (unified)"));
    else
        Transcriber::log(QStringLiteral("Parakeet load FAILED: cannot load ") + entry.fileName);
    co_return ok;
}

bool ParakeetTranscriber::initFrom(const QString& path)
{
    if (m_ctx)
        return true;
    if (const QString problem = ModelFileCheck::parakeetProblem(path); !problem.isEmpty()) {
        Transcriber::log(QStringLiteral("not loading a damaged model: ") + problem);
        return false;
    }
    parakeet_context_params params = parakeet_context_default_params();
    m_ctx = parakeet_init_from_file_with_params(QFile::encodeName(path).constData(), params);
    return m_ctx != nullptr;
}

std::optional<QString> ParakeetTranscriber::decode(const std::vector<float>& samples, const QString&,
                                                   const std::function<bool()>& aborted)
{
    if (!m_ctx)
        return std::nullopt;
    // The features are normalised by their spread over the recording's
    // 10-ms hops; under two hops there is none, and the model would read
    // NaN. No word fits in 20 ms anyway.
    constexpr std::size_t kShortestSamples = 2 * 160;
    if (samples.size() < kShortestSamples)
        return QString();
    parakeet_full_params p = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
    configure(p);
    if (threads() > 0)
        p.n_threads = threads();
    void* abortData = const_cast<std::function<bool()>*>(&aborted);
    p.abort_callback = &GgmlEngine::abortThunk;
    p.abort_callback_user_data = abortData;
    p.encoder_begin_callback = [](parakeet_context*, parakeet_state*, void* data) { return !abortThunk(data); };
    p.encoder_begin_callback_user_data = abortData;
    if (parakeet_full(m_ctx, p, samples.data(), int(samples.size())) != 0 || aborted())
        return std::nullopt;
    QStringList texts;
    const int n = parakeet_full_n_segments(m_ctx);
    for (int i = 0; i < n; ++i)
        texts.append(QString::fromUtf8(parakeet_full_get_segment_text(m_ctx, i)));
    return texts.join(QLatin1Char(' '));
}
