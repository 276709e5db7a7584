#include "ui/kit/HotKeyText.h"

#include "app/HotKeyFormat.h"

QString HotKeyText::string(qint64 code, qint64 modifiers) const
{
    return HotKeyFormat::string(code, modifiers);
}
