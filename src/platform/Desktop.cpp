#include "platform/Desktop.h"

#include "platform/AtspiAccessibility.h"
#include "platform/QtClipboard.h"
#include "platform/X11WindowSystem.h"
#include "platform/XTestKeyEvents.h"

namespace Desktop {

WindowSystem& windowSystem()
{
    static X11WindowSystem instance;
    return instance;
}

KeyEvents& keyEvents()
{
    static XTestKeyEvents instance;
    return instance;
}

Accessibility& accessibility()
{
    static AtspiAccessibility instance;
    return instance;
}

Clipboard& clipboard()
{
    static QtClipboard instance;
    return instance;
}

} // namespace Desktop
