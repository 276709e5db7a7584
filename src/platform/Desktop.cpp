#include "platform/Desktop.h"

#include "platform/AtspiAccessibility.h"
#include "platform/QtClipboard.h"
#include "platform/X11WindowSystem.h"
#include "platform/XTestKeyEvents.h"

// Never destroyed: at exit the libraries below may already be torn down.
namespace Desktop {

WindowSystem& windowSystem()
{
    static auto* const instance = new X11WindowSystem;
    return *instance;
}

KeyEvents& keyEvents()
{
    static auto* const instance = new XTestKeyEvents;
    return *instance;
}

Accessibility& accessibility()
{
    static auto* const instance = new AtspiAccessibility;
    return *instance;
}

Clipboard& clipboard()
{
    static auto* const instance = new QtClipboard;
    return *instance;
}

} // namespace Desktop
