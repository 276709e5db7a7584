#include "llm/LlamaLanguageModel.h"

#include "llm/FirstHighest.h"

#include "platform/ComputeBudget.h"
#include "platform/WorkerThreads.h"

#include <QFileInfo>
#include <QPromise>

#include <ggml-cpu.h>
#include <llama.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Options = LanguageModelSession::Options;
using Response = LanguageModelSession::Response;

// How long the pool's threads poll for the next evaluation before they wait
// on a condition, in ggml's levels of 128k pause instructions (a few
// milliseconds each): enough to span the gap between two decoding steps.
constexpr uint32_t kPoolPoll = 1;

// A copy that keeps being taken whole is drafted further ahead, up to this
// many times the usual length: checking more drafted tokens in a batch costs
// far less than the steps they save.
constexpr int kMostDraftFactor = 4;
// Our kernels give a row the same result alone and in a batch of fewer than
// 32 rows (larger batches of K-quant weights take a tiled kernel that adds in
// another order), so a draft and the token before it stay below that.
constexpr int kMostDraftTokens = 30;

// Messages whose tokens are kept for the next request.
constexpr size_t kMostCachedMessages = 64;

struct Message {
    std::string role;
    std::string content;
};

std::vector<Message> messagesOf(const ModelTranscript& transcript)
{
    std::vector<Message> messages;
    messages.push_back({"system", transcript.instructions.toStdString()});
    for (const ModelTranscript::Turn& turn : transcript.turns) {
        messages.push_back({"user", turn.prompt.toStdString()});
        messages.push_back({"assistant", turn.response.toStdString()});
    }
    return messages;
}

} // namespace

class LlamaLanguageModel::Engine {
public:
    struct Job {
        enum class Kind { Load, Prewarm, Prefill, Generate };
        Kind kind = Kind::Load;
        std::vector<Message> messages;   // the whole conversation to evaluate
        Options options;
        std::shared_ptr<QPromise<Response>> promise;
        std::function<void(const QString&)> onAnswer;
    };

    explicit Engine(Settings settings) : m_settings(std::move(settings))
    {
        m_settings.parallel = std::max(1, m_settings.parallel);
        m_settings.keptPrefixes = std::max(0, m_settings.keptPrefixes);
        m_thread = std::thread([this] { run(); });
        m_quitHook = WorkerThreads::add([this] { stop(); });
    }

    ~Engine()
    {
        WorkerThreads::remove(m_quitHook);
        stop();
        if (m_batchCapacity > 0)
            llama_batch_free(m_batch);
        if (m_context)
            llama_free(m_context);
        if (m_pool)
            ggml_threadpool_free(m_pool);
        if (m_model)
            llama_model_free(m_model);
    }

    // Ends the thread after its current step; what is left fails. Idempotent.
    void stop()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_stopping = true;
        m_wake.notify_all();
        std::call_once(m_joined, [this] { m_thread.join(); });
    }

    const Settings& settings() const { return m_settings; }

    QString loadError() const
    {
        std::lock_guard lock(m_lock);
        return m_loadError;
    }

    Stats stats() const
    {
        std::lock_guard lock(m_lock);
        return m_stats;
    }

    std::vector<llama_token> lastAnswerTokens() const
    {
        std::lock_guard lock(m_lock);
        return m_lastAnswer;
    }

    void setDraftSource(std::vector<llama_token> tokens)
    {
        std::lock_guard lock(m_lock);
        m_draftSource = std::move(tokens);
    }

    void submit(Job job)
    {
        {
            std::lock_guard lock(m_lock);
            // Background work under way stops at its next chance, so the
            // worker takes the request in at once.
            if (job.kind == Job::Kind::Generate)
                m_requestWaiting = true;
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    struct Active {
        Job job;
        std::vector<llama_token> tokens;
        size_t evaluated = 0;    // tokens already in the cache for this sequence
        llama_seq_id seq = 0;
        int kept = -1;           // for a pre-warm: the kept prefix being filled
        llama_sampler* sampler = nullptr;
        std::string text;
        int generated = 0;
        int maximum = 0;
        int reserved = 0;        // cache cells counted for this request
        llama_token last = 0;
        int outputIndex = -1;    // index in the batch whose logits are sampled
        size_t advance = 0;      // tokens of this sequence in the current batch
        std::vector<llama_token> answer;   // the tokens generated so far
        // Copy-aware decoding: drafts come from `source`, searched from `cursor`
        // (where the last draft left off); the current batch holds `draft`
        // after `last`, from batch index `draftIndex` on.
        bool greedy = false;
        bool drafting = false;
        int draftLimit = 0;      // most tokens drafted next step
        std::vector<llama_token> source;
        size_t cursor = 0;
        std::vector<llama_token> draft;
        int draftIndex = -1;
    };

    struct Kept {
        llama_seq_id seq = 0;
        std::vector<llama_token> tokens;
        bool ready = false;
        quint64 lastUse = 0;
    };

    void run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_lock);
                m_busy = !m_active.empty();
                if (m_queue.empty() && m_active.empty()) {
                    // The pool's threads sleep until the next evaluation
                    // instead of polling for it.
                    if (m_pool)
                        ggml_threadpool_pause(m_pool);
                    m_idle.notify_all();
                }
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty() || !m_active.empty(); });
                if (m_stop)
                    break;
                m_busy = true;
            }
            admit();
            if (!m_active.empty())
                step();
        }
        std::deque<Job> left;
        {
            std::lock_guard lock(m_lock);
            left.swap(m_queue);
        }
        for (Job& job : left)
            finish(job, Response::failed(QStringLiteral("the on-device model was shut down")));
        for (Active& active : m_active) {
            if (active.sampler)
                llama_sampler_free(active.sampler);
            finish(active.job, Response::failed(QStringLiteral("the on-device model was shut down")));
        }
        m_active.clear();
        std::lock_guard lock(m_lock);
        m_busy = false;
        m_idle.notify_all();
    }

    bool stopping() const
    {
        std::lock_guard lock(m_lock);
        return m_stop;
    }

    // The library's abort callback: every evaluation stops when the engine
    // stops, a background one also when foreground work waits for the cores.
    static bool preempted(void* engine)
    {
        const Engine* self = static_cast<Engine*>(engine);
        return self->m_stopping.load(std::memory_order_relaxed) || (self->m_lease && self->m_lease->preempted())
            || (self->m_backgroundBatch && self->m_requestWaiting.load(std::memory_order_relaxed));
    }

    static void finish(Job& job, const Response& response)
    {
        if (response.kind == Response::Kind::Answer && job.onAnswer)
            job.onAnswer(response.text);
        if (job.promise) {
            job.promise->addResult(response);
            job.promise->finish();
        }
    }

    bool ensureLoaded()
    {
        if (m_context)
            return true;
        {
            std::lock_guard lock(m_lock);
            if (!m_loadError.isEmpty())
                return false;
        }
        QString error;
        static std::once_flag backend;
        std::call_once(backend, [] {
            // The library's progress chatter stays out of our log; errors
            // are reported by what we return.
            llama_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
            llama_backend_init();
        });

        const QByteArray path = m_settings.modelPath.toLocal8Bit();
        llama_model_params modelParams = llama_model_default_params();
        m_model = llama_model_load_from_file(path.constData(), modelParams);
        if (!m_model) {
            error = QStringLiteral("the on-device model file could not be loaded");
        } else {
            m_vocab = llama_model_get_vocab(m_model);
            const char* chatTemplate = llama_model_chat_template(m_model, nullptr);
            if (!chatTemplate) {
                error = QStringLiteral("the on-device model has no chat template");
            } else {
                m_template = chatTemplate;
                llama_context_params params = llama_context_default_params();
                params.n_ctx = uint32_t(std::max(256, m_settings.contextTokens));
                params.n_batch = uint32_t(std::max(32, m_settings.batchTokens));
                params.n_ubatch = params.n_batch;
                params.n_seq_max = uint32_t(m_settings.parallel + m_settings.keptPrefixes + 1);
                m_threads = m_settings.threads > 0 ? m_settings.threads : ComputeBudget::shared().freeThreads();
                params.n_threads = m_threads;
                params.n_threads_batch = m_threads;
                params.kv_unified = true;   // kept prefixes are shared by copying cells
                params.no_perf = true;
                m_context = llama_init_from_model(m_model, params);
                if (!m_context) {
                    error = QStringLiteral("the on-device model could not start (not enough memory?)");
                } else {
                    llama_set_abort_callback(m_context, &Engine::preempted, this);
                    attachPool();
                }
            }
        }
        if (!error.isEmpty()) {
            if (m_model)
                llama_model_free(m_model);
            m_model = nullptr;
            std::lock_guard lock(m_lock);
            m_loadError = error;
            return false;
        }
        // The library's state made by the load goes after the threads at exit.
        WorkerThreads::rearmExitGuard();
        m_memory = llama_get_memory(m_context);
        m_contextSize = int(llama_n_ctx(m_context));
        m_kept.resize(size_t(m_settings.keptPrefixes) + 1);   // the last one holds the prefill
        for (size_t i = 0; i < m_kept.size(); ++i)
            m_kept[i].seq = llama_seq_id(m_settings.parallel + int(i));
        return true;
    }

    // One pool of threads for every evaluation, instead of threads started
    // and joined for each one: a decoding step is a few milliseconds of work
    // in hundreds of small operations. Between the steps of a request the
    // threads poll briefly for the next one; when the worker goes idle the
    // pool is paused and they sleep.
    void attachPool()
    {
        const int most = m_settings.threads > 0 ? m_settings.threads
                                                : std::max(1, int(std::thread::hardware_concurrency()));
        ggml_threadpool_params params = ggml_threadpool_params_default(std::max(most, m_threads));
        params.poll = kPoolPoll;
        m_pool = ggml_threadpool_new(&params);
        if (m_pool)
            llama_attach_threadpool(m_context, m_pool, nullptr);
    }

    bool format(const std::vector<Message>& messages, bool addAssistant, std::string& out) const
    {
        std::vector<llama_chat_message> chat;
        chat.reserve(messages.size());
        size_t total = 0;
        for (const Message& message : messages) {
            chat.push_back({message.role.c_str(), message.content.c_str()});
            total += message.content.size();
        }
        std::vector<char> buffer(total * 2 + 1024);
        int length = llama_chat_apply_template(m_template.c_str(), chat.data(), chat.size(), addAssistant,
                                               buffer.data(), int(buffer.size()));
        if (length < 0)
            return false;
        if (size_t(length) > buffer.size()) {
            buffer.resize(size_t(length));
            length = llama_chat_apply_template(m_template.c_str(), chat.data(), chat.size(), addAssistant,
                                               buffer.data(), int(buffer.size()));
        }
        out.assign(buffer.data(), size_t(length));
        return true;
    }

    void tokenize(const std::string& text, bool parseSpecial, std::vector<llama_token>& tokens) const
    {
        if (text.empty())
            return;
        const int needed =
            -llama_tokenize(m_vocab, text.data(), int(text.size()), nullptr, 0, false, parseSpecial);
        if (needed <= 0)
            return;
        const size_t at = tokens.size();
        tokens.resize(at + size_t(needed));
        llama_tokenize(m_vocab, text.data(), int(text.size()), tokens.data() + at, needed, false, parseSpecial);
    }

    // The tokens of a message that starts requests again and again (the
    // instructions, the examples, earlier turns), tokenized once: a long
    // prompt takes milliseconds to tokenize, on the way to the first token.
    void tokenizeKept(const std::string& text, std::vector<llama_token>& tokens) const
    {
        std::lock_guard lock(m_tokenCacheLock);
        auto it = m_tokenCache.find(text);
        if (it == m_tokenCache.end()) {
            if (m_tokenCache.size() >= kMostCachedMessages)
                m_tokenCache.clear();
            std::vector<llama_token> own;
            tokenize(text, false, own);
            it = m_tokenCache.emplace(text, std::move(own)).first;
        }
        tokens.insert(tokens.end(), it->second.begin(), it->second.end());
    }

public:
    // The tokens of a formatted chat. Only the template's own text may hold
    // control tokens; message contents are always plain text, so outside text
    // cannot close its message or open another one.
    bool chatTokens(const std::vector<Message>& messages, bool addAssistant, std::vector<llama_token>& tokens,
                    std::pair<size_t, size_t>* lastContent = nullptr) const
    {
        if (!m_context)
            return false;
        // Each content is formatted as a marker that none of the contents holds.
        constexpr char mark = '\x1e';
        std::string tag;
        for (unsigned nonce = 0;; ++nonce) {
            tag = std::string(1, mark) + std::to_string(nonce) + '#';
            if (std::none_of(messages.begin(), messages.end(),
                             [&tag](const Message& m) { return m.content.find(tag) != std::string::npos; }))
                break;
        }
        std::vector<Message> marked;
        marked.reserve(messages.size());
        for (size_t i = 0; i < messages.size(); ++i)
            marked.push_back({messages[i].role, tag + std::to_string(i) + mark});
        std::string text;
        if (!format(marked, addAssistant, text))
            return false;

        tokens.clear();
        if (llama_vocab_get_add_bos(m_vocab))
            tokens.push_back(llama_vocab_bos(m_vocab));
        size_t at = 0;
        for (;;) {
            const size_t found = text.find(tag, at);
            tokenize(text.substr(at, (found == std::string::npos ? text.size() : found) - at), true, tokens);
            if (found == std::string::npos)
                break;
            const size_t start = found + tag.size();
            const size_t close = text.find(mark, start);
            size_t index = 0;
            if (close == std::string::npos
                || std::from_chars(text.data() + start, text.data() + close, index).ptr != text.data() + close
                || index >= messages.size())
                return false;
            const size_t from = tokens.size();
            if (index + 1 < messages.size())
                tokenizeKept(messages[index].content, tokens);
            else
                tokenize(messages[index].content, false, tokens);
            if (lastContent && index + 1 == messages.size())
                *lastContent = {from, tokens.size()};
            at = close + 1;
        }
        if (llama_vocab_get_add_eos(m_vocab))
            tokens.push_back(llama_vocab_eos(m_vocab));
        return true;
    }

private:
    static size_t commonPrefix(const std::vector<llama_token>& a, const std::vector<llama_token>& b)
    {
        const size_t n = std::min(a.size(), b.size());
        size_t i = 0;
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    // The ready kept prefix sharing most tokens with `tokens`, other than `except`.
    int bestKept(const std::vector<llama_token>& tokens, size_t& shared, int except = -1) const
    {
        int best = -1;
        shared = 0;
        for (int i = 0; i < int(m_kept.size()); ++i) {
            if (i == except || !m_kept[size_t(i)].ready)
                continue;
            const size_t n = commonPrefix(tokens, m_kept[size_t(i)].tokens);
            if (n > shared) {
                shared = n;
                best = i;
            }
        }
        return best;
    }

    int keptCells() const
    {
        int cells = 0;
        for (const Kept& kept : m_kept)
            cells += int(kept.tokens.size());
        return cells;
    }

    int reservedCells() const
    {
        int cells = 0;
        for (const Active& active : m_active)
            cells += active.reserved;
        return cells;
    }

    void dropKept(Kept& kept)
    {
        llama_memory_seq_rm(m_memory, kept.seq, -1, -1);
        kept.tokens.clear();
        kept.ready = false;
    }

    bool workingSeqFree(llama_seq_id seq) const
    {
        return std::none_of(m_active.begin(), m_active.end(),
                            [seq](const Active& a) { return a.kept < 0 && a.seq == seq; });
    }

    int prefillSlot() const { return int(m_kept.size()) - 1; }

    // Moves queued jobs into the active set while there is room. A request
    // in the queue ends the prefill under way and any still queued: they
    // were guesses at it.
    void admit()
    {
        std::vector<Job> dropped;
        bool requestQueued = false;
        {
            std::lock_guard lock(m_lock);
            m_requestWaiting = false;
            requestQueued = std::any_of(m_queue.begin(), m_queue.end(),
                                        [](const Job& job) { return job.kind == Job::Kind::Generate; });
            if (requestQueued) {
                for (auto it = m_queue.begin(); it != m_queue.end();) {
                    if (it->kind == Job::Kind::Prefill) {
                        dropped.push_back(std::move(*it));
                        it = m_queue.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
        for (Job& job : dropped)
            finish(job, Response::answer({}));
        if (requestQueued && m_context)
            stopPrefill();
        while (int(m_active.size()) < m_settings.parallel) {
            Job job;
            {
                std::lock_guard lock(m_lock);
                if (m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (!ensureLoaded()) {
                finish(job, Response::failed(loadError()));
                continue;
            }
            bool later = false;
            switch (job.kind) {
            case Job::Kind::Load:
                finish(job, Response::answer({}));
                break;
            case Job::Kind::Prewarm:
                startPrewarm(std::move(job));
                break;
            case Job::Kind::Prefill:
                startPrefill(std::move(job));
                break;
            case Job::Kind::Generate:
                // A request taken in together with a prefill admitted
                // moments before it ends that prefill too.
                stopPrefill();
                later = !startGenerate(job);
                break;
            }
            if (later) {
                std::lock_guard lock(m_lock);
                m_queue.push_front(std::move(job));
                return;
            }
        }
    }

    void startPrewarm(Job job)
    {
        std::vector<llama_token> tokens;
        if (!chatTokens(job.messages, false, tokens)) {
            finish(job, Response::failed(QStringLiteral("the on-device model's chat template is not supported")));
            return;
        }
        for (int i = 0; i < prefillSlot(); ++i) {
            Kept& kept = m_kept[size_t(i)];
            if (kept.tokens == tokens) {
                kept.lastUse = ++m_clock;
                finish(job, Response::answer({}));
                return;
            }
        }
        // Keep only prefixes that leave most of the cache to requests.
        if (prefillSlot() == 0 || int(tokens.size()) > m_contextSize / 2) {
            finish(job, Response::answer({}));
            return;
        }
        // An empty slot, else the least recently used one not being filled.
        int slot = -1;
        for (int i = 0; i < prefillSlot(); ++i) {
            const Kept& kept = m_kept[size_t(i)];
            if (kept.tokens.empty()) {
                slot = i;
                break;
            }
            if (kept.ready && (slot < 0 || kept.lastUse < m_kept[size_t(slot)].lastUse))
                slot = i;
        }
        if (slot < 0) {   // every slot is being filled right now
            finish(job, Response::answer({}));
            return;
        }
        Kept& kept = m_kept[size_t(slot)];
        dropKept(kept);

        Active active;
        active.job = std::move(job);
        active.tokens = tokens;
        active.seq = kept.seq;
        active.kept = slot;
        size_t shared = 0;
        const int from = bestKept(tokens, shared, slot);
        shared = std::min(shared, tokens.size());
        if (from >= 0 && shared > 0) {
            llama_memory_seq_cp(m_memory, m_kept[size_t(from)].seq, kept.seq, 0, llama_pos(shared));
            active.evaluated = shared;
        }
        kept.tokens = tokens;
        kept.ready = false;
        kept.lastUse = ++m_clock;
        if (active.evaluated == tokens.size()) {
            kept.ready = true;
            finish(active.job, Response::answer({}));
            return;
        }
        m_active.push_back(std::move(active));
    }

    // A request's prompt, evaluated ahead of it into a slot of its own. The
    // next prefill starts from what this one left that it shares, so as a
    // prompt grows only its new tail is evaluated.
    void startPrefill(Job job)
    {
        std::vector<llama_token> tokens;
        if (!chatTokens(job.messages, true, tokens) || tokens.empty() || int(tokens.size()) > m_contextSize / 2) {
            finish(job, Response::answer({}));
            return;
        }
        stopPrefill();
        const int slot = prefillSlot();
        Kept& kept = m_kept[size_t(slot)];
        const size_t own = kept.ready ? commonPrefix(tokens, kept.tokens) : 0;
        size_t shared = 0;
        const int from = bestKept(tokens, shared, slot);

        Active active;
        active.job = std::move(job);
        active.seq = kept.seq;
        active.kept = slot;
        if (own > 0 && own >= shared) {
            llama_memory_seq_rm(m_memory, kept.seq, llama_pos(own), -1);
            active.evaluated = own;
        } else {
            dropKept(kept);
            if (from >= 0 && shared > 0) {
                llama_memory_seq_cp(m_memory, m_kept[size_t(from)].seq, kept.seq, 0, llama_pos(shared));
                active.evaluated = shared;
            }
        }
        kept.tokens = tokens;
        kept.ready = false;
        kept.lastUse = ++m_clock;
        active.tokens = std::move(tokens);
        if (active.evaluated == active.tokens.size()) {
            kept.ready = true;
            finish(active.job, Response::answer({}));
            return;
        }
        m_active.push_back(std::move(active));
    }

    // Ends the prefill under way; what it has evaluated so far stays kept.
    void stopPrefill()
    {
        const int slot = prefillSlot();
        const auto it = std::find_if(m_active.begin(), m_active.end(),
                                     [slot](const Active& a) { return a.kept == slot; });
        if (it == m_active.end())
            return;
        Active active = std::move(*it);
        m_active.erase(it);
        Kept& kept = m_kept[size_t(slot)];
        kept.tokens.resize(active.evaluated);
        kept.ready = !kept.tokens.empty();
        if (!kept.ready)
            dropKept(kept);
        finish(active.job, Response::answer({}));
    }

    // False when the request must wait for room in the cache.
    bool startGenerate(Job& job)
    {
        std::vector<llama_token> tokens;
        std::pair<size_t, size_t> message{0, 0};
        if (!chatTokens(job.messages, true, tokens, &message)) {
            finish(job, Response::failed(QStringLiteral("the on-device model's chat template is not supported")));
            return true;
        }
        if (tokens.empty() || int(tokens.size()) >= m_contextSize) {
            finish(job, Response::failed(QStringLiteral("the prompt is too long for the on-device model: %1 tokens, "
                                                        "it holds at most %2")
                                             .arg(tokens.size())
                                             .arg(m_contextSize - 1)));
            return true;
        }
        const int room = m_contextSize - int(tokens.size());
        const int maximum = std::clamp(job.options.maximumResponseTokens.value_or(
                                           m_settings.defaultMaximumResponseTokens), 1, room);

        size_t shared = 0;
        int from = bestKept(tokens, shared);
        shared = std::min(shared, tokens.size() - 1);   // the last prompt token is always evaluated
        const int needed = int(tokens.size() - shared) + maximum;
        if (keptCells() + reservedCells() + needed > m_contextSize) {
            if (!m_active.empty())
                return false;
            // Alone and still short of room: give up kept prefixes, least recently used first.
            while (keptCells() + needed > m_contextSize) {
                int oldest = -1;
                for (int i = 0; i < int(m_kept.size()); ++i)
                    if (!m_kept[size_t(i)].tokens.empty() && i != from
                        && (oldest < 0 || m_kept[size_t(i)].lastUse < m_kept[size_t(oldest)].lastUse))
                        oldest = i;
                if (oldest < 0)
                    break;
                dropKept(m_kept[size_t(oldest)]);
            }
        }

        llama_seq_id seq = 0;
        while (!workingSeqFree(seq))
            ++seq;
        Active active;
        active.job = std::move(job);
        active.tokens = std::move(tokens);
        active.seq = seq;
        active.maximum = maximum;
        active.reserved = needed;
        if (from >= 0 && shared > 0) {
            llama_memory_seq_cp(m_memory, m_kept[size_t(from)].seq, seq, 0, llama_pos(shared));
            m_kept[size_t(from)].lastUse = ++m_clock;
            active.evaluated = shared;
        }
        active.sampler = makeSampler(active.job.options);
        active.greedy = isGreedy(active.job.options);
        active.drafting = m_settings.draftTokens > 0 && active.greedy;
        active.draftLimit = m_settings.draftTokens;
        if (active.drafting) {
            std::lock_guard lock(m_lock);
            active.source = m_draftSource;
        }
        if (active.drafting && active.source.empty())
            active.source.assign(active.tokens.begin() + std::ptrdiff_t(message.first),
                                 active.tokens.begin() + std::ptrdiff_t(message.second));
        m_active.push_back(std::move(active));
        return true;
    }

    static bool isGreedy(const Options& options) { return options.temperature.value_or(0.7) <= 0.0; }

    static llama_sampler* makeSampler(const Options& options)
    {
        llama_sampler* chain = llama_sampler_chain_init(llama_sampler_chain_default_params());
        const double temperature = options.temperature.value_or(0.7);
        if (isGreedy(options)) {
            llama_sampler_chain_add(chain, llama_sampler_init_greedy());
        } else {
            llama_sampler_chain_add(chain, llama_sampler_init_top_k(40));
            llama_sampler_chain_add(chain, llama_sampler_init_top_p(0.95f, 1));
            llama_sampler_chain_add(chain, llama_sampler_init_temp(float(temperature)));
            llama_sampler_chain_add(chain, llama_sampler_init_dist(LLAMA_DEFAULT_SEED));
        }
        return chain;
    }

    void end(size_t index, const Response& response)
    {
        Active active = std::move(m_active[index]);
        m_active.erase(m_active.begin() + std::ptrdiff_t(index));
        if (active.kept >= 0) {
            Kept& kept = m_kept[size_t(active.kept)];
            if (response.kind == Response::Kind::Answer)
                kept.ready = true;
            else
                dropKept(kept);
        } else {
            llama_memory_seq_rm(m_memory, active.seq, -1, -1);
            if (response.kind != Response::Kind::Failed) {
                std::lock_guard lock(m_lock);
                m_lastAnswer = active.answer;
            }
        }
        if (active.sampler)
            llama_sampler_free(active.sampler);
        finish(active.job, response);
    }

    // The tokens that follow, in the draft source, the place where it ends
    // the way the request so far does (its last three tokens, else two, else
    // one), at most `most` of them. The search starts where the last draft
    // left off, as a copy moves forward through its source; a repeated
    // stretch is then continued where it was being copied.
    static void findDraft(Active& active, size_t most)
    {
        active.draft.clear();
        const std::vector<llama_token>& source = active.source;
        if (most == 0 || source.empty())
            return;
        const size_t length = active.tokens.size() + active.answer.size();
        auto back = [&](size_t k) {   // the k-th token from the end, k >= 1
            return k <= active.answer.size() ? active.answer[active.answer.size() - k]
                                             : active.tokens[length - k];
        };
        auto endsHere = [&](size_t q, size_t n) {
            for (size_t k = 1; k <= n; ++k)
                if (source[q - k] != back(k))
                    return false;
            return true;
        };
        for (size_t n = std::min<size_t>(3, length); n >= 1; --n) {
            size_t found = 0;
            for (size_t q = std::max(active.cursor, n); q < source.size() && !found; ++q)
                if (endsHere(q, n))
                    found = q;
            for (size_t q = n; q < std::min(active.cursor, source.size()) && !found; ++q)
                if (endsHere(q, n))
                    found = q;
            if (found) {
                active.cursor = found;
                const size_t take = std::min(most, source.size() - found);
                active.draft.assign(source.begin() + std::ptrdiff_t(found),
                                    source.begin() + std::ptrdiff_t(found + take));
                return;
            }
        }
    }

    // The next token from the logits at batch index `index`. Greedy requests
    // take the first highest logit straight from the logits, as the greedy
    // sampler does, without building its list of the whole vocabulary.
    llama_token choose(Active& active, int index) const
    {
        if (!active.greedy)
            return llama_sampler_sample(active.sampler, m_context, index);
        const float* logits = llama_get_logits_ith(m_context, index);
        const int n = llama_vocab_n_tokens(m_vocab);
        if (!logits || n <= 0)
            return llama_sampler_sample(active.sampler, m_context, index);
        return llama_token(firstHighest(logits, n));
    }

    // One decode over every active sequence: new tokens of those still
    // evaluating their prompt, the last sampled token of those generating,
    // followed by its draft for those decoding copy-aware.
    void step()
    {
        const int capacity = std::max(32, m_settings.batchTokens);
        if (m_batchCapacity < capacity) {
            if (m_batchCapacity > 0)
                llama_batch_free(m_batch);
            m_batch = llama_batch_init(capacity, 0, 1);
            m_batchCapacity = capacity;
        }
        m_batch.n_tokens = 0;
        auto add = [this](llama_token token, size_t pos, llama_seq_id seq, bool output) {
            const int i = m_batch.n_tokens++;
            m_batch.token[i] = token;
            m_batch.pos[i] = llama_pos(pos);
            m_batch.n_seq_id[i] = 1;
            m_batch.seq_id[i][0] = seq;
            m_batch.logits[i] = output ? 1 : 0;
            return i;
        };

        qint64 promptTokens = 0;
        for (Active& active : m_active) {
            active.advance = 0;
            active.outputIndex = -1;
            active.draft.clear();
            active.draftIndex = -1;
            if (active.evaluated >= active.tokens.size() && active.kept < 0) {
                active.outputIndex = add(active.last, active.evaluated, active.seq, true);
                active.advance = 1;
            }
        }
        for (Active& active : m_active) {
            if (active.outputIndex < 0 || !active.drafting)
                continue;
            // Room for the draft in the batch, under the answer's token limit
            // (a taken draft token and the one after it are both answer), and
            // in the context.
            const int room = std::min({capacity - m_batch.n_tokens, active.draftLimit,
                                       active.maximum - active.generated - 1,
                                       m_contextSize - int(active.evaluated) - 2});
            findDraft(active, size_t(std::max(0, room)));
            if (active.draft.empty())
                continue;
            active.draftIndex = m_batch.n_tokens;
            for (size_t k = 0; k < active.draft.size(); ++k)
                add(active.draft[k], active.evaluated + 1 + k, active.seq, true);
        }
        // Pre-warms and prefills wait while somebody waits for a request.
        const bool background = std::all_of(m_active.begin(), m_active.end(),
                                             [](const Active& a) { return a.kept >= 0; });
        for (Active& active : m_active) {
            if (active.evaluated >= active.tokens.size() || (!background && active.kept >= 0))
                continue;
            const size_t room = size_t(capacity - m_batch.n_tokens);
            const size_t take = std::min(room, active.tokens.size() - active.evaluated);
            for (size_t k = 0; k < take; ++k) {
                const size_t pos = active.evaluated + k;
                const bool last = pos + 1 == active.tokens.size() && active.kept < 0;
                const int i = add(active.tokens[pos], pos, active.seq, last);
                if (last)
                    active.outputIndex = i;
            }
            active.advance = take;
            promptTokens += qint64(take);
        }
        if (m_batch.n_tokens == 0)
            return;

        // Pre-warming and prefilling are background work: they wait for, and
        // give way to, the computations somebody waits for, this model's
        // requests among them.
        std::optional<ComputeBudget::Lease> lease = ComputeBudget::shared().acquire(
            background ? ComputeBudget::Priority::Background : ComputeBudget::Priority::Foreground,
            [this, background] { return stopping() || (background && m_requestWaiting.load()); });
        if (!lease)
            return;
        const int threads = m_settings.threads > 0 ? m_settings.threads : lease->threads();
        if (threads != m_threads) {
            llama_set_n_threads(m_context, threads, threads);
            m_threads = threads;
        }
        m_lease = &*lease;
        m_backgroundBatch = background;
        const int status = llama_decode(m_context, m_batch);
        m_backgroundBatch = false;
        m_lease = nullptr;
        lease.reset();
        if (status == 2 && background)
            return;   // preempted: the batch left nothing in the cache; evaluated again later
        if (status != 0) {
            const QString why = status == 1
                ? QStringLiteral("the on-device model ran out of context space")
                : QStringLiteral("the on-device model failed to evaluate the prompt (%1)").arg(status);
            for (size_t i = m_active.size(); i-- > 0;)
                if (m_active[i].advance > 0)
                    end(i, Response::failed(why));
            return;
        }

        qint64 generatedTokens = 0;
        qint64 draftedTokens = 0;
        qint64 acceptedTokens = 0;
        // Counted before a request finishes, so whoever waits for it sees its tokens.
        auto count = [&] {
            std::lock_guard lock(m_lock);
            m_stats.promptTokens += std::exchange(promptTokens, 0);
            m_stats.generatedTokens += std::exchange(generatedTokens, 0);
            m_stats.draftedTokens += std::exchange(draftedTokens, 0);
            m_stats.acceptedTokens += std::exchange(acceptedTokens, 0);
        };
        for (size_t i = 0; i < m_active.size();) {
            Active& active = m_active[i];
            const bool wasPrompt = active.evaluated < active.tokens.size();
            if (wasPrompt)
                active.evaluated += active.advance;
            else if (active.advance > 0)
                active.evaluated += 1;   // the sampled token is now in the cache

            if (active.kept >= 0) {
                if (active.evaluated >= active.tokens.size()) {
                    count();
                    end(i, Response::answer({}));
                    continue;
                }
                ++i;
                continue;
            }
            if (active.outputIndex < 0) {
                ++i;
                continue;
            }
            // The model's own choice after each token; while it is the next
            // drafted token, that token is already in the cache and its
            // logits give the choice after it.
            llama_token token = choose(active, active.outputIndex);
            size_t taken = 0;
            std::optional<Response> ended;
            for (;;) {
                if (llama_vocab_is_eog(m_vocab, token)) {
                    ended = Response::answer(QString::fromUtf8(active.text));
                    break;
                }
                char piece[256];
                const int n = llama_token_to_piece(m_vocab, token, piece, sizeof piece, 0, false);
                if (n > 0)
                    active.text.append(piece, size_t(n));
                active.answer.push_back(token);
                ++active.generated;
                ++generatedTokens;
                if (active.generated >= active.maximum || int(active.evaluated) + 1 >= m_contextSize) {
                    ended = Response::cutOff(QString::fromUtf8(active.text),
                                             QStringLiteral("the answer was cut off at %1 tokens").arg(active.generated));
                    break;
                }
                if (taken < active.draft.size() && active.draft[taken] == token) {
                    active.evaluated += 1;
                    token = choose(active, active.draftIndex + int(taken));
                    ++taken;
                    continue;
                }
                active.last = token;
                break;
            }
            draftedTokens += qint64(active.draft.size());
            acceptedTokens += qint64(taken);
            if (!active.draft.empty()) {
                active.cursor += taken + 1;   // where the copy goes on if the source is still followed
                // A draft taken whole doubles the next one; a miss goes
                // back to the usual length.
                if (taken == active.draft.size() && int(taken) >= active.draftLimit)
                    active.draftLimit = std::min({active.draftLimit * 2, kMostDraftFactor * m_settings.draftTokens,
                                                  std::max(kMostDraftTokens, m_settings.draftTokens)});
                else if (taken < active.draft.size())
                    active.draftLimit = m_settings.draftTokens;
            }
            if (ended) {
                count();
                end(i, *ended);
                continue;
            }
            if (taken < active.draft.size())   // the drafted tokens after the first miss leave the cache
                llama_memory_seq_rm(m_memory, active.seq, llama_pos(active.evaluated), -1);
            ++i;
        }
        count();
    }

    Settings m_settings;

    mutable std::mutex m_lock;   // guards the queue, flags, load error and stats
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    bool m_stop = false;
    std::atomic<bool> m_stopping { false };   // m_stop, for the abort callback
    std::atomic<bool> m_requestWaiting { false };   // a request was queued since the worker last looked
    bool m_busy = false;
    QString m_loadError;
    Stats m_stats;
    std::vector<llama_token> m_lastAnswer;
    std::vector<llama_token> m_draftSource;
    mutable std::mutex m_tokenCacheLock;
    mutable std::unordered_map<std::string, std::vector<llama_token>> m_tokenCache;   // see tokenizeKept

    // Worker thread only.
    llama_model* m_model = nullptr;
    const llama_vocab* m_vocab = nullptr;
    llama_context* m_context = nullptr;
    ggml_threadpool* m_pool = nullptr;
    llama_memory_t m_memory = nullptr;
    std::string m_template;
    int m_contextSize = 0;
    std::vector<Active> m_active;
    std::vector<Kept> m_kept;
    quint64 m_clock = 0;
    llama_batch m_batch{};
    int m_batchCapacity = 0;
    int m_threads = 0;                                // the context's current thread count
    const ComputeBudget::Lease* m_lease = nullptr;    // held while a batch is evaluated
    std::atomic<bool> m_backgroundBatch { false };    // the batch being evaluated is background work

    std::thread m_thread;
    std::once_flag m_joined;
    int m_quitHook = 0;
};

namespace {

class LlamaSession final : public LanguageModelSession {
public:
    LlamaSession(std::shared_ptr<LlamaLanguageModel::Engine> engine, const ModelTranscript& transcript)
        : m_engine(std::move(engine)), m_prefix(messagesOf(transcript)), m_history(std::make_shared<History>())
    {
    }

    QFuture<Response> respond(const QString& prompt, const Options& options) override
    {
        LlamaLanguageModel::Engine::Job job;
        job.kind = LlamaLanguageModel::Engine::Job::Kind::Generate;
        const std::string promptText = prompt.toStdString();
        job.messages = messagesWith(promptText);
        job.options = options;
        job.promise = std::make_shared<QPromise<Response>>();
        job.promise->start();
        std::weak_ptr<History> history = m_history;
        job.onAnswer = [history, promptText](const QString& answer) {
            if (auto h = history.lock()) {
                std::lock_guard lock(h->lock);
                h->messages.push_back({"user", promptText});
                h->messages.push_back({"assistant", answer.toStdString()});
            }
        };
        QFuture<Response> future = job.promise->future();
        m_engine->submit(std::move(job));
        return future;
    }

    void prewarm() override
    {
        LlamaLanguageModel::Engine::Job job;
        job.kind = LlamaLanguageModel::Engine::Job::Kind::Prewarm;
        job.messages = m_prefix;
        m_engine->submit(std::move(job));
    }

    void prefill(const QString& prompt) override
    {
        LlamaLanguageModel::Engine::Job job;
        job.kind = LlamaLanguageModel::Engine::Job::Kind::Prefill;
        job.messages = messagesWith(prompt.toStdString());
        m_engine->submit(std::move(job));
    }

private:
    // The history with `prompt` asked next.
    std::vector<Message> messagesWith(const std::string& prompt) const
    {
        std::vector<Message> messages = m_prefix;
        {
            std::lock_guard lock(m_history->lock);
            messages.insert(messages.end(), m_history->messages.begin(), m_history->messages.end());
        }
        messages.push_back({"user", prompt});
        return messages;
    }

    struct History {
        std::mutex lock;
        std::vector<Message> messages;
    };

    std::shared_ptr<LlamaLanguageModel::Engine> m_engine;
    std::vector<Message> m_prefix;
    std::shared_ptr<History> m_history;
};

} // namespace

LlamaLanguageModel::LlamaLanguageModel(Settings settings) : m_engine(std::make_shared<Engine>(std::move(settings))) {}

LlamaLanguageModel::~LlamaLanguageModel() = default;

LanguageModel::Availability LlamaLanguageModel::availability()
{
    if (!QFileInfo(m_engine->settings().modelPath).isFile())
        return {false, QStringLiteral("the on-device model is not downloaded yet")};
    const QString error = m_engine->loadError();
    if (!error.isEmpty())
        return {false, error};
    return {true, {}};
}

std::shared_ptr<LanguageModelSession> LlamaLanguageModel::makeSession(const ModelTranscript& transcript)
{
    return std::make_shared<LlamaSession>(m_engine, transcript);
}

void LlamaLanguageModel::load()
{
    m_engine->submit({});
}

void LlamaLanguageModel::waitUntilIdle()
{
    m_engine->waitUntilIdle();
}

std::vector<int> LlamaLanguageModel::requestTokens(const ModelTranscript& transcript, const QString& prompt)
{
    load();
    waitUntilIdle();
    std::vector<Message> messages = messagesOf(transcript);
    messages.push_back({"user", prompt.toStdString()});
    std::vector<llama_token> tokens;
    if (!m_engine->chatTokens(messages, true, tokens))
        return {};
    return {tokens.begin(), tokens.end()};
}

LlamaLanguageModel::Stats LlamaLanguageModel::stats() const
{
    return m_engine->stats();
}

std::vector<int> LlamaLanguageModel::lastAnswerTokens() const
{
    const std::vector<llama_token> tokens = m_engine->lastAnswerTokens();
    return {tokens.begin(), tokens.end()};
}

void LlamaLanguageModel::setDraftSource(const std::vector<int>& tokens)
{
    m_engine->setDraftSource({tokens.begin(), tokens.end()});
}
