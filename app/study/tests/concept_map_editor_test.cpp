/*
 * Drives a ConceptMapEditor with synthetic mouse, long-press and wheel events and checks the maps
 * it hands back, then tests the node sheet and the edge painter on their own. The fixture shows an
 * editor over a four-concept map and collects its two callbacks: finished edits land in `changes`,
 * opened sources in `opened`. The sheet tests share one path: tap a concept, wait for its sheet,
 * click a button found by object name and, for a label, answer the prompt. Sheets and prompts come
 * and go through the event loop, so the helpers wait for the state they need before they act.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/concept_map_editor.h"
#include "app/ui/small_dialogs.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The id doubles as the label, so a concept can be told by either one until a rename, which
// changes the label and leaves the id that the edges refer to.
ConceptNode node(const char* id, double x, double y, int level, QList<SourceRef> refs = {})
{
    return ConceptNode{QString::fromLatin1(id), QString::fromLatin1(id), x, y, level, std::move(refs)};
}

// The prompt may be a window of its own or sit inside one, so both are tried for the top-level
// widgets. Visibility is part of the test because a closed dialog can exist for a while longer,
// and returning it would let a later wait act on the old prompt. Null means no prompt is showing,
// which the rename test uses as its sign that the prompt closed.
NameInputDialog* openNamePrompt()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* own = qobject_cast<NameInputDialog*>(top); own && own->isVisible())
            return own;
        if (auto* inside = top->findChild<NameInputDialog*>(); inside && inside->isVisible())
            return inside;
    }
    return nullptr;
}

// Googletest builds a new fixture for each test, so the lists start empty and a count such as
// changes.size() covers that test's edits alone.
class ConceptMapEditorTest : public ::testing::Test {
protected:
    ConceptMapEditorTest()
    {
        installAppTexts(&window, lookupAppTexts(u"en"));
        window.resize(800, 600);
        // The window is the editor's parent and deletes it, so the plain pointer below needs no
        // delete. Both callbacks capture the fixture and do nothing but record what they are
        // given.
        editor = new ConceptMapEditor(
            map, [this](ConceptMap changed) { changes.append(changed); },
            [this](const SourceRef& ref) { opened.append(ref); }, &window);
        editor->setGeometry(0, 0, 800, 600);
        window.show();
        spinUntil([this] { return editor->isVisible(); });
    }
    // Concept positions count from the map's centre, which is (2000, 2000) on the canvas, hence
    // the offset before scale and pan apply. In the first layout topic at x 230 is canvas x 2230,
    // 115 units right of the view's middle, so it appears near 400 + 115 * 0.871 = 500. The
    // current map is read, so the point follows a concept that has moved.
    QPoint viewOf(int index) const
    {
        const ConceptNode& n = editor->current().nodes[index];
        return editor->toView(QPointF(n.x + 2000, n.y + 2000)).toPoint();
    }
    // Mind the order: this helper takes the angle before the pixels, while the QWheelEvent
    // constructor wants the pixel delta first. The device travels with the event because the tests
    // expect a mouse and a touchpad to be handled differently.
    void wheel(QPoint at, QPoint angle, QPoint pixels, const QPointingDevice* device)
    {
        QWheelEvent event(at, editor->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false, Qt::MouseEventNotSynthesized, device);
        QApplication::sendEvent(editor, &event);
    }
    // An earlier sheet has to be gone first, or the second wait would be met by the old one and
    // its buttons would belong to the wrong concept. The waits' results are not checked here, so
    // the return value may be null and callers assert it.
    ModalBottomSheet* tapAndWaitForSheet(int index)
    {
        spinUntil([this] { return !editor->openSheet(); });
        QTest::mouseClick(editor, Qt::LeftButton, {}, viewOf(index));
        spinUntil([this] { return editor->openSheet() && editor->openSheet()->isOpen(); });
        return editor->openSheet();
    }
    // Null has two causes, no open sheet or no such child, so an expected null proves a missing
    // button only after a sheet is known to be open.
    template <typename T>
    T* sheetChild(const char* name)
    {
        return editor->openSheet() ? editor->openSheet()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A failed ASSERT returns from this helper alone and the calling test runs on, so callers
    // still wait for the effect they expect. The label check confirms that the prompt is the one
    // for a concept's name.
    void answerPrompt(const QString& text)
    {
        ASSERT_TRUE(spinUntil([] { return openNamePrompt() != nullptr; }));
        NameInputDialog* dialog = openNamePrompt();
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("nameFieldLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), u"Concept name");
        dialog->field()->setText(text);
        dialog->saveButton()->click();
    }

    QWidget window;
    // Two branches leave root: topic with detail beyond it on the right, and other on the left.
    // The last edge, with its flag set, is a cross link between the branches. Positions run from x
    // -230 to 460, so the map's middle is at 115 and not at root.
    ConceptMap map{{node("root", 0, 0, 0), node("topic", 230, 0, 1, {SourceRef{QStringLiteral("Seen here"), 0}}),
                    node("detail", 460, 0, 2), node("other", -230, 0, 1)},
                   {ConceptEdge{QStringLiteral("root"), QStringLiteral("topic"), false},
                    ConceptEdge{QStringLiteral("topic"), QStringLiteral("detail"), false},
                    ConceptEdge{QStringLiteral("root"), QStringLiteral("other"), false},
                    ConceptEdge{QStringLiteral("topic"), QStringLiteral("other"), true}}};
    ConceptMapEditor* editor = nullptr;
    // Each entry is a complete map rather than a difference, so the size of the list is the number
    // of edits handed over.
    QList<ConceptMap> changes;
    QList<SourceRef> opened;
};

TEST_F(ConceptMapEditorTest, FirstLayoutFitsTheMapAndTheViewShowsItsMiddle)
{
    // Slots span -320 .. 550 across: 800 / (870 + 48) limits the scale.
    EXPECT_NEAR(editor->scale(), 800.0 / 918.0, 1e-9);
    // The concepts' middle is (-230 + 460) / 2 = 115, or 2115 on the canvas, and it must land at
    // (400, 300), the centre of the 800 by 600 view.
    const QPointF middle = editor->toView(QPointF(2000 + 115, 2000));
    EXPECT_NEAR(middle.x(), 400, 1e-6);
    EXPECT_NEAR(middle.y(), 300, 1e-6);
}

TEST_F(ConceptMapEditorTest, ASelectedConceptRisesOver120MsAndSettlesBackAfterTheRelease)
{
    // The clock is set up before the press, so the rise starts on it and moves on with advanceBy()
    // rather than with real time.
    ManualAnimationClock clock;
    const QPoint start = viewOf(1);
    QTest::mousePress(editor, Qt::LeftButton, {}, start);
    ASSERT_TRUE(fireTimer(*editor->longPressTimer()));
    const QString topic = QStringLiteral("topic");
    EXPECT_EQ(editor->raisedAmount(topic), 0) << "the box does not jump to its raised size";
    clock.advanceBy(60);
    const double halfway = editor->raisedAmount(topic);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    // 60 + 80 = 140 ms is past the 120 ms of the rise, so the exact 1 also shows that the amount
    // stops there and does not run on to 140 / 120.
    clock.advanceBy(80);
    EXPECT_EQ(editor->raisedAmount(topic), 1);
    EXPECT_EQ(editor->raisedAmount(QStringLiteral("root")), 0);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, start);
    EXPECT_EQ(editor->raisedAmount(topic), 1) << "it goes back down, not at once";
    clock.advanceBy(60);
    EXPECT_GT(editor->raisedAmount(topic), 0);
    EXPECT_LT(editor->raisedAmount(topic), 1);
    clock.advanceBy(80);
    EXPECT_EQ(editor->raisedAmount(topic), 0);
}

TEST_F(ConceptMapEditorTest, LongPressThenDragMovesTheConceptAndHandsTheMapOverAtTheEnd)
{
    const QPoint start = viewOf(1);
    QTest::mousePress(editor, Qt::LeftButton, {}, start);
    // Firing the timer by hand turns the press into a long press without the test having to hold
    // the button for the real delay.
    ASSERT_TRUE(fireTimer(*editor->longPressTimer()));
    EXPECT_EQ(editor->selected(), QStringLiteral("topic"));
    QTest::mouseMove(editor, start + QPoint(40, 20));
    const double scale = editor->scale();
    // Pixels become map units through the scale: at about 0.871, 40 pixels are 45.9 units, so
    // topic goes from x 230 to roughly 275.9. The tolerance is one and a half pixels, as the press
    // point was rounded to whole pixels.
    EXPECT_NEAR(editor->current().nodes[1].x, 230 + 40 / scale, 1.5 / scale);
    EXPECT_NEAR(editor->current().nodes[1].y, 20 / scale, 1.5 / scale);
    EXPECT_TRUE(changes.isEmpty()) << "nothing is handed over while moving";
    // A map from the host during the drag must not throw the drag away.
    editor->setMap(ConceptMap{});
    EXPECT_EQ(editor->current().nodes.size(), 4);
    // Far past the canvas edge, the concept stops with half a slot to spare.
    QMouseEvent far(QEvent::MouseMove, QPointF(start) + QPointF(9000, 9000), editor->mapToGlobal(QPointF(start)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Delivered straight to the editor because the point lies far outside the window. 9000 pixels
    // are over 10,000 units at this scale, so the limits alone decide both coordinates.
    QApplication::sendEvent(editor, &far);
    EXPECT_EQ(editor->current().nodes[1].x, 1820);
    EXPECT_EQ(editor->current().nodes[1].y, 1936);
    // The button is released back at the press point, yet the concept stays at 1820: the last move
    // counts, not the place of the release.
    QTest::mouseRelease(editor, Qt::LeftButton, {}, start);
    EXPECT_FALSE(editor->selected());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].nodes[1].x, 1820);
    EXPECT_EQ(changes[0].edges, map.edges);
    EXPECT_FALSE(editor->openSheet()) << "a long press is no tap";

    // A long press that never moves still hands the map over once.
    QTest::mousePress(editor, Qt::LeftButton, {}, viewOf(0));
    ASSERT_TRUE(fireTimer(*editor->longPressTimer()));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, viewOf(0));
    // The count goes up although nothing moved, and the second map equals the first. A host must
    // therefore expect a hand-over without a difference.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1], changes[0]);
}

TEST_F(ConceptMapEditorTest, WheelZoomsWithinItsLimitsAndTouchpadScrollPans)
{
    // The two devices differ in type and in the PixelScroll capability. They are declared ahead of
    // the events, which carry pointers to them.
    const QPointingDevice mouse(QStringLiteral("mouse"), 1001, QInputDevice::DeviceType::Mouse,
                                QPointingDevice::PointerType::Generic, QInputDevice::Capability::Scroll, 1, 3);
    const QPointingDevice pad(QStringLiteral("pad"), 1002, QInputDevice::DeviceType::TouchPad,
                              QPointingDevice::PointerType::Finger,
                              QInputDevice::Capability::Scroll | QInputDevice::Capability::PixelScroll, 2, 1);
    const QPoint at(300, 200);
    const double fitted = editor->scale();
    const QPointF before = editor->toView(QPointF(2000, 2000));
    // The event carries both an angle and a pixel delta. For the touchpad the 30 pixels win and
    // move the canvas by exactly that much, while the angle of 120 must not zoom.
    wheel(at, QPoint(0, 120), QPoint(0, 30), &pad);
    EXPECT_DOUBLE_EQ(editor->scale(), fitted) << "a touchpad never zooms";
    EXPECT_NEAR(editor->toView(QPointF(2000, 2000)).y() - before.y(), 30, 1e-6);

    // The canvas point under the pointer is noted before the zoom. A scale change alone would
    // shift it on screen, so the pan has to be corrected in the same step for it to stay at (300,
    // 200).
    const QPointF anchor = editor->toCanvas(at);
    wheel(at, QPoint(0, 120), QPoint(), &mouse);
    EXPECT_GT(editor->scale(), fitted);
    const QPointF kept = editor->toView(anchor);
    EXPECT_NEAR(kept.x(), at.x(), 1e-6) << "zoom keeps the point under the pointer";
    EXPECT_NEAR(kept.y(), at.y(), 1e-6);
    for (int i = 0; i < 30; ++i)
        wheel(at, QPoint(0, 120), QPoint(), &mouse);
    // Thirty notches are more than the range needs, so the scale must sit exactly on the limit;
    // sixty the other way then cross the whole range down to the lower one.
    EXPECT_DOUBLE_EQ(editor->scale(), ConceptMapEditor::kMaxZoom);
    for (int i = 0; i < 60; ++i)
        wheel(at, QPoint(0, -120), QPoint(), &mouse);
    EXPECT_DOUBLE_EQ(editor->scale(), ConceptMapEditor::kMinZoom);

    // Panning stops 200 units past the canvas's edge.
    for (int i = 0; i < 8; ++i)
        wheel(at, QPoint(0, 120), QPoint(), &mouse);
    // 100 steps of 500 pixels push the canvas down by up to 50,000 pixels, far beyond the limit.
    // The view's top edge then shows a negative canvas y, equal to minus the margin.
    for (int i = 0; i < 100; ++i)
        wheel(at, QPoint(), QPoint(0, 500), &pad);
    EXPECT_NEAR(editor->toCanvas(QPointF(0, 0)).y(), -ConceptMapEditor::kPanMargin, 1e-6);
}

TEST_F(ConceptMapEditorTest, TheSheetOpensSourcesAndDeletesAllButTheCentre)
{
    ASSERT_TRUE(tapAndWaitForSheet(0));
    // The assertion above has shown that a sheet is open, so null can only mean that the button
    // was not made for the centre.
    EXPECT_FALSE(sheetChild<QPushButton>("conceptSheetDelete")) << "the centre cannot be deleted";
    EXPECT_TRUE(sheetChild<QWidget>("conceptSheetNoRefs"));
    // Closing the sheet without choosing an action must leave the map alone. The wait gives a
    // stray change time to arrive before the list is checked.
    editor->openSheet()->done(0);
    spinUntil([this] { return !editor->openSheet(); });
    EXPECT_TRUE(changes.isEmpty());

    ASSERT_TRUE(tapAndWaitForSheet(1));
    EXPECT_FALSE(sheetChild<QWidget>("conceptSheetNoRefs"));
    ASSERT_TRUE(sheetChild<QAbstractButton>("conceptSheetRef"));
    sheetChild<QAbstractButton>("conceptSheetRef")->click();
    ASSERT_TRUE(spinUntil([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened[0].t, QStringLiteral("Seen here"));
    EXPECT_TRUE(changes.isEmpty());

    ASSERT_TRUE(tapAndWaitForSheet(1));
    ASSERT_TRUE(sheetChild<QPushButton>("conceptSheetDelete"));
    sheetChild<QPushButton>("conceptSheetDelete")->click();
    ASSERT_TRUE(spinUntil([this] { return !changes.isEmpty(); }));
    const ConceptMap& pruned = changes[0];
    EXPECT_EQ(pruned.nodes.size(), 3);
    // With topic go its three edges, including the cross link to other. Its child detail is not
    // left loose: a new edge from root, topic's parent, is appended after the surviving root to
    // other edge.
    EXPECT_EQ(pruned.edges,
              (QList<ConceptEdge>{{QStringLiteral("root"), QStringLiteral("other"), false},
                                  {QStringLiteral("root"), QStringLiteral("detail"), false}}));
    EXPECT_EQ(editor->current(), pruned);
}

// The sheet is tested without an editor, in a window 360 wide, where a quote of this length cannot
// fit on one line.
TEST(ConceptNodeSheet, ALongQuoteWrapsWithinANarrowSheet)
{
    const QString quote = QStringLiteral("Glycolysis splits one molecule of glucose into two molecules of pyruvate "
                                         "in the cytoplasm, and yields a small net gain of energy for the cell");
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    window.resize(360, 700);
    auto* sheet = new ConceptNodeSheet(
        node("topic", 0, 0, 1, {SourceRef{quote, 0}}), true, [](ConceptNodeAction) {}, [](const SourceRef&) {},
        &window);
    sheet->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(spinUntil([&] { return sheet->isVisible(); }));
    // Lets pending layout work finish, since the checks below read final sizes.
    QApplication::processEvents();

    auto* ref = sheet->findChild<QAbstractButton*>(QStringLiteral("conceptSheetRef"));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text(), quote) << "the quote is shown whole";
    // The button's right edge is mapped into the sheet's coordinates, because the button's own
    // position is relative to a nested parent.
    EXPECT_LE(ref->mapTo(sheet, QPoint(ref->width(), 0)).x(), sheet->width()) << "it ends inside the sheet";
    EXPECT_GE(ref->height(), 2 * ref->fontMetrics().lineSpacing()) << "it wraps instead of running off the edge";
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

TEST_F(ConceptMapEditorTest, RenameAndAddGoThroughTheLabelPrompt)
{
    ASSERT_TRUE(tapAndWaitForSheet(2));
    sheetChild<QPushButton>("conceptSheetRename")->click();
    answerPrompt(QStringLiteral("   "));
    ASSERT_TRUE(spinUntil([] { return openNamePrompt() == nullptr; }));
    // The prompt has gone, but a change could still be waiting in the event queue. Running the
    // queue once more gives it the chance to show up before the list is expected to be empty.
    QApplication::processEvents();
    EXPECT_TRUE(changes.isEmpty()) << "a label of blanks changes nothing";

    ASSERT_TRUE(tapAndWaitForSheet(2));
    sheetChild<QPushButton>("conceptSheetRename")->click();
    answerPrompt(QStringLiteral("  Detail two "));
    ASSERT_TRUE(spinUntil([this] { return changes.size() == 1; }));
    // The blanks around the typed text are trimmed, while the position stays at 460: a rename does
    // not lay the map out again.
    EXPECT_EQ(changes[0].nodes[2].label, QStringLiteral("Detail two"));
    EXPECT_EQ(changes[0].nodes[2].x, 460);

    ASSERT_TRUE(tapAndWaitForSheet(2));
    sheetChild<QPushButton>("conceptSheetAdd")->click();
    answerPrompt(QStringLiteral("Deeper"));
    ASSERT_TRUE(spinUntil([this] { return changes.size() == 2; }));
    const ConceptNode& added = changes[1].nodes.last();
    EXPECT_EQ(added.label, QStringLiteral("Deeper"));
    // The new concept hangs below detail, which is itself at level 2, and gets level 2 rather than
    // 3. Its edge still starts at the id detail, although the label was changed above.
    EXPECT_EQ(added.level, 2);
    EXPECT_TRUE(added.id.startsWith(u'u'));
    EXPECT_EQ(changes[1].edges.last(), (ConceptEdge{QStringLiteral("detail"), added.id, false}));
}

// The link runs from x 5 to x 35. Dashes and gaps of 7 give ink from 5 to 12 and 19 to 26, and the
// third dash, starting at 33, is cut off where the link ends.
TEST(ConceptEdgePainting, ACrossLinkOfThirtyIsThreeDashes)
{
    QImage image(40, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        const ConceptMap map{{node("a", 0, 0, 0), node("b", 30, 0, 1)},
                             {ConceptEdge{QStringLiteral("a"), QStringLiteral("b"), true}}};
        paintConceptEdges(painter, map, QPointF(5, 5), Qt::black, Qt::red);
    }
    // From x 5: ink over 5-12, 19-26 and 33-35.
    const auto inked = [&](int x) { return image.pixelColor(x, 5) != QColor(Qt::white); };
    // The sampled columns keep clear of the dash ends, so a softened edge pixel cannot tip the
    // result.
    for (int x : {6, 11, 20, 25, 34})
        EXPECT_TRUE(inked(x)) << x;
    for (int x : {14, 17, 28, 31, 37})
        EXPECT_FALSE(inked(x)) << x;
}

// The edge names a concept that is not in the map. The pixel checked is the one where concept a
// lies, so even a line that merely started there would be seen.
TEST(ConceptEdgePainting, EdgesWithAMissingEndAreSkipped)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        const ConceptMap map{{node("a", 0, 0, 0)}, {ConceptEdge{QStringLiteral("a"), QStringLiteral("gone"), false}}};
        paintConceptEdges(painter, map, QPointF(20, 20), Qt::black, Qt::red);
    }
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
}

} // namespace
