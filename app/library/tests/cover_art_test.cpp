// Cover presets and the painted parts of a cover, on QImages: which stored names find a
// preset, the labels of every preset, the exact line widths on a small cover, the spine's
// colours, and what the cover stacks for mountains, photos and titles.

#include "app/l10n/app_texts_lookup.h"
#include "app/library/cover_art.h"
#include "app/library/cover_painters.h"
#include "app/library/cover_presets.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/theme/app_palette.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <set>

namespace brivane {
namespace {

// A QImage starts with uninitialised pixels, so the fill is needed: the tests measure alpha and
// must find only what the painter put there.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Runs paint on a fresh transparent image, with a painter in its default state and a size equal to
// the image in pixels. Anything else, such as antialiasing, is up to the callback or the painter
// under test.
template <class Paint>
QImage painted(int width, int height, Paint paint)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    paint(painter, QSizeF(width, height));
    return image;
}

// Sum of alpha over the columns [from, to) of one row, in units of full pixels.
double alphaCoverage(const QImage& image, int row, int from, int to)
{
    // Pixels that are partly covered add their fraction, so a line of width w at opacity o sums to
    // w * o wherever it falls between pixels. A full pixel's width at opacity 0.16 gives 0.16 even
    // when it straddles two columns.
    double sum = 0;
    for (int x = from; x < to; ++x)
        sum += qAlpha(image.pixel(x, row)) / 255.0;
    return sum;
}

// Each channel, alpha included, may differ by the tolerance on its own. The default of 3 leaves
// room for rounding in gradients and blending.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The spine's gradient colour at the horizontal centre of pixel column x on a cover w wide.
QRgb spineColourAt(QRgb colour, double w, int x)
{
    // The band is 0.085 of the cover's width: 17 pixels at w = 200, so column 8 has its centre at
    // 8.5 / 17, halfway. The left end is the colour taken 24% towards the dark tone, and the right
    // end goes 45% of the way back to the colour.
    const QColor c = QColor::fromRgba(colour);
    const QColor left = lerpColor(c, QColor::fromRgba(0xFF0E1124), 0.24);
    const QColor right = lerpColor(left, c, 0.45);
    return lerpColor(left, right, (x + 0.5) / (0.085 * w)).rgba();
}

// An unknown name fails the test but still returns the default preset, so the reference is valid
// and the test can run on to its other checks.
const CoverPreset& preset(const char* name)
{
    const CoverPreset* found = findCoverPreset(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found ? *found : defaultCoverPreset();
}

TEST(CoverPresetsTest, NamesMatchExactlyAndLilacIsTheDefault)
{
    ASSERT_EQ(coverPresets().size(), 19u);
    EXPECT_STREQ(defaultCoverPreset().name, "lilac");
    EXPECT_EQ(defaultCoverPreset().endColor, 0xFFB9ACDFu);

    // Stored names match to the letter: other case, a trailing space, an empty or missing name and
    // the name of a pattern each find no preset.
    const struct {
        std::optional<QString> stored;
        const char* found; // none when no preset
    } cases[] = {
        {QStringLiteral("ocean"), "ocean"},
        {QStringLiteral("midnight"), "midnight"},
        {QStringLiteral("Lilac"), nullptr},
        {QStringLiteral("lilac "), nullptr},
        {QStringLiteral(""), nullptr},
        {std::nullopt, nullptr},
        {QStringLiteral("CoverPattern.waves"), nullptr},
    };
    for (const auto& c : cases) {
        const CoverPreset* found = findCoverPreset(c.stored);
        if (c.found) {
            ASSERT_NE(found, nullptr) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
            EXPECT_STREQ(found->name, c.found);
        } else {
            EXPECT_EQ(found, nullptr) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
        }
    }
    EXPECT_EQ(coverPatternName(CoverPattern::swirls), "CoverPattern.swirls");
}

TEST(CoverPresetsTest, EveryPresetHasItsOwnLabelInEveryLanguage)
{
    for (const char* language : {"it", "en", "es", "fr", "de", "pt", "ro", "pl"}) {
        const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(QString::fromLatin1(language));
        ASSERT_NE(texts, nullptr) << language;
        std::set<QString> labels;
        for (const CoverPreset& preset : coverPresets()) {
            const QString label = coverPresetLabel(preset, *texts);
            EXPECT_FALSE(label.isEmpty()) << language << " " << preset.name;
            // The set keeps one of equal labels, so a size below the number of presets means that
            // two of them share a label in this language.
            labels.insert(label);
        }
        EXPECT_EQ(labels.size(), coverPresets().size()) << language << ": two presets share a label";
    }
    const std::unique_ptr<AppLocalizations> english = lookupAppTexts(QStringLiteral("en"));
    EXPECT_EQ(coverPresetLabel(preset("indigo"), *english), "Night");
    EXPECT_EQ(coverPresetLabel(preset("code"), *english), "Code");
    EXPECT_EQ(coverPresetLabel(preset("lilac"), *lookupAppTexts(QStringLiteral("it"))), "Lilla");
}

TEST(CoverPaintersTest, ANinetyWideCoverDrawsOnePixelLinesAndAOnePointTwoHighlight)
{
    EXPECT_EQ(coverPatternStrokeWidth(90), 1.0);
    EXPECT_EQ(coverSpineHighlightWidth(90), 1.2);

    // The grid's vertical line at x = f = 10 covers exactly one pixel's width at opacity 0.16.
    const QImage grid =
        painted(90, 126, [](QPainter& p, QSizeF s) { CoverPatternPainter(CoverPattern::grid).paint(p, s); });
    // Columns 7 to 13 take in the line with room on both sides, so its whole width is summed even
    // if antialiasing spreads it.
    EXPECT_NEAR(alphaCoverage(grid, 5, 7, 14), 0.16, 0.01);
    EXPECT_EQ(qAlpha(grid.pixel(15, 5)), 0) << "nothing between the lines";

    // The highlight runs from 7.65 to 8.85: 0.85 of it lies in the columns from 8 on.
    const QImage spine =
        painted(90, 126, [](QPainter& p, QSizeF s) { CoverSpinePainter(QColor(0xFF7D75B0)).paint(p, s); });
    // The spine's band ends where the highlight begins, at 0.085 * 90 = 7.65, so summing from
    // column 8 leaves the band out. What remains is 0.85 of a pixel at opacity 0.6, or 0.51.
    // Column 9 lies past 8.85 and must be empty.
    EXPECT_NEAR(alphaCoverage(spine, 60, 8, 20), 0.85 * 0.6, 0.02);
    EXPECT_EQ(qAlpha(spine.pixel(9, 60)), 0);
}

TEST(CoverPaintersTest, TheSpineDarkensItsColourTowardsTheEdge)
{
    const QRgb colour = 0xFF7D75B0;
    const QImage spine =
        painted(200, 280, [colour](QPainter& p, QSizeF s) { CoverSpinePainter(QColor::fromRgba(colour)).paint(p, s); });
    // On this width the band covers columns 0 to 16, so the three samples sit at about 0.03, 0.5
    // and 0.91 of the gradient.
    for (int x : {0, 8, 15})
        EXPECT_TRUE(near(spine.pixel(x, 100), spineColourAt(colour, 200, x))) << "column " << x;
    // Checks the direction without the helper's formula: the outer edge has to be darker than the
    // inner one.
    EXPECT_LT(qGray(spine.pixel(0, 100)), qGray(spine.pixel(15, 100)));
}

TEST(CoverPaintersTest, EveryPatternDrawsInsideTheCoverAndMountainsDrawNothing)
{
    // Counts the enumerators from 0 up to swirls, so swirls has to stay the last one for the loop
    // to reach each pattern.
    for (int index = 0; index <= int(CoverPattern::swirls); ++index) {
        const auto pattern = CoverPattern(index);
        const QImage image =
            painted(90, 126, [pattern](QPainter& p, QSizeF s) { CoverPatternPainter(pattern).paint(p, s); });
        // Alpha summed over the whole cover, in full pixels. Mountains must come to exactly 0 here
        // because their picture comes from the landscape painter instead; the other patterns must
        // leave more than one pixel's worth.
        double ink = 0;
        for (int y = 0; y < image.height(); ++y)
            ink += alphaCoverage(image, y, 0, image.width());
        if (pattern == CoverPattern::mountains)
            EXPECT_EQ(ink, 0) << coverPatternName(pattern).toStdString();
        else
            EXPECT_GT(ink, 1) << coverPatternName(pattern).toStdString();
    }
}

TEST(CoverPaintersTest, ThePulseLineSpikesUpByTheAmplitude)
{
    const QImage image = painted(200, 100, [](QPainter& p, QSizeF) {
        p.setRenderHint(QPainter::Antialiasing);
        // Starts at (0, 60), runs 200 wide and has an amplitude of 40, so the peak is at x = 0.46
        // * 200 = 92 and y = 60 - 40 = 20. Row 21 is sampled just below that peak, and row 5 above
        // it must stay empty.
        drawPulseLine(p, QPointF(0, 60), 200, QPen(Qt::black, 2), 40);
    });
    EXPECT_GT(qAlpha(image.pixel(10, 60)), 200) << "flat at the start";
    EXPECT_GT(qAlpha(image.pixel(92, 21)), 100) << "the spike's top at 0.46 d, 60 - 40";
    EXPECT_GT(qAlpha(image.pixel(190, 60)), 200) << "flat up to the end";
    EXPECT_EQ(qAlpha(image.pixel(92, 5)), 0);
}

TEST(CoverArtTest, MountainsShowTheLandscapeWithoutGradientAndTheirOwnSpine)
{
    const CoverPreset& mountains = preset("mountains");
    const QImage cover =
        painted(200, 280, [&](QPainter& p, QSizeF s) { paintCoverArt(p, s, mountains, std::nullopt, {}); });
    // The same cover put together by hand: rounded clip, landscape, then spine, with no gradient.
    // The images are compared pixel for pixel, so the antialiasing hint and the order of these
    // steps have to match what paintCoverArt does.
    const QImage expected = painted(200, 280, [](QPainter& p, QSizeF s) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), s), kCoverRadius, kCoverRadius);
        p.setClipPath(clip);
        LandscapePainter(mountainsLandscape()).paint(p, s);
        CoverSpinePainter(QColor::fromRgba(0xFF7D75B0)).paint(p, s);
    });
    EXPECT_EQ(cover, expected);
    EXPECT_TRUE(near(cover.pixel(8, 140), spineColourAt(0xFF7D75B0, 200, 8)));
    // The front hill fills the foot of the cover, where the gradient would be at its end colour.
    EXPECT_FALSE(near(cover.pixel(100, 275), 0xFF7D75B0, 12));
    EXPECT_EQ(qAlpha(cover.pixel(0, 0)), 0) << "rounded corner";
}

TEST(CoverArtTest, APresetCoverRunsItsGradientCornerToCorner)
{
    const CoverPreset& sunset = preset("sunset");
    const QImage cover =
        painted(200, 280, [&](QPainter& p, QSizeF s) { paintCoverArt(p, s, sunset, std::nullopt, {}); });
    // (192, 272) lies at 0.968 of the diagonal, the centre at its half.
    EXPECT_TRUE(near(cover.pixel(192, 272), 0xFFFFB74D, 5)) << "end colour towards the bottom right";
    EXPECT_TRUE(near(cover.pixel(100, 140), lerpColor(QColor(0xFFF4511E), QColor(0xFFFFB74D), 0.5).rgba()));
    // Lies about 0.07 along the diagonal, where green has already moved some 7 steps from 0x51
    // towards 0xB7, hence the wider tolerance. Column 30 is also well clear of the spine, which is
    // 17 pixels wide here.
    EXPECT_TRUE(near(cover.pixel(30, 8), 0xFFF4511E, 8)) << "start colour towards the top left";
}

TEST(CoverArtTest, APhotoCoversTheBoxAndKeepsTheSpine)
{
    QImage photo(100, 50, QImage::Format_ARGB32_Premultiplied); // wider than the cover: cropped at the sides
    photo.fill(Qt::blue);
    // Filling a 100 by 140 cover scales the photo by 140 / 50 = 2.8 to a width of 280, which crops
    // 90 pixels from each side. The 25 red columns become 70 pixels and vanish entirely, so red on
    // the cover would mean that the crop is not centred.
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 50; ++y)
            photo.setPixel(x, y, qRgb(255, 0, 0));
    const CoverPreset& lilac = defaultCoverPreset();
    const QImage cover =
        painted(100, 140, [&](QPainter& p, QSizeF s) { paintCoverArt(p, s, lilac, CoverLayer::photo(photo), {}); });
    EXPECT_TRUE(near(cover.pixel(50, 70), qRgb(0, 0, 255))) << "centred: the red left quarter is cropped off";
    EXPECT_TRUE(near(cover.pixel(95, 130), qRgb(0, 0, 255)));
    // The spine still takes the preset's end colour, not a colour from the photo. The band is 8.5
    // pixels wide here, so column 3 is inside it.
    EXPECT_TRUE(near(cover.pixel(3, 70), spineColourAt(0xFFB9ACDF, 100, 3)));

    const QImage waiting = painted(100, 140, [&](QPainter& p, QSizeF s) {
        paintCoverArt(p, s, lilac, CoverLayer::flat(QColor::fromRgba(0xFFE8E9F2)), {});
    });
    // An opaque flat layer hides the gradient completely, so the colour is compared exactly.
    EXPECT_EQ(waiting.pixel(60, 70), 0xFFE8E9F2u);
}

TEST(CoverArtTest, TheTitleLabelStandsNearTheTopAndOnlyForATitle)
{
    const CoverPreset& graphite = preset("graphite");
    const QImage bare =
        painted(200, 280, [&](QPainter& p, QSizeF s) { paintCoverArt(p, s, graphite, std::nullopt, {}); });
    const QImage titled = painted(200, 280, [&](QPainter& p, QSizeF s) {
        paintCoverArt(p, s, graphite, std::nullopt, QStringLiteral("Algebra"));
    });

    // One line: 15 + 12 high, 144 wide, at ((200 - 144) * 0.55, (280 - 27) * 0.275).
    const QRectF label = coverTitleRect(QSizeF(200, 280), 15);
    EXPECT_NEAR(label.left(), 30.8, 1e-9);
    EXPECT_NEAR(label.top(), 69.575, 1e-9);
    EXPECT_EQ(label.width(), 144);
    // The corner (30.8, 69.575) rounds to (31, 70), so the sample is pixel (34, 78), inside the
    // label near its left edge.
    const QPoint inside = label.toRect().topLeft() + QPoint(3, 8);
    EXPECT_GT(qGray(titled.pixel(inside)), 220) << "the white label";
    EXPECT_LT(qGray(bare.pixel(inside)), 120) << "graphite shows through without a title";
    // Row 200 is far below the label, which ends at 69.575 + 27 = 96.575.
    EXPECT_EQ(bare.pixel(100, 200), titled.pixel(100, 200)) << "the label leaves the rest alone";
}

} // namespace
} // namespace brivane
