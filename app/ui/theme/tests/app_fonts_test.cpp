/*
 * Checks the bundled fonts in two layers. The fixture tests register the fonts once and then ask
 * Qt which face a request really leads to, because Qt quietly substitutes another font when a
 * family or weight is missing. The FontFileTest cases work on the bytes below that: they unpack
 * WOFF files from the npm directory, read and rewrite the names, and feed in damaged data.
 */
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/internal/sfnt_font.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace brivane {
namespace {

// Registration goes to the process-wide font database, so it is done once for the suite and its
// result is kept in a static for the tests to compare with.
class BundledFontsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registered = registerBundledFonts(); }
    static inline int registered = 0;
};

// Asks for a fixed pixel size, so the screen's resolution plays no part. The cast works because Qt
// 6 weights use the same 1 to 1000 scale as the numbers here, with 400 as normal.
QFont fontOf(const QString& family, int weight = 400)
{
    QFont font(family);
    font.setPixelSize(20);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The family of the font that actually draws each character of `text`.
QStringList drawingFamilies(const QString& text, const QFont& font)
{
    // Glyph runs are there only after a line has been laid out between beginLayout and endLayout.
    // Qt splits the text wherever the font changes, so the list has one entry per run, not per
    // character, and can name a family twice.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families;
}

TEST_F(BundledFontsTest, EveryFamilyAndWeightResolvesToItsOwnFile)
{
    EXPECT_EQ(registered, 35);
    // A second call has to report the first call's count and not zero or a doubled one.
    EXPECT_EQ(registerBundledFonts(), registered); // once per process
    const std::pair<QString, int> faces[] = {
        {fonts::figtree, 400},
        {fonts::figtree, 500},
        {fonts::figtree, 600},
        {fonts::figtree, 700},
        {fonts::dmSerifDisplay, 400},
        {fonts::dmSerifText, 400},
        {fonts::kalam, 300},
        {fonts::nunito, 400},
        {fonts::nunito, 700},
        {fonts::lora, 400},
        {fonts::lora, 700},
        {fonts::caveat, 400},
        {fonts::caveat, 700},
        {fonts::patrickHand, 400},
        {fonts::jetBrainsMono, 400},
        {fonts::jetBrainsMono, 700},
        {fonts::lucide, 400},
        {fonts::materialIcons, 400},
        {fonts::materialIconsOutlined, 400},
    };
    // QFontInfo describes the matched font, whereas QFont would merely repeat the request and pass
    // even with the file missing.
    for (const auto& [family, weight] : faces) {
        const QFontInfo info(fontOf(family, weight));
        EXPECT_EQ(info.family(), family) << family.toStdString() << " " << weight;
        // A weight of its own, not one made up from the regular file.
        EXPECT_EQ(info.weight(), weight) << family.toStdString() << " " << weight;
    }
    for (const QString& family : bundledFontFamilies())
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
}

TEST_F(BundledFontsTest, CompactSpellingsResolveToTheSameFaces)
{
    EXPECT_EQ(QFontInfo(fontOf(QStringLiteral("DMSerifDisplay"))).family(), fonts::dmSerifDisplay);
    EXPECT_EQ(QFontInfo(fontOf(QStringLiteral("DMSerifText"))).family(), fonts::dmSerifText);
    EXPECT_EQ(QFontInfo(fontOf(QStringLiteral("PatrickHand"))).family(), fonts::patrickHand);
    EXPECT_EQ(QFontInfo(fontOf(QStringLiteral("JetBrainsMono"))).family(), fonts::jetBrainsMono);
}

TEST_F(BundledFontsTest, AccentedLettersComeFromTheExtendedHalfOfTheFace)
{
    // Polish and Romanian letters live in the extended Latin file; basic letters in the other.
    const QStringList families = drawingFamilies(QStringLiteral("Zażółć gęślą; țară"), fontOf(fonts::figtree));
    // Stops here on an empty list, which the loop below would accept without checking anything.
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families)
        EXPECT_TRUE(family == fonts::figtree || family == fonts::figtree + QStringLiteral(" Ext"))
            << family.toStdString();
    // The loop alone would also accept text drawn wholly in the basic family; this demands that
    // the extended one took part.
    EXPECT_TRUE(families.contains(fonts::figtree + QStringLiteral(" Ext")));
    for (const QString& family : drawingFamilies(QStringLiteral("Ştiinţă"), fontOf(QStringLiteral("DMSerifDisplay"))))
        EXPECT_TRUE(family.startsWith(fonts::dmSerifDisplay, Qt::CaseInsensitive)) << family.toStdString();
}

TEST_F(BundledFontsTest, IconFontsCarryTheirGlyphs)
{
    // Asking the raw font leaves out Qt's fallback fonts. The codes lie in Unicode's private use
    // area, where a character has no meaning outside the font that defines it.
    const QRawFont lucide = QRawFont::fromFont(fontOf(fonts::lucide));
    for (uint code : {0xE0F5u, 0xE05Fu, 0xE2B9u, 0xE118u, 0xE412u, 0xE151u, 0xE1B2u})
        EXPECT_TRUE(lucide.supportsCharacter(code)) << std::hex << code;
    // Material icons by ligature name: one glyph for the whole word.
    QTextLayout layout(QStringLiteral("history_edu"), fontOf(fonts::materialIcons));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    // The 11 characters of "history_edu" have to shrink to a single glyph; without the ligature
    // they would be shaped letter by letter.
    EXPECT_EQ(runs.first().glyphIndexes().size(), 1);
}

TEST(FontFileTest, RenamingJoinsAWeightFileToItsFamily)
{
    QFile file(QStringLiteral(BRIVANE_NPM_DIR "/@fontsource/figtree/files/figtree-latin-600-normal.woff"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto sfnt = fontfile::toSfnt(file.readAll());
    ASSERT_TRUE(sfnt);
    const auto names = fontfile::readFontNames(*sfnt);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->family, "Figtree");
    EXPECT_EQ(names->subfamily, "SemiBold");
    const auto renamed = fontfile::withFamilyName(*sfnt, QStringLiteral("Sample Face"));
    ASSERT_TRUE(renamed);
    const auto after = fontfile::readFontNames(*renamed);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->family, "Sample Face");
    EXPECT_EQ(after->subfamily, "SemiBold");
    // Qt has to accept the rewritten bytes too, not just the reader used above. The call gives -1
    // on failure, hence the check before the id is used, and the font is removed at the end
    // because it would stay registered for later tests.
    const int id = QFontDatabase::addApplicationFontFromData(*renamed);
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Sample Face")});
    QFontDatabase::removeApplicationFont(id);
}

TEST(FontFileTest, RefusesDataThatIsNotAFont)
{
    EXPECT_FALSE(fontfile::toSfnt(QByteArray()));
    EXPECT_FALSE(fontfile::toSfnt(QByteArray("not a font at all, just text")));
    QFile file(QStringLiteral(BRIVANE_NPM_DIR "/@fontsource/kalam/files/kalam-latin-300-normal.woff"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray woff = file.readAll();
    // A WOFF header takes 44 bytes and a directory entry 20, so 60 bytes end inside the first
    // entry.
    EXPECT_FALSE(fontfile::toSfnt(woff.left(60)));              // table directory cut off
    EXPECT_FALSE(fontfile::toSfnt(woff.left(woff.size() / 2))); // tables cut off
    QByteArray corrupt = woff;
    // Inverting the bits guarantees that each of the 64 bytes changes, whatever it held.
    for (qsizetype i = woff.size() / 2; i < woff.size() / 2 + 64; ++i)
        corrupt[i] = static_cast<char>(~corrupt[i]);
    // A damaged compressed table does not unpack; the file is refused rather than half-read.
    const auto unpacked = fontfile::toSfnt(corrupt);
    // Both outcomes are allowed for: a refusal ends the check, and data that does unpack has to
    // differ from what the intact file gives.
    if (unpacked) {
        EXPECT_NE(*unpacked, *fontfile::toSfnt(woff));
    }
    // Twelve bytes are just the length of an sfnt header; all zero, it announces no tables, so
    // there are no names to find.
    EXPECT_FALSE(fontfile::readFontNames(QByteArray(12, '\0')));
}

} // namespace
} // namespace brivane
