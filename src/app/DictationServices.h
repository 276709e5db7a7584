#pragma once

#include "app/DictationRecorder.h"
#include "app/SessionDesktop.h"
#include "app/AssistantWindows.h"
#include "insertion/InsertionServices.h"
#include "llm/LanguageModelServices.h"
#include "platform/HotKeyService.h"
#include "app/ShellServices.h"
#include "app/StatsService.h"
#include "speech/SpeechEngine.h"
#include "vocabulary/VocabularyServices.h"

#include <functional>
#include <memory>

// Everything the session object works with beyond its own state. The
// application uses `standard()`; tests hand in fakes.
struct DictationServices {
    std::function<double()> monotonicSeconds; // press and recording instants
    std::function<double()> epochMs;          // wall clock, epoch milliseconds
    // Resumes on the main thread after the given milliseconds.
    std::function<QCoro::Task<>(int ms)> sleep;
    std::shared_ptr<HotKeyService> hotKeys;
    std::unique_ptr<DictationRecorder> recorder;
    // A new, unloaded speech engine for a model name.
    std::function<std::shared_ptr<SpeechEngine>(const QString& model)> makeEngine;
    std::shared_ptr<LanguageModelServices> languageModel;
    std::shared_ptr<InsertionServices> insertion;
    std::shared_ptr<SessionDesktop> desktop;
    std::shared_ptr<VocabularyServices> vocabulary;
    std::shared_ptr<ShellServices> shell;
    std::shared_ptr<AssistantWindows> assistant;
    std::shared_ptr<StatsService> stats;
    // Whether a resolved style shapes lists (the list-marking model session).
    std::function<bool(const QString& mode, const QString& custom)> wantsLists;

    // The real layers where they exist, stand-ins elsewhere.
    static DictationServices standard();
};
