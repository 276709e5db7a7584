#pragma once

#include "text/ListMarker.h"

// List marking by the on-device model client.
class ModelCleanupListMarker final : public ListMarker {
public:
    QCoro::Task<std::optional<QString>> markOnDevice(QString text) override;
    QCoro::Task<std::optional<QString>> markWorkLog(QString text) override;
    // No system release gates the model here; its availability decides.
    bool canMarkLists() const override { return true; }
};
