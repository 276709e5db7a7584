#pragma once

#include "llm/LanguageModel.h"

#include <QList>
#include <QPromise>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// A scripted language model. Script answers in the order requests will arrive
// (queueAnswer, queueRefusal, queueError, queueCutOff), or install a responder
// that decides per request; queued replies win over the responder. With
// holdReplies(true) every reply waits until release() lets it go, so tests can
// overlap requests and choose the order they finish in. For code that goes
// through ModelCleanup: LanguageModel::setSystemDefault(fake), and
// ModelCleanup::dropKeptSessions() between tests.
class FakeLanguageModel final : public LanguageModel {
public:
    using Response = LanguageModelSession::Response;
    using Options = LanguageModelSession::Options;

    struct Request {
        int session = 0;              // id of the session asked (1, 2, …)
        ModelTranscript transcript;   // that session's history when asked
        QString prompt;
        Options options;
    };

    struct SessionRecord {
        int id = 0;
        ModelTranscript transcript;
        int prewarms = 0;
        int requests = 0;
        QStringList prefills;   // prompts evaluated ahead, oldest first
    };

    using Responder = std::function<Response(const Request&)>;

    // Availability; a change is announced (ModelAvailability)
    void setUnavailable(const QString& reason);
    void setAvailable();

    // Scripted replies, used first in, first out.
    void queueAnswer(const QString& text);
    void queueRefusal(const QString& description = QStringLiteral("guardrail violation: unsafe content detected"));
    void queueError(const QString& description);
    void queueCutOff(const QString& partialText);
    void setResponder(Responder responder);

    // Held replies
    void holdReplies(bool hold);
    int heldCount() const;
    void release(int index = 0);   // finishes the held reply at index (0 = oldest)
    void releaseAll();

    // What happened
    QList<Request> requests() const;
    QList<SessionRecord> sessions() const;
    int availabilityChecks() const;

    // LanguageModel
    Availability availability() override;
    std::shared_ptr<LanguageModelSession> makeSession(const ModelTranscript& transcript) override;

private:
    friend class FakeLanguageModelSession;
    QFuture<Response> respond(int session, const QString& prompt, const Options& options);
    void prewarm(int session);
    void prefill(int session, const QString& prompt);

    struct Held {
        std::shared_ptr<QPromise<Response>> promise;
        Response response;
    };

    mutable std::mutex m_lock;
    Availability m_availability{true, {}};
    int m_availabilityChecks = 0;
    QList<Response> m_queue;
    Responder m_responder;
    bool m_hold = false;
    QList<Held> m_held;
    QList<Request> m_requests;
    QList<SessionRecord> m_sessions;
};
