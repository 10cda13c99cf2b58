// The template picker and its sheet, and the question before a page is deleted.

#include "app/editor/pane/delete_page_dialog.h"
#include "app/editor/pane/page_template_sheet.h"
#include "app/editor/pane/tests/pane_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/library/paper_picker.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/card_dialog.h"

#include <QKeyEvent>
#include <QLabel>

#include <memory>
#include <vector>

namespace brivane {
namespace {

using namespace brivane::testing;

// Checks the names and selection of page templates, then the two questions put to the user: which
// template, and whether to delete a page. The picker answers a click at once through its callback.
// The sheet and the dialog instead return a task, so a test starts the question, spins the event
// loop until the widget is there, acts on it and then awaits the answer. Awaiting before acting
// would wait for an answer nobody gives. A dismissed sheet answers with no value, a dismissed
// dialog with false.
TEST(PageTemplateNamesTest, ElevenDrawnTemplatesWithTheirCatalogueNames)
{
    const auto& templates = drawnPageTemplates();
    EXPECT_EQ(templates.front(), PageBackground::blank);
    EXPECT_EQ(templates.back(), PageBackground::todo);
    // PDF and image are values of the same enum but must stay out of this list; the picker test
    // below expects no tile for them.
    EXPECT_EQ(std::count(templates.begin(), templates.end(), PageBackground::pdf), 0);
    EXPECT_EQ(std::count(templates.begin(), templates.end(), PageBackground::image), 0);

    // The language is fixed, so the expected names do not depend on the machine's locale.
    const auto texts = lookupAppTexts(QStringLiteral("en"));
    // PDF is among the cases although it is not a drawn template: paperLabel has to name it as
    // well.
    const std::pair<PageBackground, const char*> cases[] = {
        {PageBackground::graph, "Graph paper"},
        {PageBackground::calendarMonth, "Monthly calendar"},
        {PageBackground::plannerDaily, "Daily planner"},
        {PageBackground::timetable, "Class timetable"},
        {PageBackground::todo, "To-do list"},
        {PageBackground::pdf, "PDF"},
    };
    for (const auto& [background, name] : cases)
        EXPECT_EQ(paperLabel(background, *texts), name);
}

class PageTemplatePickerTest : public PaneFixture { };

TEST_F(PageTemplatePickerTest, MarksTheSelectedTemplateAndReportsTheTappedOne)
{
    auto* picker = new PageTemplatePicker(PageBackground::ruled, &window);
    picker->show();
    std::vector<PageBackground> chosen;
    picker->onChosen = [&](PageBackground background) { chosen.push_back(background); };

    for (PageBackground background : drawnPageTemplates()) {
        // Asserted first because the next line dereferences the tile, and tile() gives null for a
        // background without one.
        ASSERT_NE(picker->tile(background), nullptr);
        EXPECT_EQ(picker->tile(background)->isSelected(), background == PageBackground::ruled);
    }
    EXPECT_EQ(picker->tile(PageBackground::pdf), nullptr);
    EXPECT_EQ(picker->tile(PageBackground::image), nullptr);

    picker->tile(PageBackground::grid)->click();
    // Read straight after the click with no event loop turn: the callback and the change of
    // selection both happen within click().
    EXPECT_EQ(chosen, (std::vector<PageBackground>{PageBackground::grid}));
    EXPECT_EQ(picker->selected(), PageBackground::grid);
    EXPECT_TRUE(picker->tile(PageBackground::grid)->isSelected());
    EXPECT_FALSE(picker->tile(PageBackground::ruled)->isSelected());
    EXPECT_EQ(picker->tile(PageBackground::grid)->accessibleName(), "Grid");

    // A PDF or photo page preselects nothing.
    auto* none = new PageTemplatePicker(std::nullopt, &window);
    for (PageBackground background : drawnPageTemplates())
        EXPECT_FALSE(none->tile(background)->isSelected());
}

class PageTemplateSheetTest : public PaneFixture {
protected:
    // Spins until the window has a sheet that is open, looking it up afresh on every turn. The
    // result is null when no sheet turned up before the wait ended, so callers assert on it.
    ModalBottomSheet* openSheet() const
    {
        ModalBottomSheet* sheet = nullptr;
        spinUntil([&] {
            sheet = window.findChild<ModalBottomSheet*>();
            return sheet && sheet->isOpen();
        });
        return sheet;
    }
};

TEST_F(PageTemplateSheetTest, GivesTheTappedTemplate)
{
    // Fonts and theme are set up before the sheet is built, since the title's face and colour are
    // checked below.
    registerInterfaceFonts();
    installAppTheme(&window, darkAppTheme());
    auto choosing = showPageTemplateSheet(&window, QStringLiteral("New page"), PageBackground::cornell);
    ModalBottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* picker = sheet->findChild<PageTemplatePicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->tile(PageBackground::cornell)->isSelected());
    QLabel* title = nullptr;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->text() == "New page")
            title = label;
    ASSERT_NE(title, nullptr);
    // fontInfo() describes the font actually in use, whereas font() would merely repeat the family
    // asked for and hide a fallback.
    EXPECT_EQ(title->fontInfo().family(), fonts::figtree) << "the app's face, not the toolkit's fallback";
    EXPECT_EQ(title->palette().color(title->foregroundRole()), darkAppTheme().scheme.onSurface)
        << "the dark theme's text colour on the dark sheet";

    // The tap alone settles the choice; there is no confirming step before the task finishes.
    picker->tile(PageBackground::todo)->click();
    EXPECT_EQ(await(std::move(choosing)), PageBackground::todo);
}

TEST_F(PageTemplateSheetTest, GivesNoneWhenDismissed)
{
    auto choosing = showPageTemplateSheet(&window, QStringLiteral("Type of this page"), PageBackground::grid);
    ModalBottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent directly to the sheet, so the test does not depend on which widget has the keyboard
    // focus. sendEvent does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(sheet, &escape);
    // The preselected grid is not given back: a caller can tell a dismissal from choosing the same
    // template again.
    EXPECT_EQ(await(std::move(choosing)), std::nullopt);
}

TEST_F(PageTemplateSheetTest, GivesNoneWhenItsWindowGoesWhileOpen)
{
    // A window of its own, so that it can be destroyed in mid-question while the fixture's window
    // stays.
    auto other = std::make_unique<QWidget>();
    installAppTexts(other.get(), lookupAppTexts(QStringLiteral("en")));
    other->resize(600, 700);
    other->show();
    auto choosing = showPageTemplateSheet(other.get(), QStringLiteral("New page"), std::nullopt);
    // Waits for the sheet to exist, not for it to be open, so the window may go while the sheet is
    // still opening.
    ASSERT_TRUE(spinUntil([&] { return other->findChild<ModalBottomSheet*>() != nullptr; }));
    // Takes the sheet down with its parent; the task must still finish, now without a tap or a key
    // press.
    other.reset();
    EXPECT_EQ(await(std::move(choosing)), std::nullopt);
}

class DeletePageDialogTest : public PaneFixture {
protected:
    CardDialog* openDialog() const
    {
        CardDialog* dialog = nullptr;
        spinUntil([&] {
            // Both the name and the visibility count: an answered dialog may still be a child of
            // the window when the next question is asked, and it must not be taken for the new
            // one.
            for (CardDialog* shown : window.findChildren<CardDialog*>(QStringLiteral("delete-page-dialog")))
                if (shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        });
        return dialog;
    }

    // Finds the button by its exact visible text, so it relies on the English texts; null when
    // none matches.
    static ThemedButton* button(CardDialog* dialog, const QString& text)
    {
        for (ThemedButton* button : dialog->findChildren<ThemedButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
};

TEST_F(DeletePageDialogTest, AsksWithThePageNumberAndAnswersYesOnlyForDelete)
{
    auto asking = confirmDeletePage(&window, 2);
    CardDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Delete this page?");
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("delete-page-text"));
    ASSERT_NE(text, nullptr);
    // confirmDeletePage takes an index counted from 0 while the text counts from 1: index 2 is
    // asked about as page 3.
    EXPECT_EQ(text->text(), "Page 3 and everything written on it will be deleted. This can’t be undone.");
    EXPECT_LE(text->width(), kDeletePageDialogMaxWidth);

    ThemedButton* keep = button(dialog, "Cancel");
    ThemedButton* remove = button(dialog, "Delete");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(keep->kind(), ThemedButton::Kind::text);
    EXPECT_EQ(remove->kind(), ThemedButton::Kind::filled);
    remove->click();
    EXPECT_TRUE(await(std::move(asking)));
}

TEST_F(DeletePageDialogTest, KeepingOrDismissingAnswersNo)
{
    auto keeping = confirmDeletePage(&window, 0);
    CardDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    button(dialog, "Cancel")->click();
    EXPECT_FALSE(await(std::move(keeping)));

    auto dismissing = confirmDeletePage(&window, 0);
    // Looked up again, because the second question is not answered through the first dialog.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject(); // Escape
    EXPECT_FALSE(await(std::move(dismissing)));
}

} // namespace
} // namespace brivane
