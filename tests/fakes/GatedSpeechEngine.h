#pragma once

#include "speech/SpeechEngine.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A speech engine whose first load ends when the test says so; later loads
// answer `later` at once. A transcription waits for the load, as a real
// engine's does, and then hears "<name> heard you" (empty when the engine
// could not load); `holdTranscriptions` keeps it until `release()`.
class GatedSpeechEngine : public SpeechEngine {
public:
    explicit GatedSpeechEngine(QString name)
        : name(std::move(name))
    {
        gate.start();
    }

    QCoro::Task<bool> load(Progress onDownloadProgress) override
    {
        ++loads;
        if (onDownloadProgress)
            progress = std::move(onDownloadProgress);
        if (loads > 1 && loaded.isFinished()) {
            loadedOk = loadedOk || later;
            co_return loadedOk;
        }
        QFuture<bool> first = loaded;
        bool ok = false;
        ok = co_await first;
        loadedOk = ok;
        co_return ok;
    }
    ModelProblem loadProblem() const override { return loadedOk ? ModelProblem::none : problem; }
    QCoro::Task<QString> transcribe(QString, QString) override { return heard(); }
    QCoro::Task<QString> transcribe(std::vector<float>, bool aggressive, QString) override
    {
        if (aggressive) // live previews hear nothing and never wait
            co_return QString();
        QCoro::Task<QString> hearing = heard();
        QString text;
        text = co_await std::move(hearing);
        co_return text;
    }

    void finish(bool ok)
    {
        if (loaded.isFinished())
            return;
        gate.addResult(ok);
        gate.finish();
    }
    void release()
    {
        if (!transcriptions.future().isFinished())
            transcriptions.finish();
    }
    bool finished() const { return loaded.isFinished(); }

    QString name;
    int loads = 0;
    int heardCalls = 0;
    bool later = false;      // what loads after the first answer
    bool loadedOk = false;
    bool holdTranscriptions = false;
    ModelProblem problem = ModelProblem::connection; // what a failed load says
    Progress progress;       // the callback of the newest load that gave one

private:
    QCoro::Task<QString> heard()
    {
        ++heardCalls;
        QFuture<bool> first = loaded;
        bool ok = false;
        ok = co_await first;
        ok = ok || loadedOk;
        if (holdTranscriptions) {
            QFuture<void> held = transcriptions.future();
            co_await held;
        }
        const QString text = ok ? name + QStringLiteral(" heard you") : QString();
        co_return text;
    }

    QPromise<bool> gate;
    QFuture<bool> loaded = gate.future();
    QPromise<void> transcriptions = [] {
        QPromise<void> p;
        p.start();
        return p;
    }();
};

// The engines a session made, by model name, so that the test can end their
// loads; give `factory()` to the session as its engine maker.
struct GatedEngines {
    QList<std::shared_ptr<GatedSpeechEngine>> made;

    std::function<std::shared_ptr<SpeechEngine>(const QString&)> factory()
    {
        return [this](const QString& name) {
            auto e = std::make_shared<GatedSpeechEngine>(name);
            made.append(e);
            return e;
        };
    }
    // The newest engine made for that model.
    std::shared_ptr<GatedSpeechEngine> named(const QString& name) const
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->name == name)
                return *it;
        return nullptr;
    }
    // Ends every load and held transcription (as failures).
    void endAll()
    {
        for (const auto& e : made) {
            e->finish(false);
            e->release();
        }
    }
};
