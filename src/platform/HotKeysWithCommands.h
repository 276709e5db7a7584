#pragma once

#include "platform/HotKeyService.h"

#include <QHash>

#include <memory>

class CommandHotKeyService;

// Keys the program holds itself (X11's grabs) and, beside them, the same
// shortcuts by command: `vocelle --hotkey …`, run by a binding made in the
// desktop's own keyboard settings, as one does for any program. A shortcut
// whose keys the desktop's binding holds (so the grab of them failed)
// counts as registered once its command has been heard.
class HotKeysWithCommands final : public HotKeyService {
public:
    HotKeysWithCommands(std::shared_ptr<HotKeyService> keys, std::shared_ptr<CommandHotKeyService> commands);
    ~HotKeysWithCommands() override;

    quint64 registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler) override;
    quint64 registerKeyWithAnyModifiers(quint32 id, quint32 keyCode, Handler handler) override;
    void unregisterKey(quint64 handle) override;
    void setSuspended(bool suspended) override;
    void letGoOfHeldKeys() override;
    bool keyDown() override { return keys_->keyDown(); }

private:
    // The command beside a grab made by `key`.
    quint64 withCommand(quint32 id, quint32 keyCode, quint32 modifiers, quint64 key, Handler handler);

    struct Registration {
        quint32 id = 0;
        quint64 key = 0;
        quint64 command = 0;
    };
    std::shared_ptr<HotKeyService> keys_;
    std::shared_ptr<CommandHotKeyService> commands_;
    QHash<quint64, Registration> registrations_;
    // The commands of a shortcut whose registration failed: they keep
    // working until the shortcut is registered again.
    QHash<quint32, quint64> unheldCommands_;
    quint64 next_ = 0;
};
