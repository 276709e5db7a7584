#include "ui/kit/Pasteboard.h"

#include "platform/Desktop.h"

#include <QString>

bool Pasteboard::copy(const QString& text) const
{
    return Desktop::copyText(text);
}
