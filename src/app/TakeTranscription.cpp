#include "app/TakeTranscription.h"

namespace TakeTranscription {

namespace {
constexpr qint64 frozenTailMin = 800;
constexpr qint64 fileBelowSamples = 8'000;
}

QCoro::Task<QString> transcribe(std::shared_ptr<SpeechEngine> engine, Take take)
{
    const qint64 tailCount = qint64(take.tail.size());
    if (take.truncated || (take.frozenText.isEmpty() && tailCount < fileBelowSamples)) {
        QCoro::Task<QString> wholeFile = engine->transcribe(take.file, take.bias);
        const QString text = co_await std::move(wholeFile);
        co_return text;
    }
    if (!take.frozenText.isEmpty() && tailCount < frozenTailMin) {
        const QString text = take.frozenText;
        co_return text;
    }
    QCoro::Task<QString> tailHeard = engine->transcribe(std::move(take.tail), false, take.bias);
    const QString rest = co_await std::move(tailHeard);
    QString text = take.frozenText;
    if (!rest.isEmpty())
        text = text.isEmpty() ? rest : text + QLatin1Char(' ') + rest;
    co_return text;
}

} // namespace TakeTranscription
