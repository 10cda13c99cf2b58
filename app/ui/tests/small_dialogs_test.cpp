// The small dialogs: what each answers for the ways it can close, the folder dialog's
// validation and colour, and the audio import's progress and single cancel.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/color_swatch_picker.h"
#include "app/ui/small_dialogs.h"
#include "platform/async/task_chain.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace brivane;
using namespace brivane::testing;

namespace {

// A shown window with the app's texts installed, for dialogs to open over. Its 800 pixels leave
// room for a dialog's full preferred width, so tests of narrowing resize it or use a window of
// their own.
struct Host {
    QWidget window;
    explicit Host(QStringView language = u"en")
    {
        installAppTexts(&window, lookupAppTexts(language));
        window.resize(800, 600);
        window.show();
        drainEvents();
    }
};

// The outer optional stays empty while the ask is still open; the inner one is empty when the ask
// ended without an answer. Both parameters are taken by value, so the coroutine keeps them alive
// for itself however long it is suspended.
template <class T>
QCoro::Task<> collect(QCoro::Task<std::optional<T>> task, std::shared_ptr<std::optional<std::optional<T>>> into)
{
    *into = co_await task;
}

// Starts the ask, lets `act` answer the dialog it opens, and gives what the ask answered.
template <class Dialog, class T>
std::optional<T> answerWith(QCoro::Task<std::optional<T>> ask, const std::function<void(Dialog*)>& act)
{
    // Shared with the coroutine: if a wait below gives up and this function returns, a late answer
    // still has somewhere valid to go.
    auto result = std::make_shared<std::optional<std::optional<T>>>();
    runDetached(collect<T>(std::move(ask), result));
    Dialog* dialog = nullptr;
    // The dialog is looked for by type among the top-level windows, since the ask hands out no
    // pointer to it. The visibility check passes over a closed dialog of an earlier ask that has
    // not been deleted yet.
    EXPECT_TRUE(spinUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Dialog*>(widget); found && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    }));
    // A failed EXPECT does not end the function, so without this check act would be called with a
    // null dialog.
    if (!dialog)
        return std::nullopt;
    act(dialog);
    // The answer may arrive only after more events have run. From here on the dialog is not
    // touched, because act may have deleted it.
    EXPECT_TRUE(spinUntil([&] { return result->has_value(); }));
    // Flattens the two levels: an ask that never finished also gives nullopt here, but the
    // expectation above has already failed by then.
    return result->value_or(std::nullopt);
}

// Replaces what the field holds. With an empty text no key is sent, so the field is simply left
// cleared.
void typeInto(QLineEdit* field, const QString& text)
{
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

} // namespace

TEST(SmallDialogs, NamePromptAnswersTheTrimmedTextOrNothing)
{
    Host host;
    struct Case {
        QString typed;
        std::optional<QString> answer;
    };
    // Only spaces and an emptied field both count as no name; spaces around a real name are
    // dropped while the one inside stays.
    const Case cases[] = {{QStringLiteral("   "), std::nullopt},
                          {QStringLiteral("  Cell biology  "), QStringLiteral("Cell biology")},
                          {QString(), std::nullopt}};
    for (const Case& c : cases) {
        const auto answer = answerWith<NameInputDialog, QString>(
            promptForName(&host.window, QStringLiteral("Old"), QStringLiteral("Rename")), [&](NameInputDialog* dialog) {
                EXPECT_EQ(dialog->title(), u"Rename");
                EXPECT_EQ(dialog->field()->text(), u"Old") << "starts from the initial text";
                typeInto(dialog->field(), c.typed);
                dialog->saveButton()->click();
            });
        EXPECT_EQ(answer, c.answer) << c.typed.toStdString();
    }

    // Enter in the field saves too; cancel answers nothing even with a name typed.
    const auto entered = answerWith<NameInputDialog, QString>(
        promptForName(&host.window, QString(), QStringLiteral("New concept"), QStringLiteral("Concept name")),
        [](NameInputDialog* dialog) {
            EXPECT_EQ(dialog->field()->placeholderText(), u"Concept name");
            QTest::keyClicks(dialog->field(), QStringLiteral("Mitosis"));
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        });
    EXPECT_EQ(entered, QStringLiteral("Mitosis"));
    const auto cancelled = answerWith<NameInputDialog, QString>(
        promptForName(&host.window, QStringLiteral("Kept"), QStringLiteral("Rename")), [](NameInputDialog* dialog) {
            EXPECT_TRUE(dialog->field()->placeholderText().isEmpty()) << "no hint given, none shown";
            // The button is found by its object name. If the dialog gives it another one,
            // findChild answers null and this call crashes instead of failing an expectation.
            dialog->findChild<ThemedButton*>(QStringLiteral("dialogCancel"))->click();
        });
    EXPECT_EQ(cancelled, std::nullopt);
}

TEST(SmallDialogs, ADialogThatGoesAwayOpenAnswersNothing)
{
    Host host;
    const auto gone = answerWith<NameInputDialog, QString>(
        promptForName(&host.window, QStringLiteral("Kept"), QStringLiteral("Rename")), [](NameInputDialog* dialog) {
            typeInto(dialog->field(), QStringLiteral("Typed, never saved"));
            // The ask has to notice that its dialog is gone and still finish; if it stayed
            // suspended, the second wait in answerWith would fail.
            delete dialog; // its window closed under it
        });
    EXPECT_EQ(gone, std::nullopt);
}

TEST(SmallDialogs, WidthNarrowsToLeaveAMarginButNotBelowTwoHundred)
{
    QWidget window;
    struct Case {
        int windowWidth;
        int preferred;
        int expected;
    };
    // The margin is 64 in all: 400 - 64 = 336, and 484 - 64 = 420 is the narrowest window that
    // still gives the full preferred width. 220 - 64 = 156 is raised to 200, and 1200 leaves more
    // than the preferred 420, which is not exceeded.
    for (const Case& c : {Case{1200, 420, 420}, Case{400, 420, 336}, Case{484, 420, 420}, Case{220, 420, 200}}) {
        window.resize(c.windowWidth, 600);
        EXPECT_EQ(narrowedDialogWidth(&window, c.preferred), c.expected) << "window " << c.windowWidth;
    }
    EXPECT_EQ(narrowedDialogWidth(nullptr, 420), 420) << "no window, nothing to fit";
    EXPECT_EQ(dialogParent(nullptr), nullptr);
    // Owned by the window as its child, so it needs no delete.
    auto* inner = new QWidget(&window);
    EXPECT_EQ(dialogParent(inner), &window) << "a dialog belongs to the window, not the widget it came from";
}

TEST(SmallDialogs, RecordingRenameAnswersTheFieldAsTyped)
{
    Host host;
    const auto en = lookupAppTexts(u"en");
    const auto answer = answerWith<NameInputDialog, QString>(
        askRecordingTitle(&host.window, QStringLiteral("Lecture 3")), [&](NameInputDialog* dialog) {
            EXPECT_EQ(dialog->title(), en->lectureRenameRecording());
            EXPECT_TRUE(dialog->field()->inputMethodHints().testFlag(Qt::ImhNoAutoUppercase));
            EXPECT_EQ(dialog->content()->width(), 420);
            // The spaces on both sides show the difference from promptForName, which uses the same
            // dialog but trims its answer.
            typeInto(dialog->field(), QStringLiteral(" physics "));
            dialog->saveButton()->click();
        });
    EXPECT_EQ(answer, QStringLiteral(" physics ")) << "the lecture screens apply it as it is";
}

TEST(SmallDialogs, FolderNeedsANameAndKeepsItsColour)
{
    Host host;
    const auto en = lookupAppTexts(u"en");
    // A blank name keeps the dialog open; cancel still closes it with nothing.
    const auto blank = answerWith<FolderDialog, FolderAnswer>(
        askFolder(&host.window, QStringLiteral("New folder"), std::nullopt), [&](FolderDialog* dialog) {
            // Without a draft the button reads as creating; the edit case further down, which
            // passes one, expects the save text.
            EXPECT_EQ(dialog->confirmButton()->text(), en->create());
            EXPECT_EQ(dialog->currentColor(), kDefaultFolderColor);
            EXPECT_TRUE(dialog->picker()->swatch(0)->isSelected());
            typeInto(dialog->field(), QStringLiteral("   "));
            dialog->confirmButton()->click();
            QTest::keyClick(dialog->field(), Qt::Key_Return);
            // Both ways of confirming have been tried by now. Running the pending events lets a
            // close that was merely queued take effect before visibility is checked.
            drainEvents();
            EXPECT_TRUE(dialog->isVisible()) << "nothing happens for a blank name";
            // The ask is still open after the refused name, so the dialog must be closed here or
            // answerWith would wait in vain.
            dialog->findChild<ThemedButton*>(QStringLiteral("dialogCancel"))->click();
        });
    EXPECT_EQ(blank, std::nullopt);

    const auto created = answerWith<FolderDialog, FolderAnswer>(
        askFolder(&host.window, QStringLiteral("New folder"), std::nullopt), [](FolderDialog* dialog) {
            // Typed without clearing first, so the expected answer also shows that the field
            // starts empty when there is no draft.
            QTest::keyClicks(dialog->field(), QStringLiteral("  Maths "));
            dialog->picker()->swatch(7)->click();
            EXPECT_TRUE(dialog->picker()->swatch(7)->isSelected()) << "a picked colour becomes current";
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        });
    // Swatch 7 must stand for entry 7 of kSwatchColors: the picker and the array have to keep the
    // same order.
    EXPECT_EQ(created, (FolderAnswer{kSwatchColors[7], QStringLiteral("Maths")}));

    // A stored colour outside the twelve: no swatch marked, and answered back unchanged.
    const QRgb stored = 0xFF101010;
    const auto edited = answerWith<FolderDialog, FolderAnswer>(
        askFolder(&host.window, QStringLiteral("Edit folder"), FolderDraft{QStringLiteral("History"), stored}),
        [&](FolderDialog* dialog) {
            EXPECT_EQ(dialog->confirmButton()->text(), en->save());
            EXPECT_EQ(dialog->field()->text(), u"History");
            for (int i = 0; i < dialog->picker()->count(); ++i)
                EXPECT_FALSE(dialog->picker()->swatch(i)->isSelected());
            dialog->confirmButton()->click();
        });
    EXPECT_EQ(edited, (FolderAnswer{stored, QStringLiteral("History")}));

    const auto uncoloured = answerWith<FolderDialog, FolderAnswer>(
        askFolder(&host.window, QStringLiteral("Edit folder"), FolderDraft{QStringLiteral("Art"), std::nullopt}),
        [](FolderDialog* dialog) { dialog->confirmButton()->click(); });
    EXPECT_EQ(uncoloured, (FolderAnswer{kDefaultFolderColor, QStringLiteral("Art")})) << "no colour: the default";
}

TEST(SmallDialogs, ProgressCardShowsStepsFractionsAndOnlyTheTextsItHas)
{
    Host host;
    // Declared after the host, so it is destroyed before the window it was given.
    ProgressCardDialog dialog(QStringLiteral("Working"), 320, &host.window);
    // open() returns at once, unlike exec(), so the test can go on driving the dialog while it is
    // shown.
    dialog.open();
    drainEvents();
    EXPECT_FALSE(dialog.explanationLabel()->isVisible());
    EXPECT_FALSE(dialog.statusLabel()->isVisible()) << "no empty line under the bar";
    EXPECT_EQ(dialog.cancelButton(), nullptr) << "no Cancel for a step that cannot stop";

    // The cases run in order on one dialog, so each also checks the change from the state before
    // it: a fraction has to bring back a range after the case without a total. Where maximum is 0
    // the value is not compared, and -1 only fills the column.
    const struct {
        const char* name;
        std::function<void()> apply;
        int maximum; // 0: moving without a value
        int value;
    } cases[] = {
        {"steps", [&] { dialog.setSteps(3, 5); }, 5, 3},
        {"steps past the total", [&] { dialog.setSteps(9, 5); }, 5, 5},
        {"no total", [&] { dialog.setSteps(2, 0); }, 0, -1},
        {"a fraction", [&] { dialog.setFraction(0.25); }, 1000, 250},
        {"more than all", [&] { dialog.setFraction(7); }, 1000, 1000},
        {"not a number", [&] { dialog.setFraction(std::nan("")); }, 0, -1},
    };
    // Fractions are shown in thousandths: 0.25 becomes 250 of 1000, while 7 is held at 1000.
    // Likewise 9 steps of 5 stop at 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_EQ(dialog.bar()->maximum(), c.maximum);
        if (c.maximum > 0) {
            EXPECT_EQ(dialog.bar()->value(), c.value);
        }
    }

    dialog.setExplanation(QStringLiteral("This can take a while."));
    dialog.setStatus(QStringLiteral("2 of 5"));
    EXPECT_TRUE(dialog.explanationLabel()->isVisible());
    EXPECT_TRUE(dialog.statusLabel()->isVisible());
    // An empty text hides the line again, so a status can be withdrawn as well as set.
    dialog.setStatus(QString());
    EXPECT_FALSE(dialog.statusLabel()->isVisible());
    dialog.done(QDialog::Accepted);
}

TEST(SmallDialogs, AudioImportProgressAndItsSingleCancel)
{
    Host host;
    // Declared before the dialog, whose callback refers to it.
    int cancels = 0;
    AudioImportProgressDialog dialog([&] { ++cancels; }, &host.window);
    dialog.open();
    drainEvents();
    EXPECT_EQ(dialog.bar()->maximum(), 0) << "at 0 the bar moves without a value";
    EXPECT_EQ(dialog.percentLabel()->text(), u"0%");
    // The first progress above 0 gives the bar a real range; until then its minimum and maximum
    // are both 0, which Qt draws as a busy indicator.
    dialog.setProgress(0.42);
    EXPECT_GT(dialog.bar()->maximum(), 0);
    EXPECT_EQ(dialog.percentLabel()->text(), u"42%");

    // QDialog routes the Escape key through reject(), so calling it directly stands for that key.
    dialog.reject(); // a dismiss gesture
    EXPECT_TRUE(dialog.isVisible()) << "only its opener closes it";
    dialog.cancelButton()->click();
    // The second click must not reach the callback again. Qt ignores click() on a disabled button,
    // and the dialog stays open in its cancelling state.
    dialog.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isCancelling());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    dialog.done(QDialog::Accepted);

    // A narrow window narrows the content below its 420.
    Host narrow;
    // Resized before the dialog is made, because the content width is read straight after
    // construction, without opening it: 400 - 64 = 336.
    narrow.window.resize(400, 800);
    drainEvents();
    AudioImportProgressDialog small({}, &narrow.window);
    EXPECT_EQ(small.content()->width(), 336);
    // The first dialog belongs to the 800 wide host and keeps its full width.
    EXPECT_EQ(dialog.content()->width(), 420);

    // Each language writes its own percent form.
    EXPECT_EQ(formatPercent(0.42, QStringLiteral("de")), QStringLiteral("42\u00A0%"));
    // English sets the sign directly after the number, where German puts a no-break space
    // (U+00A0), written as an escape above so that it cannot be mistaken for a plain space.
    EXPECT_EQ(formatPercent(1.0, QStringLiteral("en")), u"100%");
}
