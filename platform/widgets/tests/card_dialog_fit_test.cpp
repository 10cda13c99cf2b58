// A card dialog opened over a narrow window fits it: the card, its title, its content and its
// actions stay inside the window; over a wide window the content keeps the width it asked for.

#include "platform/widgets/card_dialog.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

namespace brivane {
namespace {

using testing::spinUntil;

// One pair of window width and asked content width, with the button arrangement expected for it.
// The checks on position are the same for each case; only the width and stacking checks depend on
// these values.
struct FitCase {
    int windowWidth;
    int askedWidth; // 0: the content's own width
    bool stacked;   // the actions stand one above the other
};

class CardDialogFitTest : public ::testing::TestWithParam<FitCase> { };

TEST_P(CardDialogFitTest, TheCardStaysInsideItsWindow)
{
    const FitCase c = GetParam();
    QWidget window;
    window.resize(c.windowWidth, 800);
    window.move(0, 0);
    window.show();
    auto* dialog = new CardDialog(&window);
    // close() deletes the dialog, so it lives on the heap and neither it nor its parts may be
    // touched after the last line of the test.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(QStringLiteral("Delete \"Mathematics and its many friends\"?"));
    auto* body = new QLabel(QStringLiteral("The folder contains notebooks. Keep notebooks: they move out of the "
                                           "folder and stay safe. Delete everything: also deletes the notebooks."));
    body->setWordWrap(true);
    dialog->setContent(body, c.askedWidth);
    dialog->addAction(QStringLiteral("Cancel"), ThemedButton::Kind::text, 0);
    dialog->addAction(QStringLiteral("Keep notebooks"), ThemedButton::Kind::text, 1);
    QWidget* last = dialog->addAction(QStringLiteral("Delete everything"), ThemedButton::Kind::text, 2);
    dialog->open();
    ASSERT_TRUE(spinUntil([&] { return dialog->isVisible(); }));

    // A dialog is a window of its own with its geometry in screen coordinates, so the window's
    // area is mapped to the screen before the two are compared.
    const QRect windowArea(window.mapToGlobal(QPoint(0, 0)), window.size());
    const int margin = CardDialog::kShadowMargin;
    // The dialog's widget is larger than the card: the shadow margin is taken off all four sides,
    // so the shadow may reach past the window's edge while the card may not.
    const QRect card = dialog->geometry().adjusted(margin, margin, -margin, -margin);
    EXPECT_GE(card.left(), windowArea.left()) << card.width() << " in " << windowArea.width();
    EXPECT_LE(card.right(), windowArea.right());
    for (QWidget* part : std::initializer_list<QWidget*>{body, last}) {
        const QRect shown(part->mapToGlobal(QPoint(0, 0)), part->size());
        EXPECT_TRUE(card.contains(shown)) << "cut: " << part->metaObject()->className();
    }
    // True for the 1440 case alone. An asked 440 cannot survive in a 400 wide window, and 0 asks
    // for no width to compare with.
    if (c.askedWidth > 0 && c.windowWidth > 1000) {
        EXPECT_EQ(body->width(), c.askedWidth);
    }
    // Buttons in one row share a top, so different tops for the first button and the last action
    // mean that they are stacked.
    const QRect first(dialog->findChildren<ThemedButton*>().at(0)->geometry());
    EXPECT_EQ(first.top() != last->geometry().top(), c.stacked);
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Widths, CardDialogFitTest,
                         ::testing::Values(FitCase{400, 440, true}, FitCase{400, 0, true}, FitCase{1440, 440, false},
                                           FitCase{300, 420, true}));

} // namespace
} // namespace brivane
