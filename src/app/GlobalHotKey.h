#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class HotKeyService;

// One registered system-wide shortcut with a press action and an optional
// release action. Registration happens in the constructor and never throws;
// the outcome is `registered()`. Destroying the object unregisters the key.
class GlobalHotKey {
public:
    GlobalHotKey(HotKeyService& service, quint32 id, quint32 keyCode, quint32 modifiers,
        std::function<void()> callback, std::function<void()> onRelease = {});
    // A key that works alone and with any modifiers held; press only.
    struct AnyModifiers {};
    GlobalHotKey(HotKeyService& service, quint32 id, quint32 keyCode, AnyModifiers, std::function<void()> callback);
    ~GlobalHotKey();

    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    bool registered() const { return handle_ != 0; }
    quint32 id() const { return id_; }

private:
    GlobalHotKey(HotKeyService& service, quint32 id, std::function<void()> callback, std::function<void()> onRelease);

    HotKeyService& service_;
    quint32 id_;
    quint64 handle_ = 0;
    // Shared with the service's handler so a late event finds the actions.
    std::shared_ptr<std::pair<std::function<void()>, std::function<void()>>> actions_;
};
