#include "app/GlobalHotKey.h"

#include "platform/HotKeyService.h"

GlobalHotKey::GlobalHotKey(HotKeyService& service, quint32 id, quint32 keyCode, quint32 modifiers,
    std::function<void()> callback, std::function<void()> onRelease)
    : service_(service)
    , id_(id)
    , actions_(std::make_shared<std::pair<std::function<void()>, std::function<void()>>>(
          std::move(callback), std::move(onRelease)))
{
    std::weak_ptr<std::pair<std::function<void()>, std::function<void()>>> weak = actions_;
    handle_ = service_.registerKey(id, keyCode, modifiers, [weak](HotKeyService::Event event) {
        const auto actions = weak.lock();
        if (!actions)
            return;
        if (event == HotKeyService::Event::Released) {
            if (actions->second)
                actions->second();
        } else if (actions->first) {
            actions->first();
        }
    });
}

GlobalHotKey::~GlobalHotKey()
{
    if (handle_ != 0)
        service_.unregisterKey(handle_);
}
