#include "text/AppleCleanupListMarker.h"

#include "llm/AppleCleanup.h"

QCoro::Task<std::optional<QString>> AppleCleanupListMarker::markOnDevice(QString text)
{
    co_return co_await AppleCleanup::markOnDevice(std::move(text));
}

QCoro::Task<std::optional<QString>> AppleCleanupListMarker::markWorkLog(QString text)
{
    co_return co_await AppleCleanup::markWorkLog(std::move(text));
}
