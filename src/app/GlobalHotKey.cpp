#include "app/GlobalHotKey.h"

#include "platform/HotKeyService.h"

namespace {

using Actions = std::pair<std::function<void()>, std::function<void()>>;

// Runs the actions while their key object lives.
HotKeyService::Handler handlerFor(std::weak_ptr<Actions> weak)
{
    return [weak](HotKeyService::Event event) {
        const auto actions = weak.lock();
        if (!actions)
            return;
        if (event == HotKeyService::Event::Released) {
            if (actions->second)
                actions->second();
        } else if (actions->first) {
            actions->first();
        }
    };
}

} // namespace

GlobalHotKey::GlobalHotKey(HotKeyService& service, quint32 id, std::function<void()> callback,
    std::function<void()> onRelease)
    : service_(service)
    , id_(id)
    , actions_(std::make_shared<Actions>(std::move(callback), std::move(onRelease)))
{
}

GlobalHotKey::GlobalHotKey(HotKeyService& service, quint32 id, quint32 keyCode, quint32 modifiers,
    std::function<void()> callback, std::function<void()> onRelease)
    : GlobalHotKey(service, id, std::move(callback), std::move(onRelease))
{
    handle_ = service_.registerKey(id, keyCode, modifiers, handlerFor(actions_));
}

GlobalHotKey::GlobalHotKey(HotKeyService& service, quint32 id, quint32 keyCode, AnyModifiers,
    std::function<void()> callback)
    : GlobalHotKey(service, id, std::move(callback), {})
{
    handle_ = service_.registerKeyWithAnyModifiers(id, keyCode, handlerFor(actions_));
}

GlobalHotKey::~GlobalHotKey()
{
    if (handle_ != 0)
        service_.unregisterKey(handle_);
}
