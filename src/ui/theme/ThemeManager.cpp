#include "ui/theme/ThemeManager.h"

#include "ui/theme/BundledFonts.h"

#include "platform/DesktopAppearance.h"
#include "platform/PortalAppearance.h"
#include "storage/Config.h"

#include <QFontMetricsF>
#include <QJsonObject>
#include <algorithm>

ReadingComfort ReadingComfort::clamped() const
{
    ReadingComfort c = *this;
    c.textScale = std::clamp(c.textScale, 0.9, 1.5);
    c.letterSpacing = std::clamp(c.letterSpacing, 0.0, 1.5);
    c.lineSpacing = std::clamp(c.lineSpacing, 0.0, 8.0);
    return c;
}

namespace {

double number(const QJsonObject& o, const char* key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

} // namespace

ThemeManager::ThemeManager(DesktopAppearance* appearance, QObject* parent)
    : QObject(parent)
    , appearance_(appearance)
{
    const QJsonObject raw = Config::raw();
    const QJsonValue theme = raw.value(QLatin1String("theme"));
    theme_ = (theme.isString() ? AppThemes::fromRawValue(theme.toString()) : std::nullopt).value_or(AppTheme::ebonDark);
    palette_ = AppThemes::palette(theme_);
    const QJsonValue font = raw.value(QLatin1String("uiFont"));
    font_ = (font.isString() ? AppFonts::fromRawValue(font.toString()) : std::nullopt).value_or(AppFont::spaceGrotesk);
    family_ = AppFonts::familyName(font_);
    ReadingComfort c;
    c.textScale = number(raw, "textScale", 1);
    c.letterSpacing = number(raw, "letterSpacing", 0);
    c.lineSpacing = number(raw, "lineSpacing", 0);
    const QJsonValue bolder = raw.value(QLatin1String("bolderText"));
    c.bolderText = bolder.isBool() && bolder.toBool();
    comfort_ = c.clamped();
    if (appearance_) {
        systemIncreasedContrast_ = appearance_->increasedContrast();
        reduceMotion_ = appearance_->reduceMotion();
        connect(appearance_, &DesktopAppearance::changed, this, &ThemeManager::followAppearance);
    }
    refreshPalette();
    connect(this, &ThemeManager::fontChanged, this, &ThemeManager::typographyChanged);
    connect(this, &ThemeManager::comfortChanged, this, &ThemeManager::typographyChanged);
    for (auto signal : {&ThemeManager::themeChanged, &ThemeManager::systemIncreasedContrastChanged,
             &ThemeManager::fontChanged, &ThemeManager::comfortChanged, &ThemeManager::reduceMotionChanged})
        connect(this, signal, this, &ThemeManager::lookChanged);
}

ThemeManager* ThemeManager::shared()
{
    static ThemeManager* const instance = [] {
        auto* appearance = new PortalAppearance;
        auto* manager = new ThemeManager(appearance);
        appearance->setParent(manager);
        return manager;
    }();
    return instance;
}

ThemeManager* ThemeManager::create(QQmlEngine*, QJSEngine*)
{
    ThemeManager* m = shared();
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

QString ThemeManager::monoFamily() const
{
    return AppFonts::monoFamily();
}

void ThemeManager::followAppearance()
{
    setSystemIncreasedContrast(appearance_->increasedContrast());
    setReduceMotion(appearance_->reduceMotion());
}

void ThemeManager::setReduceMotion(bool on)
{
    if (on == reduceMotion_)
        return;
    reduceMotion_ = on;
    Q_EMIT reduceMotionChanged();
}

QVariantMap ThemeManager::look() const
{
    return {
        {QStringLiteral("theme"), AppThemes::rawValue(theme_)},
        {QStringLiteral("increasedContrast"), systemIncreasedContrast_},
        {QStringLiteral("font"), AppFonts::rawValue(font_)},
        {QStringLiteral("textScale"), comfort_.textScale},
        {QStringLiteral("letterSpacing"), comfort_.letterSpacing},
        {QStringLiteral("lineSpacing"), comfort_.lineSpacing},
        {QStringLiteral("bolderText"), comfort_.bolderText},
        {QStringLiteral("reduceMotion"), reduceMotion_},
    };
}

void ThemeManager::applyLook(const QVariantMap& look)
{
    const auto has = [&look](const char* key) { return look.contains(QLatin1String(key)); };
    const auto value = [&look](const char* key) { return look.value(QLatin1String(key)); };
    if (const auto t = AppThemes::fromRawValue(value("theme").toString()); t && *t != theme_)
        setTheme(*t);
    if (has("increasedContrast") && value("increasedContrast").toBool() != systemIncreasedContrast_)
        setSystemIncreasedContrast(value("increasedContrast").toBool());
    if (const auto f = AppFonts::fromRawValue(value("font").toString()); f && *f != font_)
        setFont(*f);
    ReadingComfort c = comfort_;
    if (has("textScale"))
        c.textScale = value("textScale").toDouble();
    if (has("letterSpacing"))
        c.letterSpacing = value("letterSpacing").toDouble();
    if (has("lineSpacing"))
        c.lineSpacing = value("lineSpacing").toDouble();
    if (has("bolderText"))
        c.bolderText = value("bolderText").toBool();
    if (!(c == comfort_))
        setComfort(c);
    if (has("reduceMotion"))
        setReduceMotion(value("reduceMotion").toBool());
}

void ThemeManager::refreshPalette()
{
    const Palette next = AppThemes::palette(systemIncreasedContrast_ ? AppThemes::highContrastVariant(theme_) : theme_);
    if (next == palette_)
        return;
    palette_ = next;
    Q_EMIT paletteChanged();
}

void ThemeManager::setTheme(AppTheme theme)
{
    theme_ = theme;
    refreshPalette();
    Q_EMIT themeChanged();
}

void ThemeManager::setSystemIncreasedContrast(bool on)
{
    systemIncreasedContrast_ = on;
    refreshPalette();
    Q_EMIT systemIncreasedContrastChanged();
}

void ThemeManager::setFont(AppFont font)
{
    font_ = font;
    family_ = AppFonts::familyName(font);
    Q_EMIT fontChanged();
}

void ThemeManager::setComfort(const ReadingComfort& comfort)
{
    comfort_ = comfort;
    Q_EMIT comfortChanged();
}

void ThemeManager::set(AppTheme theme)
{
    setTheme(theme);
    Config::set(QStringLiteral("theme"), AppThemes::rawValue(theme));
}

void ThemeManager::set(AppFont font)
{
    setFont(font);
    Config::set(QStringLiteral("uiFont"), AppFonts::rawValue(font));
}

void ThemeManager::set(const ReadingComfort& comfort)
{
    setComfort(comfort);
    Config::set(QStringLiteral("textScale"), comfort.textScale);
    Config::set(QStringLiteral("letterSpacing"), comfort.letterSpacing);
    Config::set(QStringLiteral("lineSpacing"), comfort.lineSpacing);
    Config::set(QStringLiteral("bolderText"), comfort.bolderText);
}

void ThemeManager::setThemeNamed(const QString& raw)
{
    if (const auto t = AppThemes::fromRawValue(raw))
        set(*t);
}

void ThemeManager::setFontNamed(const QString& raw)
{
    if (const auto f = AppFonts::fromRawValue(raw))
        set(*f);
}

void ThemeManager::setComfortValues(double textScale, double letterSpacing, double lineSpacing, bool bolderText)
{
    set(ReadingComfort{textScale, letterSpacing, lineSpacing, bolderText});
}

QString ThemeManager::themeDisplayName(const QString& raw) const
{
    const auto t = AppThemes::fromRawValue(raw);
    return t ? AppThemes::displayName(*t) : QString();
}

QString ThemeManager::fontDisplayName(const QString& raw) const
{
    const auto f = AppFonts::fromRawValue(raw);
    return f ? AppFonts::displayName(*f) : QString();
}

QString ThemeManager::fontFamily(const QString& raw) const
{
    const auto f = AppFonts::fromRawValue(raw);
    return f ? AppFonts::familyName(*f) : QString();
}

QStringList ThemeManager::themes() const
{
    QStringList out;
    for (AppTheme t : AppThemes::allCases())
        out << AppThemes::rawValue(t);
    return out;
}

QStringList ThemeManager::fonts() const
{
    QStringList out;
    for (AppFont f : AppFonts::allCases())
        out << AppFonts::rawValue(f);
    return out;
}

int ThemeManager::bolder(int weight)
{
    if (weight < QFont::Light)
        return weight <= QFont::Thin ? QFont::Light : QFont::Normal; // ultra light → light, thin → regular
    if (weight < QFont::Normal)
        return QFont::Normal;
    if (weight < QFont::Medium)
        return QFont::Medium;
    if (weight < QFont::DemiBold)
        return QFont::DemiBold;
    if (weight < QFont::Bold)
        return QFont::Bold;
    if (weight < QFont::ExtraBold)
        return QFont::ExtraBold;
    return weight;
}

QFont ThemeManager::build(const QString& family, double size, int weight) const
{
    const int drawn = comfort_.bolderText ? BundledFonts::heavier(family, weight, &ThemeManager::bolder) : weight;
    QFont f(BundledFonts::faceFor(family, drawn));
    // Sizes are logical pixels ("points" of the look); a point size keeps the
    // fraction and lets the desktop's font DPI apply on top.
    f.setPointSizeF(size * comfort_.textScale * 72.0 / 96.0);
    f.setWeight(QFont::Weight(drawn));
    if (comfort_.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, comfort_.letterSpacing);
    return f;
}

QFont ThemeManager::display(double size, int weight) const
{
    return build(family_, size, weight);
}

QFont ThemeManager::mono(double size, int weight) const
{
    return build(monoFamily(), size, weight);
}

double ThemeManager::lineHeight(const QFont& font) const
{
    return QFontMetricsF(font).lineSpacing() + comfort_.lineSpacing;
}

QFont ThemeManager::tracked(const QFont& font, double tracking, bool upperCase) const
{
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    if (upperCase)
        f.setCapitalization(QFont::AllUppercase);
    return f;
}

QColor ThemeManager::alpha(const QColor& color, double opacity) const
{
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}
