// The end-sound section of the durations sheet: its choices and buttons follow the stored
// sound, picked files become the own sound (or a notice), and closing it silences the alarm.

#include "app/focus/alarm_player.h"
#include "app/focus/alarm_sound.h"
#include "app/focus/alarm_sound_section.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::spinUntil;

using testing::MemoryPreferences;

// What the fake players were asked to do. The test and the players share it, so it can still be
// read after a player is gone.
struct Plays {
    QStringList sources;
    int releases = 0;
    bool failSource = false;
};

// Stands in for the audio output. Its calls finish at once, so whether the alarm counts as ringing
// depends on AlarmPlayer alone.
class RecordingPlayer final : public LoopingAudioPlayer {
public:
    explicit RecordingPlayer(std::shared_ptr<Plays> plays)
        : plays_(std::move(plays))
    {
    }
    QCoro::Task<> setSource(QString path) override
    {
        // Noted before the failure, so a refused sound appears in the list too.
        plays_->sources << path;
        if (plays_->failSource)
            throw std::runtime_error("not a sound");
        // This makes the function a coroutine: the exception above reaches whoever awaits the
        // task, not the plain call.
        co_return;
    }
    QCoro::Task<> setLoopingForever() override { co_return; }
    void play() override { }
    QCoro::Task<> release() override
    {
        ++plays_->releases;
        co_return;
    }

private:
    std::shared_ptr<Plays> plays_;
};

// Runs the real section, container and AlarmPlayer in a shown window; the preferences, the audio
// output and the file picker are replaced. The data folder receives the copies, and the picked
// folder holds the files a user would choose.
class AlarmSoundSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && picked.isValid());
        // Copies the pointer, not the value, so a test that assigns *pick later changes what the
        // picker returns next.
        auto next = pick;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            alarmSoundBaseDirectoryProvider.overrideWithValue(data.path()),
            alarmPlayerProvider.overrideWithValue(player),
            alarmSoundFilePickerProvider.overrideWithValue(
                AlarmSoundFilePicker([next, this](QWidget*) -> QCoro::Task<std::optional<PickedAlarmSoundFile>> {
                    ++pickerOpened;
                    co_return *next;
                }))});
        // Texts, theme and notice host are on the window before the section is created as its
        // child. The texts are English because the tests compare the English wording.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"en")));
        installAppTheme(&window, lightAppTheme());
        snacks = new SnackBarHost(&window);
        window.resize(480, 600);
        section = new AlarmSoundSection(*container, &window);
        section->resize(480, 400);
        window.show();
        drainEvents();
    }
    void TearDown() override
    {
        // Deleting the section here lets the work its closing starts run in drainEvents while the
        // player still exists. A test that closed it already has set the pointer to null, and
        // deleting null does nothing.
        delete section;
        drainEvents();
    }
    AlarmSound chosen() { return container->read(alarmSoundChoiceProvider); }
    PickedAlarmSoundFile pickedFile(const QString& name, qint64 size)
    {
        QFile file(QDir(picked.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Gives the file its size without writing content, which is enough because the fake player
        // never opens it.
        EXPECT_TRUE(file.resize(size));
        return PickedAlarmSoundFile{name, file.fileName()};
    }

    QTemporaryDir data;
    QTemporaryDir picked;
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<Plays> plays = std::make_shared<Plays>();
    // Built from plays and data, so both must be declared above it: members are initialised in the
    // order of declaration.
    std::shared_ptr<AlarmPlayer> player = std::make_shared<AlarmPlayer>(
        [plays = plays] { return std::make_unique<RecordingPlayer>(plays); }, data.path());
    // Holds an empty optional at first, which is the answer of a picker closed without a choice.
    std::shared_ptr<std::optional<PickedAlarmSoundFile>> pick = std::make_shared<std::optional<PickedAlarmSoundFile>>();
    int pickerOpened = 0;
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so the window and the widgets in it are destroyed before the
    // container is.
    QWidget window;
    SnackBarHost* snacks = nullptr;
    AlarmSoundSection* section = nullptr;
};

TEST_F(AlarmSoundSectionTest, TheButtonsFollowTheChosenSoundAndTheRinging)
{
    EXPECT_TRUE(section->option(AlarmSoundKind::system)->isChecked());
    EXPECT_EQ(section->option(AlarmSoundKind::system)->text(), u"Brivane sound");
    EXPECT_EQ(section->customLine()->text(), u"Choose an audio file…");
    EXPECT_TRUE(section->tryButton()->isVisible());
    EXPECT_FALSE(section->fileButton()->isVisible());
    EXPECT_EQ(section->tryButton()->text(), u"Try it");

    section->tryButton()->click();
    // The click only starts the playing; the event loop has to run before the button changes.
    ASSERT_TRUE(spinUntil([&] { return section->tryButton()->text() == u"Stop"; }));
    EXPECT_TRUE(player->ringing());
    section->tryButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !player->ringing(); }));
    // Checked with no further draining: the text must be back by the time the wait for silence
    // ends.
    EXPECT_EQ(section->tryButton()->text(), u"Try it");

    // Choosing no sound first silences the one ringing.
    await(section->previewAlarmSound());
    ASSERT_TRUE(player->ringing());
    section->option(AlarmSoundKind::none)->click();
    ASSERT_TRUE(spinUntil([&] { return chosen().kind == AlarmSoundKind::none; }));
    // No extra wait here, so the ringing has to be over by the time the new choice can be read.
    EXPECT_FALSE(player->ringing());
    drainEvents();
    EXPECT_TRUE(section->option(AlarmSoundKind::none)->isChecked());
    EXPECT_FALSE(section->tryButton()->isVisible());
    EXPECT_FALSE(section->fileButton()->isVisible());
}

TEST_F(AlarmSoundSectionTest, APickedFileBecomesTheOwnSoundAndNothingPickedChangesNothing)
{
    section->option(AlarmSoundKind::custom)->click();
    ASSERT_TRUE(spinUntil([&] { return pickerOpened == 1; }));
    drainEvents();
    EXPECT_EQ(chosen().kind, AlarmSoundKind::system);
    // The click checked the custom option by itself, so after an empty pick the section has to
    // move the mark back.
    EXPECT_TRUE(section->option(AlarmSoundKind::system)->isChecked());

    *pick = pickedFile(QStringLiteral("Morning bell.mp3"), 10);
    // Awaiting the coroutine directly, instead of clicking, waits for the whole pick and copy and
    // would let an exception fail the test.
    await(section->selectAlarmSoundKind(AlarmSoundKind::custom));
    EXPECT_EQ(chosen().kind, AlarmSoundKind::custom);
    EXPECT_EQ(chosen().name, QStringLiteral("Morning bell.mp3"));
    EXPECT_FALSE(section->busy());
    drainEvents();
    EXPECT_TRUE(section->option(AlarmSoundKind::custom)->isChecked());
    EXPECT_EQ(section->customLine()->text(), u"Morning bell.mp3");
    EXPECT_TRUE(section->fileButton()->isVisible());
    EXPECT_TRUE(section->fileButton()->isEnabled());

    // The try plays the copy, not the picked original.
    await(section->previewAlarmSound());
    // The stored file is relative to the data folder, so it is joined with that folder before
    // comparing.
    EXPECT_EQ(plays->sources.last(), QDir(data.path()).filePath(*chosen().file));
}

TEST_F(AlarmSoundSectionTest, UnusableFilesAreToldAndLeaveTheChoice)
{
    *pick = pickedFile(QStringLiteral("huge.wav"), kMaxAlarmSoundBytes + 1);
    // One byte above the limit is enough to be refused.
    await(section->pickAlarmSoundFile());
    EXPECT_EQ(chosen().kind, AlarmSoundKind::system);
    EXPECT_EQ(snacks->currentMessage(), u"This file is too big: choose one under 20 MB.");
    EXPECT_FALSE(section->busy());
    EXPECT_TRUE(section->tryButton()->isEnabled());

    // Takes the first notice away, so the message read next comes from the failed play.
    snacks->clear();
    plays->failSource = true;
    // The player's exception must end as a notice inside the section; if it got out, await would
    // throw it here.
    await(section->previewAlarmSound());
    EXPECT_FALSE(player->ringing());
    EXPECT_EQ(snacks->currentMessage(), u"This file can’t be used as a sound. Try an mp3, m4a or wav.");
}

TEST_F(AlarmSoundSectionTest, ClosingTheSectionStopsAPhaseEndAlarm)
{
    // Started on the player and not with the section's button, so closing must also stop an alarm
    // the section did not start.
    await(player->playFocusAlarm(AlarmSound{}, std::chrono::seconds(60)));
    ASSERT_TRUE(player->ringing());
    delete section;
    // Keeps TearDown from deleting the section a second time.
    section = nullptr;
    ASSERT_TRUE(spinUntil([&] { return !player->ringing(); }));
    EXPECT_EQ(plays->releases, 1);
}

} // namespace
} // namespace brivane
