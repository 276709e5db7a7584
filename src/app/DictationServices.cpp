#include "app/DictationServices.h"

#include "app/NoRecorder.h"
#include "app/NoSpeechEngine.h"
#include "assistant/WindowlessAssistant.h"
#include "insertion/DesktopInsertion.h"
#include "llm/UnavailableLanguageModel.h"
#include "platform/X11HotKeyService.h"
#include "shell/ShellStandIn.h"
#include "ui/NoStats.h"
#include "vocabulary/PersonalVocabulary.h"

#include <QDateTime>
#include <QElapsedTimer>

DictationServices DictationServices::standard()
{
    DictationServices s;
    s.monotonicSeconds = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return double(clock.nsecsElapsed()) / 1e9;
    };
    s.epochMs = [] { return double(QDateTime::currentMSecsSinceEpoch()); };
    s.hotKeys = std::make_shared<X11HotKeyService>();
    s.insertion = std::make_shared<DesktopInsertion>();
    // Stand-ins until the audio, speech, text, language-model, vocabulary,
    // shell, assistant and statistics layers are wired in here.
    s.recorder = std::make_unique<NoRecorder>();
    s.makeEngine = [](const QString&) { return std::make_shared<NoSpeechEngine>(); };
    s.languageModel = std::make_shared<UnavailableLanguageModel>();
    s.vocabulary = std::make_shared<PersonalVocabulary>();
    s.shell = std::make_shared<ShellStandIn>();
    s.assistant = std::make_shared<WindowlessAssistant>();
    s.stats = std::make_shared<NoStats>();
    s.wantsLists = [](const QString&, const QString&) { return false; };
    return s;
}
