// The toolbar's pieces: the icon glyphs exist in the bundled fonts, the tool button grows its
// icon only while selected, and a tool icon in the tool's own colour stands out from its button.

#include "app/ink/toolbar/toolbar_widgets.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/tests/contrast_probe.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace brivane {
namespace {

// Shaping the icon's name as text gives the glyph the font itself ties to that name, and the
// stored code point has to lead to the same one. Checking only that the code point is supported
// would let a mixed-up constant pass, since the font would still have a glyph for it, just of
// another icon.
TEST(ToolbarGlyphsTest, EveryIconIsInItsBundledFont)
{
    // Without the registration Qt would put some installed family in place of the icon font; the
    // family name check below catches that.
    registerBundledFonts();
    namespace m = material_icons;
    const struct {
        const char* name;
        MaterialGlyph glyph;
    } glyphs[] = {{"text_fields", m::textFields},
                  {"pan_tool", m::panTool},
                  {"straighten", m::straighten},
                  {"font_download", m::fontDownload},
                  {"tune", m::tune},
                  {"do_not_touch", m::doNotTouch},
                  {"touch_app", m::touchApp},
                  {"palette", m::palette},
                  {"undo", m::undo},
                  {"redo", m::redo},
                  {"fit_screen", m::fitScreen},
                  {"content_cut", m::contentCut},
                  {"gesture", m::gesture},
                  {"highlight_alt", m::highlightAlt},
                  {"history_edu", m::historyEdu},
                  {"create", m::create},
                  {"brush", m::brush}};
    for (const auto& g : glyphs) {
        SCOPED_TRACE(g.name);
        const QRawFont font = QRawFont::fromFont(materialIconFont(24, g.glyph.outlined));
        // A failed ASSERT leaves the whole test, so the remaining icons go unchecked; the EXPECT
        // lines only record the failure and go on.
        ASSERT_TRUE(font.isValid());
        EXPECT_TRUE(font.familyName().startsWith(QStringLiteral("Material Icons"))) << font.familyName().toStdString();
        EXPECT_TRUE(font.supportsCharacter(uint(g.glyph.code)));
        // The code point is the glyph the font's ligature of the icon's name gives.
        const QList<quint32> byCode = font.glyphIndexesForString(materialGlyphText(g.glyph));
        QTextLayout layout(QString::fromLatin1(g.name), materialIconFont(24, g.glyph.outlined));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // "undo" is four characters but has to come out as one run with one glyph. A missing
        // ligature would leave several glyphs, and the calls of first() below need lists that
        // aren't empty.
        ASSERT_EQ(runs.size(), 1);
        ASSERT_EQ(runs.first().glyphIndexes().size(), 1);
        EXPECT_EQ(byCode.value(0), runs.first().glyphIndexes().first());
    }
}

TEST(ToolButtonTest, TheIconGrowsWhileSelected)
{
    QWidget window;
    window.resize(200, 200);
    auto* button = new ToolButton(&window);
    button->setIcon(glyphIconPainter(material_icons::tune), 28);
    button->setCaption(QStringLiteral("Pen"));
    window.show();
    EXPECT_EQ(button->iconScale(), 1.0);
    button->setSelected(true);
    EXPECT_TRUE(button->isChecked());
    // The comparison is exact, so a value on the way from 1.0 to 1.12 doesn't end the wait; only
    // the final scale does.
    EXPECT_TRUE(testing::spinUntil([&] { return button->iconScale() == 1.12; }));
    button->setSelected(false);
    EXPECT_TRUE(testing::spinUntil([&] { return button->iconScale() == 1.0; }));
    // A click reports; the owner decides the selected state.
    button->click();
    EXPECT_FALSE(button->isSelected());
    EXPECT_GE(button->sizeHint().width(), 64);
    button->setCompact(true);
    EXPECT_EQ(button->sizeHint().width(), 44);
}

TEST(ToolIconContrastTest, AToolColourTooCloseToItsButtonIsRingedInAColourThatStandsOut)
{
    std::vector<QColor> colors;
    // The presets are 64-bit numbers; the cast keeps the low 32 bits, which QRgb reads as alpha,
    // red, green and blue.
    for (qint64 color : penPresetColors)
        colors.push_back(QColor::fromRgba(QRgb(color)));
    for (qint64 color : highlighterPresetColors) // the icon shows them opaque
        colors.push_back(QColor::fromRgb(QRgb(color)));
    for (const AppTheme* theme : {&lightAppTheme(), &darkAppTheme()}) {
        const AppColorScheme& scheme = theme->scheme;
        for (bool selected : {false, true}) {
            const QColor fill = toolButtonFill(scheme, selected);
            std::vector<QColor> cases = colors;
            // Equal colours have a contrast ratio of 1, the lowest there is, so this case needs a
            // ring whatever the presets are.
            cases.push_back(fill); // a colour picked to match the button exactly
            for (const QColor& color : cases) {
                SCOPED_TRACE(std::string(theme->dark ? "dark " : "light ") + (selected ? "selected " : "") +
                             color.name().toStdString());
                const std::optional<QColor> ring = toolColorOutline(scheme, color, selected);
                if (contrastRatio(color, fill) >= kGraphicContrast) {
                    EXPECT_FALSE(ring) << "a colour that stands out is shown as it is";
                    continue;
                }
                // An ASSERT, because the next line dereferences the optional.
                ASSERT_TRUE(ring);
                EXPECT_GE(contrastRatio(*ring, fill), kGraphicContrast);
            }
        }
    }
}

// Measures drawn pixels rather than colour values: the icon is painted over the selected button's
// fill, then the contrast is taken from the image.
TEST(ToolIconContrastTest, TheTextToolInTheBlackPenStandsOutOnTheDarkSelection)
{
    registerBundledFonts();
    QWidget window;
    installAppTheme(&window, darkAppTheme());
    auto* button = new ToolButton(&window);
    button->setSelected(true);
    // Default settings, so the test follows the default pen colour if that changes.
    const qint64 pen = InkToolSettings().penColor;
    const IconPainter icon =
        glyphIconPainter(material_icons::textFields, [pen](const QWidget*) { return QColor::fromRgba(QRgb(pen)); });
    // The icon's 28 pixels plus 6 on either side make 40, so a rim of bare fill stays visible
    // around the glyph.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(toolButtonFill(darkAppTheme().scheme, true));
    QPainter painter(&image);
    icon(painter, QRectF(6, 6, 28, 28), button);
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    const testing::ShownContrast shown = testing::shownContrast(image, image.rect());
    EXPECT_GE(shown.ratio, kGraphicContrast)
        << shown.ink.name().toStdString() << " on " << shown.surface.name().toStdString();
}

} // namespace
} // namespace brivane
