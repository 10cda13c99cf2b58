#include "platform/widgets/icon_glyphs.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <functional>

namespace brivane {
namespace {

// A face of the machine's that has the check mark, standing in for an icon font.
QFont glyphFace(double points)
{
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    font.setPointSizeF(points);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage paintedWith(const std::function<void(QPainter&)>& paint)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(20, 40, 160));
    paint(painter);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

struct PlacementCase {
    const char* name;
    double points;
    QRectF box;
    Qt::Alignment alignment;
};

TEST(IconGlyphsTest, AGlyphLandsWhereDrawTextPutsIt)
{
    const QString check(QChar(0x2713));
    if (!QRawFont::fromFont(glyphFace(12)).supportsCharacter(check.at(0)))
        GTEST_SKIP() << "no face with a check mark";
    const PlacementCase cases[] = {
        {"centred", 12, QRectF(8, 8, 40, 40), Qt::AlignCenter},
        {"fractional size and box", 16.4, QRectF(3.5, 5.25, 37.5, 29), Qt::AlignCenter},
        {"top left", 14, QRectF(10, 6, 44, 50), Qt::AlignLeft | Qt::AlignTop},
        {"bottom right", 18, QRectF(2, 2, 58, 58), Qt::AlignRight | Qt::AlignBottom},
        // Taller than its box: cut at the box as drawText cuts it.
        {"cut by a small box", 28, QRectF(20, 20, 14, 12), Qt::AlignCenter},
    };
    // Several sizes one after another, so that all but the first come from the copied engine.
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = glyphFace(c.points);
        const QImage expected = paintedWith([&](QPainter& p) {
            p.setFont(font);
            p.drawText(c.box, int(c.alignment), check);
        });
        const QImage actual = paintedWith([&](QPainter& p) { paintIconGlyph(p, c.box, font, check, c.alignment); });
        EXPECT_NE(actual, paintedWith([](QPainter&) {})) << "nothing was painted";
        EXPECT_LE(largestDifference(expected, actual), 8);
    }
}

TEST(IconGlyphsTest, TextThatIsNotOneGlyphIsDrawnAsText)
{
    const QFont font = glyphFace(11);
    const QRectF box(0, 0, 64, 64);
    const QString word = QStringLiteral("home"); // a ligature name, not a glyph
    const QImage expected = paintedWith([&](QPainter& p) {
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, word);
    });
    const QImage actual = paintedWith([&](QPainter& p) {
        const QFont painterFont = p.font();
        paintIconGlyph(p, box, font, word);
        EXPECT_EQ(p.font(), painterFont) << "the painter's font changed";
    });
    EXPECT_EQ(largestDifference(expected, actual), 0);
}

TEST(IconGlyphsTest, EachSizeHasItsOwnRawFontOfTheSameFace)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QRawFont small = iconRawFont(painter, glyphFace(9));
    const QRawFont large = iconRawFont(painter, glyphFace(24));
    ASSERT_TRUE(small.isValid());
    ASSERT_TRUE(large.isValid());
    EXPECT_EQ(small.familyName(), large.familyName());
    // The pixel sizes the font system itself gives these point sizes on the image.
    EXPECT_EQ(qRound(small.pixelSize()), QFontInfo(QFont(glyphFace(9), &image)).pixelSize());
    EXPECT_EQ(qRound(large.pixelSize()), QFontInfo(QFont(glyphFace(24), &image)).pixelSize());
    EXPECT_EQ(iconRawFont(painter, glyphFace(9)).pixelSize(), small.pixelSize());
}

} // namespace
} // namespace brivane
