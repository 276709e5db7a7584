#pragma once

#include "platform/Clipboard.h"

#include <QMimeData>
#include <QPointer>

#include <atomic>
#include <memory>

// The clipboard through QClipboard. "Unchanged" means this process still
// owns the clipboard with the very content it last wrote.
class QtClipboard final : public Clipboard {
public:
    QList<Item> snapshot() override;
    quint64 write(const QList<Item>& items) override;
    bool unchangedSince(quint64 token) override;
    bool fetchedSince(quint64 token) override;
    bool offerSelection(const QString& text) override;
    QString text() override;

private:
    QPointer<QMimeData> m_last;
    quint64 m_token = 0;
    std::shared_ptr<std::atomic<bool>> m_fetched;
};
