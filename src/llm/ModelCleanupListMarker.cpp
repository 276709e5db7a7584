#include "llm/ModelCleanupListMarker.h"

#include "llm/ModelCleanup.h"

QCoro::Task<std::optional<QString>> ModelCleanupListMarker::markOnDevice(QString text)
{
    co_return co_await ModelCleanup::markOnDevice(std::move(text));
}

QCoro::Task<std::optional<QString>> ModelCleanupListMarker::markWorkLog(QString text)
{
    co_return co_await ModelCleanup::markWorkLog(std::move(text));
}
