#include "llm/ModelCleanupListMarker.h"

#include "llm/ModelCleanup.h"

QCoro::Task<std::optional<QString>> ModelCleanupListMarker::markOnDevice(QString text)
{
    // Tasks are named before they are awaited: GCC 12 destroys temporaries of
    // a co_await twice.
    auto marking = ModelCleanup::markOnDevice(std::move(text));
    co_return co_await marking;
}

QCoro::Task<std::optional<QString>> ModelCleanupListMarker::markWorkLog(QString text)
{
    auto marking = ModelCleanup::markWorkLog(std::move(text));
    co_return co_await marking;
}
