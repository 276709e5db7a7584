// Contrast, by the WCAG 2.1 formula, of every colour the screens draw text,
// focus rings and control outlines with against every ground they draw it
// on, in all four themes: 4.5:1 for text, 3:1 for large text, focus rings and
// control outlines; and 7:1 for body text and captions in the high-contrast
// themes, key caps included. A tint is a colour at an opacity over a ground,
// blended as the scene graph draws it: the opacity in 8 bits, each channel
// rounded down.
#include "ui/theme/AppTheme.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using Pick = std::function<QColor(const Palette&)>;

struct Paint {
    const char* name;
    Pick pick;
    bool tinted = false;
};

Paint role(const char* name, QColor Palette::* member)
{
    return {name, [member](const Palette& p) { return p.*member; }};
}

// `member` at an opacity (`light` in the light themes, `dark` in the dark
// ones) over `under`: the fill of a chip or a notice.
Paint tint(const char* name, QColor Palette::* member, double light, double dark, QColor Palette::* under)
{
    return {name, [=](const Palette& p) {
                const int a = int(std::lround((p.isDark() ? dark : light) * 255));
                const QColor c = p.*member;
                const QColor g = p.*under;
                const auto mix = [a](int over, int ground) { return (over * a + ground * (255 - a)) / 255; };
                return QColor(mix(c.red(), g.red()), mix(c.green(), g.green()), mix(c.blue(), g.blue()));
            },
            true};
}

const Paint bg = role("bg", &Palette::bg), side = role("side", &Palette::side), card = role("card", &Palette::card),
            cardHi = role("cardHi", &Palette::cardHi), line = role("line", &Palette::line),
            lineHi = role("lineHi", &Palette::lineHi), ink = role("ink", &Palette::ink),
            ink2 = role("ink2", &Palette::ink2), ink3 = role("ink3", &Palette::ink3),
            accent = role("accent", &Palette::accent), accentInk = role("accentInk", &Palette::accentInk),
            plum = role("plum", &Palette::plum), plumInk = role("plumInk", &Palette::plumInk),
            live = role("live", &Palette::live), green = role("green", &Palette::green),
            warn = role("warn", &Palette::warn), keyInk = role("keyInk", &Palette::keyInk);

// The grounds a key cap is drawn on: the accent's tint over the sidebar's
// card, the window and the sheets.
const std::vector<Paint>& keycapTints()
{
    static const std::vector<Paint> tints = {
        tint("accent 14/16 % on bg", &Palette::accent, 0.14, 0.16, &Palette::bg),
        tint("accent 14/16 % on side", &Palette::accent, 0.14, 0.16, &Palette::side),
        tint("accent 14/16 % on card", &Palette::accent, 0.14, 0.16, &Palette::card)};
    return tints;
}

constexpr double kText = 4.5;
constexpr double kLarge = 3.0; // large text, focus rings, control outlines

struct Use {
    const char* what;
    std::vector<Paint> colours;
    std::vector<Paint> grounds;
    double least;
};

// Every colour the screens draw with, on every ground they draw it on.
const std::vector<Use>& uses()
{
    static const std::vector<Use> table = {
        // Text.
        {"text, secondary text, captions and placeholders", {ink, ink2, ink3}, {bg, side, card, cardHi}, kText},
        {"accent text: links, New chat, example boxes", {accent}, {bg, side, card, cardHi}, kText},
        {"text on the accent: buttons, your chat bubbles, selected text, the chosen drop-down row", {accentInk},
         {accent}, kText},
        {"text on the plum: Polish", {plumInk}, {plum}, kText},
        {"text on the live red: Stop while dictating", {accentInk}, {live}, kText},
        {"errors and destructive buttons", {live}, {bg, card, cardHi}, kText},
        {"granted, rising figures", {green}, {bg, side, card}, kText},
        {"warnings", {warn}, {bg, side, card}, kText},
        {"learned words, \"Vocelle asks\"", {plum}, {bg, card}, kText},
        {"text on hovered and pressed rows and buttons", {ink}, {line}, kText},
        {"key caps and the Working status", {keyInk, accent}, keycapTints(), kText},
        {"the Recording status",
         {live},
         {tint("live 15 % on bg", &Palette::live, 0.15, 0.15, &Palette::bg),
          tint("live 15 % on card", &Palette::live, 0.15, 0.15, &Palette::card)},
         kText},
        {"change chips", {green}, {tint("green 12 % on card", &Palette::green, 0.12, 0.12, &Palette::card)}, kText},
        {"change chips", {ink3}, {tint("ink3 12 % on card", &Palette::ink3, 0.12, 0.12, &Palette::card)}, kText},
        {"AUTO badges", {plum}, {tint("plum 14/18 % on card", &Palette::plum, 0.14, 0.18, &Palette::card)}, kText},
        {"learned words in training",
         {ink3, plum},
         {tint("accent 14/16 % on bg", &Palette::accent, 0.14, 0.16, &Palette::bg),
          tint("accent 14/16 % on card", &Palette::accent, 0.14, 0.16, &Palette::card)},
         kText},
        {"the crash notice", {ink, accent}, {tint("warn 18/16 % on bg", &Palette::warn, 0.18, 0.16, &Palette::bg)}, kText},
        // Not text.
        {"focus rings", {accent, ink}, {bg, side, card, cardHi}, kLarge},
        {"control outlines: buttons, switches, steppers, fields, drop-downs", {lineHi}, {bg, side, card}, kLarge},
        {"a switch's knob on its track", {ink3}, {line}, kLarge},
    };
    return table;
}

struct Measure {
    QString what;
    double ratio;
    double least;
    bool onTint;
};

std::vector<Measure> measure(const Palette& p)
{
    std::vector<Measure> out;
    for (const Use& use : uses()) {
        for (const Paint& c : use.colours) {
            for (const Paint& g : use.grounds) {
                out.push_back({QStringLiteral("%1 on %2 (%3)").arg(QString::fromUtf8(c.name), QString::fromUtf8(g.name),
                                                                   QString::fromUtf8(use.what)),
                               ratio(c.pick(p), g.pick(p)), use.least, g.tinted});
            }
        }
    }
    return out;
}

} // namespace

TEST(PaletteContrast, RatioFollowsTheFormula)
{
    EXPECT_NEAR(ratio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ratio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_DOUBLE_EQ(ratio(QColor(10, 20, 30), QColor(10, 20, 30)), 1.0);
}

TEST(PaletteContrast, EveryColourIsReadableOnEveryGroundItIsDrawnOnInEveryTheme)
{
    for (AppTheme theme : AppThemes::allCases()) {
        QStringList faults;
        double lowest = 21;
        for (const Measure& m : measure(AppThemes::palette(theme))) {
            lowest = std::min(lowest, m.ratio / m.least);
            if (m.ratio < m.least)
                faults << QStringLiteral("%1: %2:1, needs %3:1").arg(m.what).arg(m.ratio, 0, 'f', 2).arg(m.least);
        }
        EXPECT_TRUE(faults.isEmpty()) << AppThemes::rawValue(theme).toStdString() << "\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
        std::printf("%-12s least margin over its threshold: x%.2f\n", qPrintable(AppThemes::rawValue(theme)), lowest);
    }
}

// Turning on the desktop's increased contrast never makes a colour harder
// to read on a ground. (On a tint of a signal colour it may: the stronger
// colour makes a stronger tint.)
TEST(PaletteContrast, HighContrastVariantsAreNeverLowerThanTheirBase)
{
    for (AppTheme base : {AppTheme::ebonLight, AppTheme::ebonDark}) {
        const std::vector<Measure> plain = measure(AppThemes::palette(base));
        const std::vector<Measure> high = measure(AppThemes::palette(AppThemes::highContrastVariant(base)));
        ASSERT_EQ(plain.size(), high.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            if (!plain[i].onTint) {
                EXPECT_GE(high[i].ratio + 1e-9, plain[i].ratio)
                    << AppThemes::rawValue(base).toStdString() << ": " << plain[i].what.toStdString();
            }
        }
    }
}

// The high-contrast themes hold body text and captions (ink, ink2, ink3) to
// 7:1 (WCAG AAA) on every ground they are drawn on, and key caps on theirs.
TEST(PaletteContrast, HighContrastThemesHoldBodyTextCaptionsAndKeyCapsAtSevenToOne)
{
    std::vector<std::pair<Paint, std::vector<Paint>>> uses;
    for (const Paint& text : {ink, ink2, ink3})
        uses.push_back({text, {bg, side, card, cardHi}});
    uses.push_back({keyInk, keycapTints()});
    for (AppTheme theme : {AppTheme::ebonLightHC, AppTheme::ebonDarkHC}) {
        const Palette p = AppThemes::palette(theme);
        double lowest = 21;
        for (const auto& [text, grounds] : uses) {
            for (const Paint& ground : grounds) {
                const double r = ratio(text.pick(p), ground.pick(p));
                lowest = std::min(lowest, r);
                EXPECT_GE(r, 7.0) << AppThemes::rawValue(theme).toStdString() << ": " << text.name << " on "
                                  << ground.name;
            }
        }
        std::printf("%-12s body text, captions and key caps at least %.2f:1\n", qPrintable(AppThemes::rawValue(theme)),
                    lowest);
    }
}
