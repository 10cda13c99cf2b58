/*
 * Builds the widgets that show study output and checks what they expose: link anchors, label
 * texts, tappability, geometry and painted pixels. The widgets are children of one window that
 * carries the English texts, so expected strings such as "p. 7" or "Part 2" are the English ones.
 * Opening a source is seen through callbacks that append the reference or index to a local list,
 * which the test then compares in order. Most tests leave the window hidden; the narrow header and
 * the busy ring need it shown, because they depend on layout and visibility.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_output_views.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace brivane;
using namespace std::chrono_literals;

namespace {

class StudyOutputViewsTest : public ::testing::Test {
protected:
    // The texts go onto the window before a test creates its first widget, so a child can find
    // them while it builds its labels.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
    }
    std::unique_ptr<QWidget> window;
};

// With paged and plain this covers the three cases the views tell apart: a time, a page, or
// neither.
SourceRef timed(QString text, std::chrono::milliseconds at)
{
    return SourceRef{std::move(text), 0, at, {}};
}
SourceRef paged(QString text, int page)
{
    return SourceRef{std::move(text), 0, {}, page};
}
SourceRef plain(QString text)
{
    return SourceRef{std::move(text), 0, {}, {}};
}

// Sends the events straight to the widget, so it works while the window is hidden. The release
// lists no held buttons, because by then the left one is already up.
void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST_F(StudyOutputViewsTest, SummaryParagraphLinksOnlyReferencedPointsAndClosesWithTheFirstLabel)
{
    QList<SourceRef> opened;
    // Point 0 has neither time nor page, so it must stay plain text between the linked ones.
    const StudySection section{
        std::nullopt, 0, {}, {}, {plain("Cells live."), timed("They divide.", 65s), paged("Then die.", 4)}};
    StudySummaryParagraph paragraph(
        section, [&](const SourceRef& ref) { opened.append(ref); }, window.get());

    // Anchors keep the index within the section instead of counting links, so the first one is
    // point:1.
    EXPECT_EQ(paragraph.anchors(), (QStringList{"point:1", "point:2", "label:1"}));
    EXPECT_TRUE(paragraph.text().contains("Cells live. <a"));
    EXPECT_TRUE(paragraph.text().contains("1:05</a>"));
    // The closing label opens the first referenced point, the second point of the section.
    emit paragraph.linkActivated("label:1");
    emit paragraph.linkActivated("point:2");
    // An unreferenced point is not a link even when asked by name.
    paragraph.activate("point:0");
    // The label and point:2 opened one reference each and point:0 added none, hence two.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], section.points[1]);
    EXPECT_EQ(opened[1], section.points[2]);

    // A new section builds the links anew; one without any reference ends without a label.
    paragraph.setSection(StudySection{std::nullopt, 0, {}, {}, {plain("A"), plain("B & <C>")}});
    EXPECT_TRUE(paragraph.anchors().isEmpty());
    EXPECT_FALSE(paragraph.text().contains("<a"));
    // Points are joined by a space and escaped, so "B & <C>" appears as text and is not read as
    // markup.
    EXPECT_TRUE(paragraph.text().contains("A B &amp; &lt;C&gt;"));
}

TEST_F(StudyOutputViewsTest, ReferenceElementsTakeNoRoomWithoutAPositionOrPage)
{
    QList<SourceRef> opened;
    struct Case {
        SourceRef ref;
        QString label;
    };
    // 3725 s is 1 h, 2 min and 5 s, so the hour is written and the minutes get two digits. The
    // empty label marks the case that must build no child widget.
    const QList<Case> cases{{timed("x", 3'725s), "1:02:05"}, {paged("y", 7), "p. 7"}, {plain("z"), QString()}};
    for (const Case& c : cases) {
        SourceRefChip chip(c.ref, window.get());
        OpenSourceButton button(
            c.ref, [&](const SourceRef& ref) { opened.append(ref); }, window.get());
        if (c.label.isEmpty()) {
            EXPECT_EQ(chip.label(), nullptr);
            // The hint is capped by the maximum size, as a layout would do, so it does not matter
            // which of the two is zero.
            EXPECT_EQ(chip.sizeHint().boundedTo(chip.maximumSize()), QSize(0, 0));
            EXPECT_EQ(button.button(), nullptr);
            EXPECT_EQ(button.maximumSize(), QSize(0, 0));
            continue;
        }
        ASSERT_NE(chip.label(), nullptr);
        EXPECT_EQ(chip.label()->text(), c.label);
        ASSERT_NE(button.button(), nullptr);
        EXPECT_EQ(button.button()->text(), "Open in the source · " + c.label);
        button.button()->click();
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last(), c.ref);
    }
    EXPECT_EQ(opened.size(), 2);
}

// The play mark stood at the top edge of a button taller than the mark, above its label: it is
// centred on the button's height, on the label's line.
TEST_F(StudyOutputViewsTest, OpenSourceMarkSitsOnTheLabelsLine)
{
    OpenSourceButton button(timed("x", 65s), {}, window.get());
    ASSERT_NE(button.button(), nullptr);
    QWidget* shown = button.button();
    // The width stays at the hint so that just the height is unusual.
    shown->resize(shown->sizeHint().width(), 56);
    const QImage image = shown->grab().toImage();
    // The top right pixel stands for the background; whatever differs from it in the first 24
    // columns counts as the mark.
    const QRgb background = image.pixel(image.width() - 1, 0);
    // The bounds start inverted: if no pixel differs, bottom stays at -1, below top, and the
    // assertion after the loop stops the test.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 24 && x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "the mark is drawn at the button's start";
    // At a device pixel ratio of 1 the image is 56 high, so the middle of the mark may lie between
    // 24 and 32.
    EXPECT_NEAR((top + bottom) / 2.0, image.height() / 2.0, 4.0);
}

TEST_F(StudyOutputViewsTest, PointRowIsTappableOnlyWithAReference)
{
    int taps = 0;
    StudyPointRow referenced(
        paged("Mitosis", 3), [&] { ++taps; }, window.get());
    StudyPointRow bare(
        plain("Meiosis"), [&] { ++taps; }, window.get());
    // No layout sizes these rows, so they get a size by hand before click aims at their centre.
    referenced.resize(300, 40);
    bare.resize(300, 40);
    // The bare row has a working callback too, so a count of 0 shows that the missing reference is
    // what blocks the tap.
    click(&bare);
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(bare.isTappable());
    click(&referenced);
    EXPECT_EQ(taps, 1);
    ASSERT_NE(referenced.label(), nullptr);
    EXPECT_EQ(referenced.label()->text(), "p. 3");
}

TEST_F(StudyOutputViewsTest, HeaderListsFactsAndOpensTheChosenSource)
{
    StudyDoc doc;
    doc.kind = AiOutputKind::outline;
    doc.engine = GenerationEngine::cloud;
    doc.createdAt = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
    doc.sources = {{"a", AiSourceKind::transcript, "Lecture one"}, {"b", AiSourceKind::pdf, "Chapter two"}};
    QList<int> opened;
    StudyMaterialHeader header(
        doc, [&](int index) { opened.append(index); }, window.get());
    // Just the two ends are compared; what the header writes between kind and engine is left open.
    EXPECT_TRUE(header.facts()->text().startsWith("Outline · "));
    EXPECT_TRUE(header.facts()->text().endsWith(" · Online AI"));
    ASSERT_EQ(header.chips().size(), 2);
    EXPECT_EQ(header.chips()[1]->text(), "Chapter two");
    EXPECT_EQ(header.chips()[1]->toolTip(), "Open in the source");
    // Clicked in reverse, so {1, 0} shows that each chip passes its own index and not a running
    // count.
    header.chips()[1]->click();
    header.chips()[0]->click();
    EXPECT_EQ(opened, (QList<int>{1, 0}));
}

// At 400 px "Lecture of Dec 30, 202" was cut with no mark: a chip wider than the header keeps
// inside it and ends its title with "…"; one that fits shows its whole title.
TEST_F(StudyOutputViewsTest, SourceChipsFitANarrowHeaderAndMarkTheCut)
{
    StudyDoc doc;
    doc.kind = AiOutputKind::summary;
    doc.sources = {{"a", AiSourceKind::transcript, "Lecture of December 30, 2026 on cellular respiration"},
                   {"b", AiSourceKind::pdf, "Short"}};
    window->resize(160, 400);
    auto* header = new StudyMaterialHeader(doc, {}, window.get());
    header->setGeometry(0, 0, 160, 300);
    // Showing the window and draining events lets pending resizes and layouts run before geometry
    // and texts are read.
    window->show();
    brivane::testing::drainEvents();
    ASSERT_EQ(header->chips().size(), 2);
    const QAbstractButton* cut = header->chips()[0];
    // QRect::right() is left + width - 1, so a chip that fills 160 px from 0 ends at 159.
    EXPECT_LE(cut->geometry().right(), 160);
    EXPECT_TRUE(cut->text().endsWith(QChar(0x2026))) << cut->text().toStdString();
    // The shortened title has to fit with its ellipsis, or the mark itself would be cut off.
    EXPECT_LE(cut->fontMetrics().horizontalAdvance(cut->text()), cut->width());
    EXPECT_EQ(header->chips()[1]->text(), "Short");
}

TEST_F(StudyOutputViewsTest, OutlineNumbersSectionsAndNamesUntitledOnes)
{
    StudyDoc doc;
    doc.kind = AiOutputKind::outline;
    doc.content.keywords = {"cell", "nucleus"};
    doc.content.sections = {StudySection{"Basics", 0, 90s, {}, {plain("One")}},
                            StudySection{std::nullopt, 0, {}, {}, {paged("Two", 2), plain("Three")}}};
    QList<SourceRef> opened;
    StudyTextView view(
        doc, nullptr, [&](const SourceRef& ref) { opened.append(ref); }, nullptr, window.get());
    const QList<StudySectionHeading*> headings = view.findChildren<StudySectionHeading*>();
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[0]->title()->text(), "Basics");
    ASSERT_NE(headings[0]->badge(), nullptr);
    ASSERT_NE(headings[0]->label(), nullptr);
    EXPECT_EQ(headings[0]->badge()->text(), "1");
    EXPECT_EQ(headings[0]->label()->text(), "1:30");
    // An untitled section is named by its one-based place, so index 1 gives "Part 2". It has no
    // time either, so there is no label.
    EXPECT_EQ(headings[1]->title()->text(), "Part 2");
    EXPECT_EQ(headings[1]->label(), nullptr);
    const QList<StudyPointRow*> rows = view.findChildren<StudyPointRow*>();
    ASSERT_EQ(rows.size(), 3);
    // Rows come in section order: "One" has no reference, while "Two" has page 2.
    EXPECT_FALSE(rows[0]->isTappable());
    EXPECT_TRUE(rows[1]->isTappable());
    EXPECT_EQ(view.findChildren<QLabel*>("studyKeyword").size(), 2);
    EXPECT_TRUE(view.findChildren<StudySummaryParagraph*>().isEmpty());

    // A summary has paragraphs and no headings.
    doc.kind = AiOutputKind::summary;
    // Same content as before; the changed kind alone turns the two sections into paragraphs.
    StudyTextView summary(doc, nullptr, {}, nullptr, window.get());
    EXPECT_TRUE(summary.findChildren<StudySectionHeading*>().isEmpty());
    EXPECT_EQ(summary.findChildren<StudySummaryParagraph*>().size(), 2);
}

TEST_F(StudyOutputViewsTest, IllustrationKeepsItsProportionAndPaintsTheScene)
{
    StudyHubIllustration illustration("Your study ally", window.get());
    EXPECT_EQ(illustration.heightForWidth(340), 120);
    illustration.resize(340, 120);
    QImage image(illustration.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The flags leave out the window background and the image starts transparent, so a pixel with
    // alpha was painted by the illustration.
    illustration.render(&image, {}, {}, QWidget::DrawChildren);
    int painted = 0;
    // Every fourth pixel both ways is sampled: 85 by 30, or 2550 samples, of which more than 100
    // must be painted.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(painted, 100);
}

TEST_F(StudyOutputViewsTest, BusyRingTurnsOnlyWhileShown)
{
    auto* ring = new StudyBusyRing(20, window.get());
    EXPECT_FALSE(ring->isTurning());
    window->show();
    EXPECT_TRUE(ring->isTurning());
    // The window stays visible here, so the ring must react to its own hiding and not just to the
    // window's.
    ring->hide();
    EXPECT_FALSE(ring->isTurning());
}

} // namespace
