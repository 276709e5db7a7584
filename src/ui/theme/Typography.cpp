#include "ui/theme/Typography.h"

#include "ui/theme/ThemeManager.h"

Typography::Typography(const ThemeManager& theme, QObject* parent)
    : QObject(parent)
    , theme_(theme)
{
}

QFont Typography::display(double size, int weight) const
{
    return theme_.display(size, weight);
}

QFont Typography::mono(double size, int weight) const
{
    return theme_.mono(size, weight);
}

QFont Typography::tracked(const QFont& font, double tracking, bool upperCase) const
{
    return theme_.tracked(font, tracking, upperCase);
}

double Typography::scaled(double size) const
{
    return theme_.scaled(size);
}

double Typography::lineHeight(const QFont& font) const
{
    return theme_.lineHeight(font);
}
