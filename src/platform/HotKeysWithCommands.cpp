#include "platform/HotKeysWithCommands.h"

#include "platform/CommandHotKeyService.h"

HotKeysWithCommands::HotKeysWithCommands(std::shared_ptr<HotKeyService> keys,
                                         std::shared_ptr<CommandHotKeyService> commands)
    : keys_(std::move(keys))
    , commands_(std::move(commands))
{
}

HotKeysWithCommands::~HotKeysWithCommands()
{
    for (const Registration& r : std::as_const(registrations_)) {
        keys_->unregisterKey(r.key);
        commands_->unregisterKey(r.command);
    }
    for (const quint64 command : std::as_const(unheldCommands_))
        commands_->unregisterKey(command);
}

quint64 HotKeysWithCommands::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    const quint64 key = keys_->registerKey(id, keyCode, modifiers, handler);
    return withCommand(id, keyCode, modifiers, key, std::move(handler));
}

quint64 HotKeysWithCommands::registerKeyWithAnyModifiers(quint32 id, quint32 keyCode, Handler handler)
{
    const quint64 key = keys_->registerKeyWithAnyModifiers(id, keyCode, handler);
    return withCommand(id, keyCode, 0, key, std::move(handler));
}

quint64 HotKeysWithCommands::withCommand(quint32 id, quint32 keyCode, quint32 modifiers, quint64 key, Handler handler)
{
    if (const auto it = unheldCommands_.constFind(id); it != unheldCommands_.cend()) {
        commands_->unregisterKey(*it);
        unheldCommands_.erase(it);
    }
    const quint64 command = commands_->registerKey(id, keyCode, modifiers, std::move(handler));
    if (key == 0 && !commands_->heard(id)) {
        unheldCommands_.insert(id, command);
        return 0;
    }
    const quint64 handle = ++next_;
    registrations_.insert(handle, {id, key, command});
    return handle;
}

void HotKeysWithCommands::unregisterKey(quint64 handle)
{
    const auto it = registrations_.constFind(handle);
    if (it == registrations_.cend())
        return;
    if (it->key)
        keys_->unregisterKey(it->key);
    commands_->unregisterKey(it->command);
    registrations_.erase(it);
}

void HotKeysWithCommands::setSuspended(bool suspended)
{
    keys_->setSuspended(suspended);
    commands_->setSuspended(suspended);
}

void HotKeysWithCommands::letGoOfHeldKeys()
{
    keys_->letGoOfHeldKeys();
    commands_->letGoOfHeldKeys();
}
