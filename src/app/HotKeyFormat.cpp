#include "app/HotKeyFormat.h"

#include "platform/PlatformWording.h"
#include "platform/portal/DesktopPortal.h"

#include <QHash>

namespace HotKeyFormat {

QString keyName(qint64 code)
{
    static const QHash<qint64, QString> names = [] {
        const std::pair<const char*, int> table[] = {
            {"Space", 49}, {"Return", 36}, {"Tab", 48}, {"Esc", 53}, {PlatformWording::deleteBackwardKey, 51},
            {"\u2190", 123}, {"\u2192", 124}, {"\u2193", 125}, {"\u2191", 126},
            {"A", 0}, {"B", 11}, {"C", 8}, {"D", 2}, {"E", 14}, {"F", 3}, {"G", 5},
            {"H", 4}, {"I", 34}, {"J", 38}, {"K", 40}, {"L", 37}, {"M", 46},
            {"N", 45}, {"O", 31}, {"P", 35}, {"Q", 12}, {"R", 15}, {"S", 1}, {"T", 17},
            {"U", 32}, {"V", 9}, {"W", 13}, {"X", 7}, {"Y", 16}, {"Z", 6},
            {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"5", 23}, {"6", 22}, {"7", 26},
            {"8", 28}, {"9", 25}, {"0", 29},
            {"F1", 122}, {"F2", 120}, {"F3", 99}, {"F4", 118}, {"F5", 96}, {"F6", 97},
            {"F7", 98}, {"F8", 100}, {"F9", 101}, {"F10", 109}, {"F11", 103}, {"F12", 111},
            {"`", 50}, {"-", 27}, {"=", 24}, {"[", 33}, {"]", 30}, {"\\", 42}, {";", 41},
            {"'", 39}, {",", 43}, {".", 47}, {"/", 44},
        };
        QHash<qint64, QString> h;
        for (const auto& [name, code] : table)
            h.insert(code, QString::fromUtf8(name));
        return h;
    }();
    const auto it = names.constFind(code);
    if (it != names.constEnd())
        return *it;
    return QStringLiteral("Key") + QString::number(code);
}

namespace {

std::function<QString(qint64, qint64)>& desktopNames()
{
    static std::function<QString(qint64, qint64)> names;
    return names;
}

} // namespace

void setDesktopNames(std::function<QString(qint64 code, qint64 modifiers)> names)
{
    desktopNames() = std::move(names);
}

QString string(qint64 code, qint64 modifiers, const DesktopSession::Info& desktop)
{
    // KDE names the Super key Meta, and first.
    const bool kde = DesktopPortal::isKde(desktop);
    QString s;
    const auto add = [&](qint64 bit, const char* name) {
        if (modifiers & bit)
            s += QLatin1String(name) + QLatin1String(PlatformWording::shortcutJoin);
    };
    if (kde)
        add(256, PlatformWording::commandKeyKde);
    add(4096, PlatformWording::controlKey);
    add(2048, PlatformWording::optionKey);
    add(512, PlatformWording::shiftKey);
    if (!kde)
        add(256, PlatformWording::commandKey);
    return s + keyName(code);
}

QString string(qint64 code, qint64 modifiers)
{
    if (desktopNames()) {
        if (QString named = desktopNames()(code, modifiers); !named.isEmpty())
            return named;
    }
    return string(code, modifiers, DesktopSession::current());
}

} // namespace HotKeyFormat
