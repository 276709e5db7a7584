#include "app/TakeTranscription.h"

#include "speech/RecordingFile.h"

namespace TakeTranscription {

namespace {
constexpr qint64 frozenTailMin = 800;
constexpr qint64 fileBelowSamples = 8'000;

// Which audio the take's text comes from.
enum class Source { wholeFile, frozenText, frozenTextAndTail };

Source sourceOf(const Take& take)
{
    const qint64 tailCount = qint64(take.tail.size());
    if (take.truncated || (take.frozenText.isEmpty() && tailCount < fileBelowSamples))
        return Source::wholeFile;
    if (!take.frozenText.isEmpty() && tailCount < frozenTailMin)
        return Source::frozenText;
    return Source::frozenTextAndTail;
}

QString joined(const QString& frozenText, const QString& rest)
{
    if (rest.isEmpty())
        return frozenText;
    return frozenText.isEmpty() ? rest : frozenText + QLatin1Char(' ') + rest;
}

// The tail's text; after fixed text the tail may begin in the middle of a
// word.
QCoro::Task<QString> tailOf(SpeechEngine& engine, const QString& frozenText, std::vector<float> tail,
                            const QString& bias)
{
    if (frozenText.isEmpty())
        return engine.transcribe(std::move(tail), false, bias);
    return engine.transcribeRest(std::move(tail), bias);
}

} // namespace

QCoro::Task<QString> transcribe(std::shared_ptr<SpeechEngine> engine, Take take)
{
    switch (sourceOf(take)) {
    case Source::wholeFile: {
        QCoro::Task<QString> wholeFile = engine->transcribe(take.file, take.bias);
        const QString text = co_await std::move(wholeFile);
        co_return text;
    }
    case Source::frozenText: {
        const QString text = take.frozenText;
        co_return text;
    }
    case Source::frozenTextAndTail:
        break;
    }
    QCoro::Task<QString> tailHeard = tailOf(*engine, take.frozenText, std::move(take.tail), take.bias);
    const QString rest = co_await std::move(tailHeard);
    const QString text = joined(take.frozenText, rest);
    co_return text;
}

std::optional<QString> transcribeNow(SpeechEngine& engine, const Take& take,
                                     std::chrono::steady_clock::time_point deadline)
{
    switch (sourceOf(take)) {
    case Source::wholeFile: {
        const std::optional<std::vector<float>> samples = RecordingFile::read16kMono(take.file);
        if (!samples)
            return std::nullopt;
        return engine.transcribeNow(*samples, take.bias, deadline);
    }
    case Source::frozenText:
        return take.frozenText;
    case Source::frozenTextAndTail:
        break;
    }
    const std::optional<QString> rest = engine.transcribeNow(take.tail, take.bias, deadline);
    if (!rest)
        return std::nullopt;
    return joined(take.frozenText, *rest);
}

} // namespace TakeTranscription
