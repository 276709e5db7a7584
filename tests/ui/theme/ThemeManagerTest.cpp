// The look: loading and clamping the stored settings, the palette swap that
// follows the desktop's contrast wish, and the font builders.
#include "platform/DesktopAppearance.h"
#include "storage/Config.h"
#include "ui/theme/BundledFonts.h"
#include "ui/theme/ThemeManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QRawFont>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class FakeAppearance : public DesktopAppearance {
public:
    bool contrast = false;
    bool motion = false;
    bool increasedContrast() const override { return contrast; }
    bool reduceMotion() const override { return motion; }
    void flip(bool c, bool m)
    {
        contrast = c;
        motion = m;
        Q_EMIT changed();
    }
};

void writeSettings(const QJsonObject& o)
{
    QDir().mkpath(QFileInfo(Config::path()).path());
    QFile f(Config::path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(Config::path()); }
    void TearDown() override { QFile::remove(Config::path()); }
    FakeAppearance appearance;
};

} // namespace

TEST_F(ThemeManagerTest, LoadsStoredLookAndClampsIt)
{
    struct Case {
        const char* name;
        QJsonObject stored;
        AppTheme theme;
        AppFont font;
        ReadingComfort comfort;
    };
    const Case cases[] = {
        {"missing file gives the defaults", {}, AppTheme::ebonDark, AppFont::spaceGrotesk, {1, 0, 0, false}},
        {"out of range numbers are brought into range",
         {{"textScale", 2}, {"letterSpacing", -1}, {"lineSpacing", 12}},
         AppTheme::ebonDark, AppFont::spaceGrotesk, {1.5, 0, 8, false}},
        {"below the lower bounds", {{"textScale", 0.2}, {"letterSpacing", 9}}, AppTheme::ebonDark,
         AppFont::spaceGrotesk, {0.9, 1.5, 0, false}},
        {"wrong types give the defaults",
         {{"textScale", "1.2"}, {"theme", 3}, {"uiFont", true}, {"bolderText", "yes"}},
         AppTheme::ebonDark, AppFont::spaceGrotesk, {1, 0, 0, false}},
        {"unknown raw values give the defaults", {{"theme", "solarized"}, {"uiFont", "comicSans"}},
         AppTheme::ebonDark, AppFont::spaceGrotesk, {1, 0, 0, false}},
        {"stored choices", {{"theme", "ebonLightHC"}, {"uiFont", "lexend"}, {"textScale", 1.15},
                            {"letterSpacing", 0.5}, {"lineSpacing", 4}, {"bolderText", true}},
         AppTheme::ebonLightHC, AppFont::lexend, {1.15, 0.5, 4, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.stored);
        ThemeManager m(&appearance);
        EXPECT_EQ(m.theme(), c.theme);
        EXPECT_EQ(m.font(), c.font);
        EXPECT_EQ(m.comfort(), c.comfort);
        EXPECT_EQ(m.palette(), AppThemes::palette(c.theme));
    }
}

TEST_F(ThemeManagerTest, PalettesAreTheTablesColours)
{
    const Palette light = AppThemes::palette(AppTheme::ebonLight);
    const Palette darkHC = AppThemes::palette(AppTheme::ebonDarkHC);
    EXPECT_EQ(light.bg, QColor(245, 239, 228));
    EXPECT_EQ(light.side, light.card);
    EXPECT_EQ(light.accent, QColor(148, 56, 0));
    EXPECT_EQ(light.scheme, Palette::Scheme::light);
    EXPECT_EQ(darkHC.accent, QColor(245, 164, 105));
    EXPECT_EQ(darkHC.plum, QColor(203, 164, 236));
    EXPECT_EQ(darkHC.warn, QColor(240, 194, 90));
    EXPECT_EQ(darkHC.scheme, Palette::Scheme::dark);
    // A high-contrast variant keeps its base theme's grounds, lines and inks on fills.
    for (AppTheme base : {AppTheme::ebonLight, AppTheme::ebonDark}) {
        const Palette p = AppThemes::palette(base);
        const Palette hc = AppThemes::palette(AppThemes::highContrastVariant(base));
        EXPECT_EQ(p.bg, hc.bg);
        EXPECT_EQ(p.side, hc.side);
        EXPECT_EQ(p.line, hc.line);
        EXPECT_EQ(p.ink, hc.ink);
        EXPECT_EQ(p.accentInk, hc.accentInk);
        EXPECT_EQ(p.plumInk, hc.plumInk);
        EXPECT_NE(p.ink2, hc.ink2);
        EXPECT_NE(p.accent, hc.accent);
    }
}

TEST_F(ThemeManagerTest, DesktopContrastSwapsThePaletteButNotTheStoredTheme)
{
    writeSettings({{"theme", "ebonLight"}});
    ThemeManager m(&appearance);
    QSignalSpy palette(&m, &ThemeManager::paletteChanged);
    QSignalSpy motion(&m, &ThemeManager::reduceMotionChanged);

    appearance.flip(true, true);
    EXPECT_TRUE(m.systemIncreasedContrast());
    EXPECT_EQ(m.theme(), AppTheme::ebonLight);
    EXPECT_EQ(m.palette(), AppThemes::palette(AppTheme::ebonLightHC));
    EXPECT_TRUE(m.reduceMotion());
    EXPECT_EQ(palette.count(), 1);
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(Config::raw().value("theme").toString(), "ebonLight");

    appearance.flip(false, false);
    EXPECT_EQ(m.palette(), AppThemes::palette(AppTheme::ebonLight));
    EXPECT_FALSE(m.reduceMotion());

    // A high-contrast theme stays high-contrast whatever the desktop says.
    m.set(AppTheme::ebonDarkHC);
    EXPECT_EQ(m.palette(), AppThemes::palette(AppTheme::ebonDarkHC));
    appearance.flip(true, false);
    EXPECT_EQ(m.palette(), AppThemes::palette(AppTheme::ebonDarkHC));
}

TEST_F(ThemeManagerTest, ContrastWishAtStartIsFollowed)
{
    appearance.contrast = true;
    writeSettings({{"theme", "ebonDark"}});
    ThemeManager m(&appearance);
    EXPECT_EQ(m.theme(), AppTheme::ebonDark);
    EXPECT_EQ(m.palette(), AppThemes::palette(AppTheme::ebonDarkHC));
}

TEST_F(ThemeManagerTest, SetWritesKeysUnclampedAndNextStartClamps)
{
    {
        ThemeManager m(&appearance);
        m.set(AppTheme::ebonLight);
        m.set(AppFont::ibmPlexSans);
        m.set(ReadingComfort{2, 0.5, 4, true});
        EXPECT_DOUBLE_EQ(m.comfort().textScale, 2);
        EXPECT_EQ(m.family(), AppFonts::familyName(AppFont::ibmPlexSans));
        const QJsonObject raw = Config::raw();
        EXPECT_EQ(raw.value("theme").toString(), "ebonLight");
        EXPECT_EQ(raw.value("uiFont").toString(), "ibmPlexSans");
        EXPECT_EQ(raw.value("textScale").toDouble(), 2);
        EXPECT_EQ(raw.value("bolderText").toBool(), true);
    }
    ThemeManager next(&appearance);
    EXPECT_EQ(next.theme(), AppTheme::ebonLight);
    EXPECT_EQ(next.font(), AppFont::ibmPlexSans);
    EXPECT_EQ(next.comfort(), (ReadingComfort{1.5, 0.5, 4, true}));
}

TEST_F(ThemeManagerTest, FontBuildersScaleSizeAndStepWeight)
{
    ASSERT_EQ(BundledFonts::registerAll(), QStringList());
    writeSettings({{"textScale", 1.15}});
    ThemeManager m(&appearance);
    EXPECT_NEAR(m.scaled(14), 16.1, 1e-9);
    const QFont f = m.display(14, QFont::Medium);
    EXPECT_NEAR(f.pointSizeF() * 96.0 / 72.0, 16.1, 1e-6);
    EXPECT_EQ(f.weight(), QFont::Medium);
    EXPECT_EQ(m.mono(10, QFont::Normal).family(), m.monoFamily());

    m.setComfort(ReadingComfort{1, 0.8, 3, true});
    EXPECT_EQ(m.display(12, QFont::DemiBold).weight(), QFont::Bold);
    EXPECT_EQ(m.display(12, QFont::Normal).weight(), QFont::Medium);
    EXPECT_NEAR(m.display(12, QFont::Normal).letterSpacing(), 0.8, 1.0 / 64);
    const QFont plain = m.display(12, QFont::Normal);
    EXPECT_NEAR(m.lineHeight(plain), QFontMetricsF(plain).lineSpacing() + 3, 1e-9);

    const std::pair<int, int> steps[] = {
        {QFont::Thin, QFont::Light}, {QFont::ExtraLight, QFont::Normal}, {QFont::Light, QFont::Normal},
        {QFont::Normal, QFont::Medium}, {QFont::Medium, QFont::DemiBold}, {QFont::DemiBold, QFont::Bold},
        {QFont::Bold, QFont::ExtraBold}, {QFont::ExtraBold, QFont::ExtraBold}};
    for (auto [from, to] : steps)
        EXPECT_EQ(ThemeManager::bolder(from), to) << from;
}

// Bolder text draws body text and labels with a heavier face in every
// typeface offered, also one without a face one step heavier (DejaVu Sans,
// standing in for Verdana, has only regular and bold).
TEST_F(ThemeManagerTest, BolderTextThickensTheTextOfEveryTypeface)
{
    ASSERT_EQ(BundledFonts::registerAll(), QStringList());
    ThemeManager m(&appearance);
    // The face that draws (the font's info says the weight asked for).
    const auto face = [](const QFont& f) {
        const QRawFont raw = QRawFont::fromFont(f);
        return std::pair {raw.familyName() + u'/' + raw.styleName(), QFontDatabase::weight(raw.familyName(), raw.styleName())};
    };
    for (AppFont font : AppFonts::allCases()) {
        m.set(font);
        for (int weight : {int(QFont::Normal), int(QFont::Medium)}) {
            m.setComfort(ReadingComfort{1, 0, 0, false});
            const auto plain = face(m.display(13, weight));
            m.setComfort(ReadingComfort{1, 0, 0, true});
            const auto bolder = face(m.display(13, weight));
            EXPECT_NE(bolder.first, plain.first) << AppFonts::familyName(font).toStdString() << " at " << weight;
            EXPECT_GT(bolder.second, plain.second) << bolder.first.toStdString() << " after " << plain.first.toStdString();
        }
    }
}

// Every family the look offers is bundled and registers, and the medium and
// semibold weights come from their own drawn faces.
TEST(BundledFonts, EveryTypefaceRegistersWithItsWeights)
{
    EXPECT_EQ(BundledFonts::registerAll(), QStringList());
    for (AppFont font : AppFonts::allCases()) {
        const QString family = AppFonts::familyName(font);
        SCOPED_TRACE(family.toStdString());
        EXPECT_TRUE(QFontDatabase::hasFamily(family));
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family);
        if (font == AppFont::verdana)
            continue; // stood in by DejaVu Sans, which has no such faces
        for (const auto& [weight, suffix] : {std::pair {QFont::Medium, " Medium"}, {QFont::DemiBold, " SemiBold"}}) {
            const QString face = BundledFonts::faceFor(family, weight);
            EXPECT_EQ(face, family + QLatin1String(suffix));
            QFont f(face);
            f.setWeight(weight);
            EXPECT_EQ(QFontInfo(f).family(), face);
        }
        EXPECT_EQ(BundledFonts::faceFor(family, QFont::Bold), family);
    }
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("JetBrains Mono")));
}

// The face named for a weight follows the fonts registered at the time:
// fonts taken out and put back are seen both ways.
TEST(BundledFonts, FacesFollowTheRegisteredFonts)
{
    EXPECT_EQ(BundledFonts::registerAll(), QStringList());
    const QString lexend = QStringLiteral("Lexend");
    ASSERT_EQ(BundledFonts::faceFor(lexend, QFont::Medium), QStringLiteral("Lexend Medium"));
    QFontDatabase::removeAllApplicationFonts();
    EXPECT_EQ(BundledFonts::faceFor(lexend, QFont::Medium), lexend);
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_GE(QFontDatabase::addApplicationFont(it.next()), 0);
    EXPECT_EQ(BundledFonts::faceFor(lexend, QFont::Medium), QStringLiteral("Lexend Medium"));
}
