// The quick notes as the dashboard uses them: the stored list is read once and an early add
// waits for it, each change is stored whole (an empty array after the last delete), and the
// card lists the newest five and adds only what is more than white space.

#include "app/planner_ui/quick_notes.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::spinUntil;

using testing::MemoryPreferences;

// Runs the notes controller and its card on an in-memory preference store, with the clock held at
// this instant. The fixture encodes seven notes under kQuickNotesKey before the container exists,
// so the provider's first read finds them. Changes then go through the controller or the card's
// buttons, and their effect is read both from the provider or card and from the stored text, which
// is parsed afresh. Queued work is drained before the container goes away.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0));

class QuickNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<QuickNote> stored;
        // n1 is dated 4 March and n7 26 February, so a note added at kNow is newer than all seven
        // and belongs in front.
        for (int i = 1; i <= 7; ++i) // newest first
            stored.push_back({QStringLiteral("n%1").arg(i), QStringLiteral("note %1").arg(i), kNow.addDays(-i)});
        preferences->values.insert(QString::fromLatin1(kQuickNotesKey), encodeQuickNotes(stored));
        // The store wraps the same MemoryPreferences object that the fixture keeps, which lets a
        // test look at the written text directly.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([] { return kNow; }))});
    }
    void TearDown() override
    {
        // Delivers what the test left queued while the container still exists, so that none of it
        // runs after the reset.
        drainEvents();
        container.reset();
    }
    // Decodes the stored text on each call and goes past the provider, so it shows what was
    // written and not what is held in memory.
    std::vector<QString> storedIds()
    {
        std::vector<QString> ids;
        for (const QuickNote& note : parseQuickNotes(preferences->read(QString::fromLatin1(kQuickNotesKey))))
            ids.push_back(note.id);
        return ids;
    }
    std::shared_ptr<QuickNotesController> controller() { return container->readNotifier(quickNotesProvider); }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(QuickNotesTest, AnAddBeforeTheLoadKeepsTheStoredNotes)
{
    // The list is still loading here, so the add below is issued before the stored notes are
    // known. An add built on an empty list would leave 1 note instead of 8.
    EXPECT_TRUE(container->read(quickNotesProvider).isLoading());
    await(controller()->addQuickNote(QStringLiteral("  Buy pens \n")));
    const std::vector<QuickNote> notes = container->read(quickNotesProvider).valueOr({});
    ASSERT_EQ(notes.size(), 8u);
    // The text is trimmed at both ends before it is kept.
    EXPECT_EQ(notes.front().text, u"Buy pens");
    EXPECT_EQ(notes.front().at, kNow);
    EXPECT_EQ(storedIds().size(), 8u);
    EXPECT_EQ(storedIds().front(), notes.front().id);
    EXPECT_EQ(storedIds()[1], u"n1");

    // A blank text changes nothing, not even the stored text.
    const QString before = preferences->values.value(QString::fromLatin1(kQuickNotesKey));
    await(controller()->addQuickNote(QStringLiteral(" \n\t ")));
    EXPECT_EQ(container->read(quickNotesProvider).valueOr({}).size(), 8u);
    // Compares the raw text, so a rewrite that kept the ids but changed a note's text or time
    // would show too.
    EXPECT_EQ(preferences->values.value(QString::fromLatin1(kQuickNotesKey)), before);
}

TEST_F(QuickNotesTest, DeletesStoreTheRestAndTheLastOneLeavesAnEmptyArray)
{
    // Started together, the changes build on one another and the last one is stored.
    auto first = controller()->deleteQuickNote(QStringLiteral("n3"));
    auto second = controller()->deleteQuickNote(QStringLiteral("n5"));
    auto added = controller()->addQuickNote(QStringLiteral("later"));
    await(std::move(first));
    await(std::move(second));
    await(std::move(added));
    std::vector<QString> ids = storedIds();
    // Seven notes less n3 and n5 plus the new one give 6. Had each change started from the list as
    // loaded, the last write would hold 8 and bring both deleted notes back.
    ASSERT_EQ(ids.size(), 6u);
    // The front id is the one generated for "later", so it is skipped and the rest must keep their
    // order.
    EXPECT_EQ((std::vector<QString>(ids.begin() + 1, ids.end())),
              (std::vector<QString>{u"n1"_qs, u"n2"_qs, u"n4"_qs, u"n6"_qs, u"n7"_qs}));

    // An id that is not in the list is no error: the task completes and the six notes stay.
    await(controller()->deleteQuickNote(QStringLiteral("unknown")));
    EXPECT_EQ(storedIds().size(), 6u);
    for (const QString& id : ids)
        await(controller()->deleteQuickNote(id));
    // The fallback holds one note, so a provider without a value cannot pass for an empty list.
    EXPECT_TRUE(container->read(quickNotesProvider).valueOr({QuickNote{}}).empty());
    EXPECT_EQ(preferences->values.value(QString::fromLatin1(kQuickNotesKey)), u"[]");
}

TEST_F(QuickNotesTest, CardShowsTheNewestFiveAndAddsOnlyRealText)
{
    // The window owns the card and dies at the end of the test body, before TearDown resets the
    // container the card was given.
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    auto* layout = new QVBoxLayout(&window);
    auto* card = new QuickNotesCard(*container, QStringLiteral("Quick notes"), true, &window);
    layout->addWidget(card);
    window.resize(400, 600);
    window.show();
    // The card is shown before the notes are loaded, so its rows have to be waited for.
    ASSERT_TRUE(spinUntil([&] { return !card->shownNotes().isEmpty(); }));
    EXPECT_EQ(card->shownNotes(), (QStringList{u"note 1"_qs, u"note 2"_qs, u"note 3"_qs, u"note 4"_qs, u"note 5"_qs}));

    auto* add = qobject_cast<QAbstractButton*>(card->addButton());
    card->input()->setPlainText(QStringLiteral("  \n  "));
    add->click();
    drainEvents();
    // The refused draft stays in the field as typed. The drain above gives a wrongly started add
    // the chance to reach the store first.
    EXPECT_EQ(card->input()->toPlainText(), u"  \n  ");
    EXPECT_EQ(storedIds().size(), 7u);

    card->input()->setPlainText(QStringLiteral(" Buy pens\n"));
    add->click();
    // The field is already empty when click() returns, while the stored list may follow later,
    // hence the wait below.
    EXPECT_TRUE(card->input()->toPlainText().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return storedIds().size() == 8u; }));
    // Eight notes are stored now, but the card keeps to kShown rows, so the new note pushes "note
    // 5" out.
    ASSERT_EQ(card->shownNotes().size(), QuickNotesCard::kShown);
    EXPECT_EQ(card->shownNotes().front(), u"Buy pens");

    // The delete button of the top row removes that note.
    QWidget* top = card->findChild<QWidget*>(QStringLiteral("quickNoteRow"));
    ASSERT_NE(top, nullptr);
    // Searched from the row and not from the card, so the button found belongs to the top note.
    auto* remove = top->findChild<QAbstractButton*>(QStringLiteral("quickNoteDelete"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(spinUntil([&] { return storedIds().size() == 7u; }));
    ASSERT_FALSE(card->shownNotes().isEmpty());
    EXPECT_EQ(card->shownNotes().front(), u"note 1");
}

} // namespace
} // namespace brivane
