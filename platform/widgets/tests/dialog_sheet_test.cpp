#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/wheel_guard.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace brivane {
namespace {

using testing::spinUntil;

class CardDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        dialog = new CardDialog(&window);
        dialog->setTitle(QStringLiteral("Rename"));
        field = new QLineEdit;
        dialog->setContent(field, 400);
        cancel = dialog->addAction(QStringLiteral("Cancel"), ThemedButton::Kind::text, QDialog::Rejected);
        save = dialog->addAction(QStringLiteral("Save"), ThemedButton::Kind::filled, 7);
    }

    // The direct children of the window that are visible (the scrim, while a dialog is open).
    int visibleOverlays() const
    {
        int count = 0;
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            count += child->isVisible() && !child->isWindow() ? 1 : 0;
        return count;
    }

    QWidget window;
    CardDialog* dialog = nullptr;
    QLineEdit* field = nullptr;
    ThemedButton* cancel = nullptr;
    ThemedButton* save = nullptr;
};

TEST_F(CardDialogTest, EachActionClosesWithItsResult)
{
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(field->width(), 400);
    EXPECT_EQ(visibleOverlays(), 1); // the parent window is dimmed
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 7);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 7);
    EXPECT_EQ(visibleOverlays(), 0);

    dialog->open();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CardDialogTest, KeyboardEnterPressesTheFilledActionAndEscapeRejects)
{
    EXPECT_TRUE(save->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    dialog->open();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), 7);

    dialog->open();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CardDialogTest, AHandlerActionLeavesClosingToTheHandler)
{
    int submits = 0;
    ThemedButton* submit = dialog->addAction(QStringLiteral("Create"), ThemedButton::Kind::outlined, [&] {
        ++submits;
        if (!field->text().trimmed().isEmpty())
            dialog->done(3);
    });
    dialog->open();
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(submits, 1);
    EXPECT_TRUE(dialog->isVisible()); // blank: stays open
    field->setText(QStringLiteral("Physics"));
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 3);
}

// A dialog is a window of its own; under a style sheet its texts must still take the font and
// colours of the window it opens over.
TEST(CardDialogLookTest, TextsTakeTheFontAndColoursOfTheWindowBelow)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("QPushButton { border-radius: 4px; }"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(19);
    window.setFont(font);
    QPalette palette = window.palette();
    palette.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    window.setPalette(palette);
    window.resize(800, 600);
    window.show();

    auto* dialog = new CardDialog(&window);
    auto* body = new QLabel(QStringLiteral("Page 2 will be deleted."));
    dialog->setContent(body);
    dialog->open();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(body->font().pixelSize(), 19);
    EXPECT_EQ(body->font().family(), font.family());
    EXPECT_EQ(body->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    dialog->done(0);
    delete dialog;
}

// A sheet or card paints its own surface; a scroll area inside it must not cover that surface
// with the toolkit's window grey, neither behind its content nor around it.
TEST(SeeThroughScrollTest, TheSurfaceBelowShowsThroughContentAndViewport)
{
    class Surface : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xC0, 0x30, 0x30)); }
    };
    Surface surface;
    surface.resize(300, 200);
    auto* scroll = new QScrollArea(&surface);
    scroll->setGeometry(0, 0, 300, 200);
    auto* content = new QLabel(QStringLiteral("Eraser"));
    content->setMinimumSize(280, 60);
    setSeeThroughScrollContent(scroll, content);
    surface.show();

    const QImage image = surface.grab().toImage();
    EXPECT_EQ(image.pixelColor(270, 40), QColor(0xC0, 0x30, 0x30));  // behind the content
    EXPECT_EQ(image.pixelColor(150, 180), QColor(0xC0, 0x30, 0x30)); // the viewport below it
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0xC0, 0x30, 0x30));     // no frame
}

TEST(ModalBottomSheetTest, OpensAtTheBottomAndClosesWithAResult)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    auto* content = new QLabel(QStringLiteral("Options"));
    content->setMinimumHeight(120);
    ModalBottomSheet sheet(&window);
    sheet.setContent(content);
    QSignalSpy closed(&sheet, &ModalBottomSheet::closed);
    sheet.openSheet();
    ASSERT_TRUE(spinUntil([&] { return sheet.y() + sheet.height() == window.height(); }));
    EXPECT_EQ(sheet.width(), ModalBottomSheet::kMaxWidth);
    EXPECT_EQ(sheet.x(), (1000 - ModalBottomSheet::kMaxWidth) / 2);
    EXPECT_TRUE(content->isVisible());
    EXPECT_GE(content->height(), 120);

    sheet.done(3);
    ASSERT_TRUE(spinUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(closed.at(0).at(0).toInt(), 3);
    EXPECT_FALSE(sheet.isVisible());
}

// A phone-sized window: the sheet spans it, and content that would like to be wider (a long
// wrapping text) is laid out within the sheet, which grows tall enough for the wrapped lines;
// it follows the window as it is resized.
TEST(ModalBottomSheetTest, ContentThatPrefersMoreRoomFitsANarrowWindow)
{
    QWidget window;
    window.resize(400, 800);
    window.show();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* text = new QLabel(QStringLiteral("Hold still for a moment at the end of a stroke: lines, circles and "
                                           "shapes become precise. ")
                                .repeated(3));
    text->setWordWrap(true);
    column->addWidget(text);
    ASSERT_GT(content->sizeHint().width(), 400);
    ModalBottomSheet sheet(&window);
    sheet.setContent(content);
    sheet.openSheet();
    ASSERT_TRUE(spinUntil([&] { return sheet.y() + sheet.height() == window.height(); }));

    const auto expectWithin = [&](int left, int width) {
        EXPECT_EQ(sheet.geometry().left(), left);
        EXPECT_EQ(sheet.width(), width);
        EXPECT_EQ(content->width(), width);
        const QRect box(text->mapTo(&window, QPoint()), text->size());
        EXPECT_GE(box.left(), left);
        EXPECT_LE(box.right(), left + width - 1);
        // Every wrapped line shows.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    };
    expectWithin(0, 400);
    const int narrowHeight = sheet.height();
    window.resize(1000, 800);
    testing::drainEvents();
    expectWithin((1000 - ModalBottomSheet::kMaxWidth) / 2, ModalBottomSheet::kMaxWidth);
    EXPECT_LT(sheet.height(), narrowHeight); // fewer lines on the wider sheet
    window.resize(400, 800);
    testing::drainEvents();
    expectWithin(0, 400);
}

// Rows added to the content while the sheet is open (a subject or label just created) are laid
// out at their own height: the sheet grows for them, up to its height limit.
TEST(ModalBottomSheetTest, ContentThatGainsRowsWhileOpenIsLaidOutAgain)
{
    QWidget window;
    window.resize(500, 900);
    window.show();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto addRow = [&] {
        auto* row = new QLabel(QStringLiteral("Row %1").arg(column->count()));
        row->setFixedHeight(48);
        column->addWidget(row);
        return row;
    };
    addRow();
    ModalBottomSheet sheet(&window);
    sheet.setContent(content);
    sheet.openSheet();
    ASSERT_TRUE(spinUntil([&] { return sheet.y() + sheet.height() == window.height(); }));
    const int oneRowHeight = sheet.height();

    std::vector<QLabel*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(addRow());
    testing::drainEvents();
    EXPECT_EQ(sheet.height(), oneRowHeight + 4 * 48);
    EXPECT_EQ(sheet.y() + sheet.height(), window.height());
    EXPECT_GE(content->height(), 5 * 48);
    int top = 0;
    for (QLabel* row : rows) {
        EXPECT_EQ(row->height(), 48) << row->text().toStdString();
        EXPECT_GE(row->y(), top) << row->text().toStdString(); // no row over the one before
        top = row->y() + row->height();
    }
}

TEST(ModalBottomSheetTest, EscapeAndTheScrimDismissUnlessTurnedOff)
{
    QWidget window;
    window.resize(500, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPointer<ModalBottomSheet> sheet = ModalBottomSheet::open(&window, new QLineEdit);
    QSignalSpy closed(sheet.data(), &ModalBottomSheet::closed);
    ASSERT_TRUE(spinUntil([&] { return sheet->content()->hasFocus(); }));
    EXPECT_EQ(sheet->width(), 500); // narrower windows: full width
    QTest::keyClick(sheet->content(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(closed.at(0).at(0).toInt(), 0);
    ASSERT_TRUE(spinUntil([&] { return sheet.isNull(); })); // it deletes itself

    ModalBottomSheet kept(&window);
    kept.setContent(new QLabel(QStringLiteral("Busy")));
    kept.setDismissible(false);
    QSignalSpy keptClosed(&kept, &ModalBottomSheet::closed);
    kept.openSheet();
    QWidget* scrim = window.childAt(250, 20); // above the sheet: the dimmed window
    ASSERT_NE(scrim, nullptr);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(250, 20));
    QTest::keyClick(&kept, Qt::Key_Escape);
    // A dismissal would end isOpen() at once and start the closing slide; neither happened.
    EXPECT_TRUE(kept.isOpen());
    testing::drainEvents();
    EXPECT_EQ(keptClosed.count(), 0);
    EXPECT_TRUE(kept.isOpen());

    kept.setDismissible(true);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(250, 20));
    ASSERT_TRUE(spinUntil([&] { return keptClosed.count() == 1; }));
}

// One notch of the wheel (down) over the middle of a widget, as the window delivers it.
bool wheelOver(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A wheel turned over a closed combo box, a spin box or a slider of a scrolling sheet scrolls
// the sheet and changes no value; once the control has the focus, the wheel is its own. In a
// sheet that does not scroll the wheel changes nothing; outside sheets and scroll areas the
// controls keep the toolkit's behaviour.
TEST(WheelGuardTest, ControlsInScrollingSheetsTakeTheWheelOnlyWhenFocused)
{
    installWheelGuard();
    installWheelGuard(); // a second call adds no second guard
    QWidget window;
    window.resize(500, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("No reminder"), QStringLiteral("At start time"), QStringLiteral("5 min before")});
    auto* spin = new QSpinBox;
    spin->setValue(10);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    column->addWidget(combo);
    column->addWidget(spin);
    column->addWidget(slider);
    column->addSpacing(2000); // taller than the sheet: it scrolls
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    ModalBottomSheet sheet(&window);
    sheet.setContent(scroll);
    sheet.openSheet();
    ASSERT_TRUE(spinUntil([&] { return sheet.y() + sheet.height() == window.height(); }));
    window.setFocus();
    testing::drainEvents();

    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider}) {
        const int before = scroll->verticalScrollBar()->value();
        wheelOver(control);
        EXPECT_GT(scroll->verticalScrollBar()->value(), before) << control->metaObject()->className();
        scroll->verticalScrollBar()->setValue(0);
    }
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(slider->value(), 50);
    // The scroll bar itself still scrolls.
    wheelOver(scroll->verticalScrollBar());
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    scroll->verticalScrollBar()->setValue(0);

    // Focused, each control takes the wheel for itself.
    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider}) {
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
        wheelOver(control);
    }
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(spin->value(), 9);
    EXPECT_NE(slider->value(), 50);

    // A sheet without a scroll area (the ink option sheets): nothing moves.
    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    auto* width = new QSlider(Qt::Horizontal);
    width->setRange(0, 100);
    width->setValue(30);
    optionsColumn->addWidget(width);
    sheet.setContent(options);
    testing::drainEvents();
    window.setFocus();
    EXPECT_TRUE(wheelOver(width));
    EXPECT_EQ(width->value(), 30);

    // Outside sheets and scroll areas: the toolkit's own behaviour.
    sheet.done(0);
    ASSERT_TRUE(spinUntil([&] { return !sheet.isVisible(); }));
    auto* plain = new QComboBox(&window);
    plain->addItems({QStringLiteral("a"), QStringLiteral("b")});
    plain->show();
    window.setFocus();
    wheelOver(plain);
    EXPECT_EQ(plain->currentIndex(), 1);
}

} // namespace
} // namespace brivane
