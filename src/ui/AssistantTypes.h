#pragma once

#include "assistant/BrainstormSession.h"
#include "assistant/BrainstormWindowController.h"
#include "assistant/ChatMessageList.h"
#include "assistant/ChatSession.h"
#include "assistant/ChatWindowController.h"

#include <QQmlEngine>

// The assistant windows' C++ types, as QML knows them. The sessions can be
// made in QML (the tests and the screenshots build their own); the
// controllers only come from the application.
struct ChatSessionForeign {
    Q_GADGET
    QML_FOREIGN(ChatSession)
    QML_NAMED_ELEMENT(ChatSession)
};

struct ChatMessageListForeign {
    Q_GADGET
    QML_FOREIGN(ChatMessageList)
    QML_ANONYMOUS
};

struct BrainstormSessionForeign {
    Q_GADGET
    QML_FOREIGN(BrainstormSession)
    QML_NAMED_ELEMENT(BrainstormSession)
};

struct ChatWindowControllerForeign {
    Q_GADGET
    QML_FOREIGN(ChatWindowController)
    QML_NAMED_ELEMENT(ChatWindowController)
    QML_UNCREATABLE("made by the application")
};

struct BrainstormWindowControllerForeign {
    Q_GADGET
    QML_FOREIGN(BrainstormWindowController)
    QML_NAMED_ELEMENT(BrainstormWindowController)
    QML_UNCREATABLE("made by the application")
};
