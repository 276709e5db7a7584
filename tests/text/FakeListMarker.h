#pragma once

#include "text/ListMarker.h"

#include <QList>
#include <QStringList>

#include <functional>

// A scripted marker: each request kind answers from its own queue (nothing
// once the queue is empty) or from a function of the text, and every request
// is recorded.
class FakeListMarker final : public ListMarker {
public:
    using Answer = std::optional<QString>;

    QList<Answer> listAnswers;
    QList<Answer> workLogAnswers;
    std::function<Answer(const QString&)> listResponder;
    std::function<Answer(const QString&)> workLogResponder;
    bool listsSupported = true;

    QStringList listRequests;
    QStringList workLogRequests;

    QCoro::Task<Answer> markOnDevice(QString text) override
    {
        listRequests.append(text);
        co_return next(listAnswers, listResponder, text);
    }
    QCoro::Task<Answer> markWorkLog(QString text) override
    {
        workLogRequests.append(text);
        co_return next(workLogAnswers, workLogResponder, text);
    }
    bool canMarkLists() const override { return listsSupported; }

    int requestCount() const { return int(listRequests.size() + workLogRequests.size()); }

private:
    static Answer next(QList<Answer>& queue, const std::function<Answer(const QString&)>& responder, const QString& text)
    {
        if (!queue.isEmpty())
            return queue.takeFirst();
        return responder ? responder(text) : std::nullopt;
    }
};
