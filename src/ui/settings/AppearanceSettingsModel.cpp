#include "ui/settings/AppearanceSettingsModel.h"

#include "platform/PlatformWording.h"
#include "ui/theme/ThemeManager.h"

#include <QCoreApplication>

#include <cmath>

AppearanceSettingsModel::AppearanceSettingsModel(QObject* parent)
    : QObject(parent)
{
    QList<ChoiceListModel::Choice> themes;
    for (AppTheme t : AppThemes::allCases()) {
        const QString raw = AppThemes::rawValue(t);
        themes.append({AppThemes::displayName(t), raw, themeDescription(raw)});
    }
    themeOptions_.setChoices(themes);
    QList<ChoiceListModel::Choice> fonts;
    for (AppFont f : AppFonts::allCases()) {
        const QString raw = AppFonts::rawValue(f);
        fonts.append({AppFonts::displayName(f), raw, fontDescription(raw)});
    }
    fontOptions_.setChoices(fonts);
}

ThemeManager* AppearanceSettingsModel::manager() const
{
    return manager_;
}

void AppearanceSettingsModel::setManager(ThemeManager* manager)
{
    if (manager_ == manager)
        return;
    if (manager_)
        disconnect(manager_, nullptr, this, nullptr);
    manager_ = manager;
    if (manager_) {
        for (auto signal : {&ThemeManager::themeChanged, &ThemeManager::fontChanged, &ThemeManager::comfortChanged,
                 &ThemeManager::paletteChanged, &ThemeManager::systemIncreasedContrastChanged})
            connect(manager_, signal, this, &AppearanceSettingsModel::changed);
    }
    Q_EMIT changed();
}

QString AppearanceSettingsModel::theme() const
{
    return manager_ ? AppThemes::rawValue(manager_->theme()) : QString();
}

void AppearanceSettingsModel::setTheme(const QString& raw)
{
    if (manager_)
        manager_->setThemeNamed(raw);
}

QString AppearanceSettingsModel::font() const
{
    return manager_ ? AppFonts::rawValue(manager_->font()) : QString();
}

void AppearanceSettingsModel::setFont(const QString& raw)
{
    if (manager_)
        manager_->setFontNamed(raw);
}

QString AppearanceSettingsModel::themeDescription() const { return themeDescription(theme()); }
QString AppearanceSettingsModel::fontDescription() const { return fontDescription(font()); }

double AppearanceSettingsModel::textScale() const { return manager_ ? manager_->comfort().textScale : 1; }
double AppearanceSettingsModel::letterSpacing() const { return manager_ ? manager_->comfort().letterSpacing : 0; }
double AppearanceSettingsModel::lineSpacing() const { return manager_ ? manager_->comfort().lineSpacing : 0; }
bool AppearanceSettingsModel::bolderText() const { return manager_ && manager_->comfort().bolderText; }

// Each change writes the whole record, while a slider is dragged too.
void AppearanceSettingsModel::setTextScale(double v)
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    c.textScale = v;
    manager_->set(c);
}

void AppearanceSettingsModel::setLetterSpacing(double v)
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    c.letterSpacing = v;
    manager_->set(c);
}

void AppearanceSettingsModel::setLineSpacing(double v)
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    c.lineSpacing = v;
    manager_->set(c);
}

void AppearanceSettingsModel::setBolderText(bool on)
{
    if (!manager_)
        return;
    ReadingComfort c = manager_->comfort();
    c.bolderText = on;
    manager_->set(c);
}

bool AppearanceSettingsModel::standardComfort() const
{
    return !manager_ || manager_->comfort() == ReadingComfort{};
}

void AppearanceSettingsModel::resetComfort()
{
    if (manager_)
        manager_->set(ReadingComfort{});
}

QString AppearanceSettingsModel::percentText(double scale)
{
    // Rounded, so 1.15 (just under 115 when scaled) reads 115%.
    return QString::number(qint64(std::round(scale * 100))) + QStringLiteral("%");
}

QString AppearanceSettingsModel::spacingWord(double f)
{
    if (f < 0.001)
        return tr("Normal");
    if (f < 0.34)
        return tr("Roomy");
    if (f < 0.67)
        return tr("Loose");
    return tr("Widest");
}

QString AppearanceSettingsModel::themeDescription(const QString& raw)
{
    const auto t = AppThemes::fromRawValue(raw);
    if (!t)
        return {};
    switch (*t) {
    case AppTheme::ebonLight: return tr("Warm paper ground, navy ink, ember accent.");
    case AppTheme::ebonDark: return tr("Deep navy ground, paper ink, warm ember.");
    case AppTheme::ebonLightHC: return tr("Light theme with every text color at AA contrast.");
    case AppTheme::ebonDarkHC: return tr("Dark theme with every text color at AA contrast.");
    }
    return {};
}

QString AppearanceSettingsModel::fontDescription(const QString& raw)
{
    const auto f = AppFonts::fromRawValue(raw);
    if (!f)
        return {};
    switch (*f) {
    case AppFont::spaceGrotesk:
        return tr("Vocelle's original face — geometric, tight, characterful.");
    case AppFont::atkinson:
        return tr("Drawn by the Braille Institute so no two letters can be confused. The most legible option.");
    case AppFont::lexend:
        return tr("Wide and open, with extra air between letters. Built around reading-fluency research.");
    case AppFont::ibmPlexSans:
        return tr("A neutral workhorse with open letterforms. The quietest change.");
    case AppFont::publicSans:
        return tr("Plain and evenly spaced, with no stylistic quirks to trip over.");
    case AppFont::verdana:
        return tr(PlatformWording::appearanceVerdanaDescription);
    }
    return {};
}
