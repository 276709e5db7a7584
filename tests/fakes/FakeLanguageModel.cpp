#include "fakes/FakeLanguageModel.h"

#include "llm/ModelAvailability.h"

class FakeLanguageModelSession final : public LanguageModelSession {
public:
    FakeLanguageModelSession(FakeLanguageModel* model, int id) : m_model(model), m_id(id) {}

    QFuture<Response> respond(const QString& prompt, const Options& options) override
    {
        return m_model->respond(m_id, prompt, options);
    }
    void prewarm() override { m_model->prewarm(m_id); }
    void prefill(const QString& prompt) override { m_model->prefill(m_id, prompt); }

private:
    FakeLanguageModel* m_model;
    int m_id;
};

namespace {

QFuture<LanguageModelSession::Response> finished(const LanguageModelSession::Response& response)
{
    QPromise<LanguageModelSession::Response> promise;
    promise.start();
    promise.addResult(response);
    promise.finish();
    return promise.future();
}

} // namespace

void FakeLanguageModel::setUnavailable(const QString& reason)
{
    {
        std::lock_guard lock(m_lock);
        m_availability = {false, reason};
    }
    ModelAvailability::announce();
}

void FakeLanguageModel::setAvailable()
{
    {
        std::lock_guard lock(m_lock);
        m_availability = {true, {}};
    }
    ModelAvailability::announce();
}

void FakeLanguageModel::queueAnswer(const QString& text)
{
    std::lock_guard lock(m_lock);
    m_queue.append(Response::answer(text));
}

void FakeLanguageModel::queueRefusal(const QString& description)
{
    queueError(description);
}

void FakeLanguageModel::queueError(const QString& description)
{
    std::lock_guard lock(m_lock);
    m_queue.append(Response::failed(description));
}

void FakeLanguageModel::queueCutOff(const QString& partialText)
{
    std::lock_guard lock(m_lock);
    m_queue.append(Response::cutOff(partialText, QStringLiteral("the answer was cut off at the token limit")));
}

void FakeLanguageModel::setResponder(Responder responder)
{
    std::lock_guard lock(m_lock);
    m_responder = std::move(responder);
}

void FakeLanguageModel::holdReplies(bool hold)
{
    std::lock_guard lock(m_lock);
    m_hold = hold;
}

int FakeLanguageModel::heldCount() const
{
    std::lock_guard lock(m_lock);
    return m_held.size();
}

void FakeLanguageModel::release(int index)
{
    Held held;
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= m_held.size())
            return;
        held = m_held.takeAt(index);
    }
    held.promise->addResult(held.response);
    held.promise->finish();
}

void FakeLanguageModel::releaseAll()
{
    while (heldCount() > 0)
        release(0);
}

QList<FakeLanguageModel::Request> FakeLanguageModel::requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

QList<FakeLanguageModel::SessionRecord> FakeLanguageModel::sessions() const
{
    std::lock_guard lock(m_lock);
    return m_sessions;
}

int FakeLanguageModel::availabilityChecks() const
{
    std::lock_guard lock(m_lock);
    return m_availabilityChecks;
}

LanguageModel::Availability FakeLanguageModel::availability()
{
    std::lock_guard lock(m_lock);
    ++m_availabilityChecks;
    return m_availability;
}

std::shared_ptr<LanguageModelSession> FakeLanguageModel::makeSession(const ModelTranscript& transcript)
{
    std::lock_guard lock(m_lock);
    SessionRecord record;
    record.id = m_sessions.size() + 1;
    record.transcript = transcript;
    m_sessions.append(record);
    return std::make_shared<FakeLanguageModelSession>(this, record.id);
}

QFuture<LanguageModelSession::Response> FakeLanguageModel::respond(int session, const QString& prompt,
                                                                    const Options& options)
{
    std::unique_lock lock(m_lock);
    SessionRecord& record = m_sessions[session - 1];
    ++record.requests;
    Request request{session, record.transcript, prompt, options};
    m_requests.append(request);

    Response response;
    if (!m_queue.isEmpty()) {
        response = m_queue.takeFirst();
    } else if (m_responder) {
        Responder responder = m_responder;
        lock.unlock();
        response = responder(request);
        lock.lock();
    } else {
        response = Response::failed(QStringLiteral("nothing scripted for this request"));
    }
    if (response.kind == Response::Kind::Answer)
        m_sessions[session - 1].transcript.turns.append({prompt, response.text});

    if (!m_hold)
        return finished(response);
    auto promise = std::make_shared<QPromise<Response>>();
    promise->start();
    m_held.append({promise, response});
    return promise->future();
}

void FakeLanguageModel::prewarm(int session)
{
    std::lock_guard lock(m_lock);
    ++m_sessions[session - 1].prewarms;
}

void FakeLanguageModel::prefill(int session, const QString& prompt)
{
    std::lock_guard lock(m_lock);
    m_sessions[session - 1].prefills.append(prompt);
}
