/*
 * Tests the alarm sound in three stages: the JSON form of the stored choice, the notifier that
 * copies picked files and removes old copies, and the player that rings and stops. The notifier
 * works on real files in temporary folders, with preferences in memory and a registry that counts.
 * The fake player writes to a log shared with the test, and the stop timer is fired by hand
 * instead of waited for. The last two tests call the real Qt Multimedia functions, so their result
 * depends on the machine: one expects no default audio output, the other loads real files.
 */
#include "app/focus/alarm_player.h"
#include "app/focus/alarm_sound.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

namespace brivane {
namespace {

using std::chrono::seconds;
using testing::await;
using testing::spinUntil;

// --- Stored choice ---------------------------------------------------------------------------

struct SoundReadCase {
    // Becomes the end of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Must be well-formed JSON, because parse throws on anything else before alarmSoundFromJson is
    // reached. Wrong types and values are fine.
    const char* json;
    AlarmSound expected;
};

class AlarmSoundReadTest : public ::testing::TestWithParam<SoundReadCase> { };

TEST_P(AlarmSoundReadTest, Reads)
{
    EXPECT_EQ(alarmSoundFromJson(nlohmann::ordered_json::parse(GetParam().json)), GetParam().expected);
}

// The JSON texts below spell this value out again, because a raw literal cannot take in an array;
// change them together.
const char kUuid[] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Input that is not understood gives the default sound instead of an error. A custom entry is kept
// only if its file is the folder, a slash or backslash, a lower-case UUID and at most a short
// extension: ".mp3" passes, ".opusxy" with six letters turns the whole entry into the default. The
// doubled backslash in the raw text is a single one once parsed. For the system kind, a file and a
// name that is a number are dropped without harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmSoundReadTest,
    ::testing::Values(
        SoundReadCase{"none", R"({"kind":"none"})", AlarmSound{AlarmSoundKind::none, {}, {}, {}}},
        SoundReadCase{
            "custom",
            R"({"kind":"custom","name":"Bell.mp3","file":"alarm_sounds/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.mp3","ref":"r"})",
            AlarmSound{AlarmSoundKind::custom, QStringLiteral("Bell.mp3"),
                       QStringLiteral("alarm_sounds/") + QLatin1String(kUuid) + QStringLiteral(".mp3"),
                       QStringLiteral("r")}},
        SoundReadCase{
            "backslash_no_extension",
            R"({"kind":"custom","file":"alarm_sounds\\0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"})",
            AlarmSound{AlarmSoundKind::custom, {}, QStringLiteral("alarm_sounds\\") + QLatin1String(kUuid), {}}},
        SoundReadCase{"leaves_the_folder", R"({"kind":"custom","file":"alarm_sounds/../x"})", AlarmSound{}},
        SoundReadCase{"upper_case_uuid",
                      R"({"kind":"custom","file":"alarm_sounds/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"})", AlarmSound{}},
        SoundReadCase{"extension_too_long",
                      R"({"kind":"custom","file":"alarm_sounds/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.opusxy"})",
                      AlarmSound{}},
        SoundReadCase{"unknown_kind", R"({"kind":"bell","name":"x"})", AlarmSound{}},
        SoundReadCase{"kind_not_text", R"({"kind":1})", AlarmSound{}},
        SoundReadCase{"file_dropped_for_system", R"({"kind":"system","file":"/etc/passwd","name":5})", AlarmSound{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlarmSoundJson, WritesOnlyPresentFieldsInOrder)
{
    // Absent fields are left out, not written as null, so the default sound is its kind alone.
    EXPECT_EQ(alarmSoundToJson(AlarmSound{}).dump(), R"({"kind":"system"})");
    // Compares the whole text, so the order counts too. With nlohmann's plain json type the keys
    // would be sorted as file, kind, name; ordered_json keeps the order of insertion.
    EXPECT_EQ(alarmSoundToJson(AlarmSound{AlarmSoundKind::custom, QStringLiteral("a"), QStringLiteral("f"), {}}).dump(),
              R"({"kind":"custom","name":"a","file":"f"})");
}

TEST(AlarmSoundJson, ExtensionOfThePickedName)
{
    // The extension starts at the last dot and is put in lower case, so "a.b.Wav" gives ".wav".
    // One that is too long, such as ".opusxyz", gives an empty text rather than a shortened
    // extension, and so does a name like ".hidden".
    const std::pair<const char*, const char*> cases[] = {{"Lecture.MP3", ".mp3"}, {"a.b.Wav", ".wav"},
                                                         {"song.opusxyz", ""},    {"noextension", ""},
                                                         {".hidden", ""},         {"x.opus", ".opus"}};
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(alarmSoundExtension(QString::fromLatin1(name)), QString::fromLatin1(extension)) << name;
}

// --- Custom files ----------------------------------------------------------------------------

using testing::MemoryPreferences;

// Numbers its refs in the order of registration, so a test can tell from "ref1" or "ref2" which
// sound was given back.
class CountingRegistry final : public AlarmSoundRegistry {
public:
    QCoro::Task<std::optional<QString>> registerSound(QString, QString) override
    {
        // Thrown before the count goes up, so a refused sound uses no number.
        if (refuse)
            throw std::runtime_error("refused");
        co_return QStringLiteral("ref%1").arg(++registered);
    }
    QCoro::Task<> unregisterSound(QString ref) override
    {
        unregistered << ref;
        co_return;
    }
    bool refuse = false;
    int registered = 0;
    QStringList unregistered;
};

// Runs the real notifier on two folders: originals are made in one and copies land in the other,
// so an original is never counted as a copy.
class CustomAlarmSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && picked.isValid());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            alarmSoundRegistryProvider.overrideWithValue(std::shared_ptr<AlarmSoundRegistry>(registry)),
            alarmSoundBaseDirectoryProvider.overrideWithValue(data.path())});
    }
    std::shared_ptr<AlarmSoundChoiceNotifier> choice() { return container->readNotifier(alarmSoundChoiceProvider); }
    QString pickedFile(const QString& name, qint64 size)
    {
        QFile file(QDir(picked.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing content, so even a file at the size limit is quick to
        // make.
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    }
    QStringList copies() const
    {
        // A folder that does not exist lists as empty, so this also works before the first copy is
        // made.
        return QDir(QDir(data.path()).filePath(QStringLiteral("alarm_sounds"))).entryList(QDir::Files);
    }

    // Declared before the container, so the folders are removed only after the container is gone.
    QTemporaryDir data;
    QTemporaryDir picked;
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<CountingRegistry> registry = std::make_shared<CountingRegistry>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(CustomAlarmSoundTest, TwentyMebibytesIsTheLargestFile)
{
    // A file of exactly the limit is still accepted; the second half of the test adds one byte.
    await(choice()->addCustomAlarmSound(pickedFile(QStringLiteral("Lecture.MP3"), kMaxAlarmSoundBytes),
                                        QStringLiteral("Lecture.MP3")));
    const AlarmSound chosen = container->read(alarmSoundChoiceProvider);
    EXPECT_EQ(chosen.kind, AlarmSoundKind::custom);
    // The copy's name is generated, so the test can check its form but not its exact text.
    EXPECT_TRUE(customAlarmFilePattern().match(*chosen.file).hasMatch()) << chosen.file->toStdString();
    EXPECT_TRUE(chosen.file->endsWith(QStringLiteral(".mp3")));
    EXPECT_EQ(chosen.ref, QStringLiteral("ref1"));
    // Reads the text as it lies in the preferences, which shows that the whole choice, with its
    // file and ref, survives being written and read again.
    EXPECT_EQ(alarmSoundFromJson(nlohmann::ordered_json::parse(
                  preferences->values.value(QString::fromLatin1(kAlarmSoundKey)).toStdString())),
              chosen);

    // Written as try and catch because the kind of failure matters as well as the throw.
    // ADD_FAILURE is reached only if nothing was thrown.
    try {
        await(choice()->addCustomAlarmSound(pickedFile(QStringLiteral("big.wav"), kMaxAlarmSoundBytes + 1),
                                            QStringLiteral("big.wav")));
        ADD_FAILURE() << "a file above the limit was taken";
    } catch (const AlarmSoundException& error) {
        EXPECT_EQ(error.failure(), AlarmSoundFailure::tooLarge);
    }
    // Still the one copy from the first call: the refused file added none and did not cost the
    // earlier choice its copy.
    EXPECT_EQ(copies().size(), 1);
}

TEST_F(CustomAlarmSoundTest, ReplacingOrLeavingACustomSoundDeletesItsCopy)
{
    await(choice()->addCustomAlarmSound(pickedFile(QStringLiteral("one"), 10), QStringLiteral("one")));
    const QStringList first = copies();
    await(choice()->addCustomAlarmSound(pickedFile(QStringLiteral("two.ogg"), 10), QStringLiteral("two.ogg")));
    ASSERT_EQ(copies().size(), 1);
    // There is one copy before and one after, so only the changed name proves that the file was
    // replaced.
    EXPECT_NE(copies(), first);
    // Only the replaced sound is given back; "ref2" belongs to the sound in use.
    EXPECT_EQ(registry->unregistered, QStringList{QStringLiteral("ref1")});

    await(choice()->chooseStandardAlarmSound(AlarmSoundKind::none));
    // Leaving the custom kind removes the last copy, and it has to be gone by the time the awaited
    // call returns.
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(container->read(alarmSoundChoiceProvider).kind, AlarmSoundKind::none);
}

TEST_F(CustomAlarmSoundTest, RefusedOrMissingFilesAreUnreadable)
{
    registry->refuse = true;
    try {
        await(choice()->addCustomAlarmSound(pickedFile(QStringLiteral("a.mp3"), 10), QStringLiteral("a.mp3")));
        ADD_FAILURE() << "a refused file was taken";
    } catch (const AlarmSoundException& error) {
        // The registry threw a plain runtime_error, so the notifier has to translate it into its
        // own exception type.
        EXPECT_EQ(error.failure(), AlarmSoundFailure::unreadable);
    }
    // A refused sound may leave no copy behind, since no stored choice would point to it.
    EXPECT_TRUE(copies().isEmpty());
    try {
        await(choice()->addCustomAlarmSound(QDir(picked.path()).filePath(QStringLiteral("gone.mp3")),
                                            QStringLiteral("gone.mp3")));
        ADD_FAILURE() << "a missing file was taken";
    } catch (const AlarmSoundException& error) {
        EXPECT_EQ(error.failure(), AlarmSoundFailure::unreadable);
    }
    // Neither failure may touch the choice, so it is still the default.
    EXPECT_EQ(container->read(alarmSoundChoiceProvider), AlarmSound{});
}

TEST_F(CustomAlarmSoundTest, AStoredChoiceReadAfterAChoiceIsIgnored)
{
    // The stored kind and the one chosen next differ, so a stored value that won would show up as
    // none.
    preferences->values.insert(QString::fromLatin1(kAlarmSoundKey), QStringLiteral(R"({"kind":"none"})"));
    await(choice()->chooseStandardAlarmSound(AlarmSoundKind::system));
    // Gives a read that is still under way the chance to arrive before the choice is checked.
    testing::drainEvents();
    EXPECT_EQ(container->read(alarmSoundChoiceProvider), AlarmSound{});
}

// --- Player ----------------------------------------------------------------------------------

struct PlayerLog {
    QStringList sources;
    int plays = 0;
    int releases = 0;
    // Makes setSource note the path and then throw, so a test sees the attempt as well as the
    // failure.
    bool failSource = false;
};

// Holds nothing but the shared log, so the counts outlast each player and add up over all that one
// AlarmPlayer makes.
class FakeLoopingPlayer final : public LoopingAudioPlayer {
public:
    explicit FakeLoopingPlayer(std::shared_ptr<PlayerLog> log)
        : log_(std::move(log))
    {
    }
    QCoro::Task<> setSource(QString path) override
    {
        log_->sources << path;
        if (log_->failSource)
            throw std::runtime_error("not a sound");
        co_return;
    }
    QCoro::Task<> setLoopingForever() override { co_return; }
    void play() override { ++log_->plays; }
    QCoro::Task<> release() override
    {
        ++log_->releases;
        co_return;
    }

private:
    std::shared_ptr<PlayerLog> log_;
};

class AlarmPlayerTest : public ::testing::Test {
protected:
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
    // The folder need not exist: the fake opens nothing, and the path is only joined with a
    // sound's relative file.
    AlarmPlayer player{[log = log] { return std::make_unique<FakeLoopingPlayer>(log); }, QStringLiteral("/data")};
    // Finds the timer by its object name among the player's children; null when there is none.
    QTimer* stopTimer() { return player.findChild<QTimer*>(QStringLiteral("alarmStopTimer")); }
};

TEST_F(AlarmPlayerTest, ASixSecondTryEndsRingingByItself)
{
    await(player.playFocusAlarm(AlarmSound{}, seconds(6)));
    EXPECT_TRUE(player.ringing());
    EXPECT_EQ(log->sources, QStringList{QString::fromLatin1(kSystemAlarmSoundResource)});
    EXPECT_EQ(log->plays, 1);
    ASSERT_TRUE(stopTimer());
    // Six seconds, in the milliseconds that QTimer uses.
    EXPECT_EQ(stopTimer()->interval(), 6000);
    ASSERT_TRUE(testing::fireTimer(*stopTimer()));
    // The stop triggered by the timer is asynchronous, so the event loop runs until the ringing
    // has ended.
    EXPECT_TRUE(spinUntil([&] { return !player.ringing(); }));
    EXPECT_EQ(log->releases, 1);
}

TEST_F(AlarmPlayerTest, UnplayableSoundsNeverRing)
{
    // Two sounds with nothing to play: the none kind, and a custom one that has a name but no
    // file.
    for (const AlarmSound& sound : {AlarmSound{AlarmSoundKind::none, {}, {}, {}},
                                    AlarmSound{AlarmSoundKind::custom, QStringLiteral("x"), {}, {}}}) {
        await(player.playFocusAlarm(sound, seconds(60)));
        EXPECT_FALSE(player.ringing());
    }
    // Checks that the player was not even given a source, which a ringing flag of false alone
    // would not show.
    EXPECT_TRUE(log->sources.isEmpty());
}

TEST_F(AlarmPlayerTest, ANewPlayStopsTheOldAndAFailureReleases)
{
    const AlarmSound custom{AlarmSoundKind::custom, {}, QStringLiteral("alarm_sounds/a.mp3"), {}};
    await(player.playFocusAlarm(AlarmSound{}, seconds(60)));
    await(player.playFocusAlarm(custom, seconds(60)));
    // The one release belongs to the first player, let go when the second play began.
    EXPECT_EQ(log->releases, 1);
    EXPECT_EQ(log->sources.last(), QStringLiteral("/data/alarm_sounds/a.mp3"));
    EXPECT_TRUE(player.ringing());

    log->failSource = true;
    EXPECT_THROW(await(player.playFocusAlarm(custom, seconds(60))), std::runtime_error);
    EXPECT_FALSE(player.ringing());
    // Three in all: the first player, the second one ended by the failing play, and the failing
    // player itself.
    EXPECT_EQ(log->releases, 3);
    // Either no timer or a stopped one will do. One left running from the second play could cut a
    // later ring short.
    EXPECT_TRUE(!stopTimer() || !stopTimer()->isActive());
}

// A system without an audio output: the factory makes no player, and a play rings nothing,
// throws nothing and still ends the ring before it.
TEST(AlarmPlayerWithoutOutput, RingsNothingAndStopsTheRingBefore)
{
    auto log = std::make_shared<PlayerLog>();
    // The factory captures this by reference, so one AlarmPlayer can have an output for its first
    // play and none for its second.
    bool outputPresent = true;
    AlarmPlayer player{[log, &outputPresent]() -> std::unique_ptr<LoopingAudioPlayer> {
                           if (!outputPresent)
                               return nullptr;
                           return std::make_unique<FakeLoopingPlayer>(log);
                       },
                       QString()};
    int ringingChanges = 0;
    QObject::connect(&player, &AlarmPlayer::ringingChanged, [&](bool) { ++ringingChanges; });
    await(player.playFocusAlarm(AlarmSound{}, seconds(60)));
    ASSERT_TRUE(player.ringing());

    outputPresent = false;
    EXPECT_NO_THROW(await(player.playFocusAlarm(AlarmSound{}, seconds(60))));
    EXPECT_FALSE(player.ringing());
    // On with the first play and off when the second ends it; a play that gets no player must not
    // report a ring of its own.
    EXPECT_EQ(ringingChanges, 2);
    EXPECT_EQ(log->releases, 1);
    EXPECT_EQ(log->plays, 1);
    // Holds whether the player removed its timer or only stopped it.
    for (QTimer* timer : player.findChildren<QTimer*>(QStringLiteral("alarmStopTimer")))
        EXPECT_FALSE(timer->isActive());
}

// The tests run with no sound server: the real module finds no output, so the app's player
// never reaches Qt Multimedia's audio thread.
TEST(MultimediaAlarmPlayer, WithoutAnAudioOutputNothingIsMadeOrRung)
{
    EXPECT_FALSE(hasDefaultAudioOutput());
    // The missing output is reported as a null player and not as an exception, the same answer the
    // factory in the test above gives.
    EXPECT_FALSE(makeAudibleLoopingPlayer());
    AlarmPlayer player{makeAudibleLoopingPlayer, QString()};
    EXPECT_NO_THROW(await(player.playFocusAlarm(AlarmSound{}, seconds(60))));
    EXPECT_FALSE(player.ringing());
}

// The real player on Qt Multimedia: the bundled chime loads, a text file does not.
TEST(MultimediaAlarmPlayer, LoadsTheBundledChimeAndRefusesText)
{
    // Qt Multimedia picks its backend when it is first used, so the variable must be set before a
    // player is made.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    {
        // The inner block destroys the first player before the second one is made.
        auto player = makeMultimediaLoopingPlayer();
        EXPECT_NO_THROW(await(player->setSource(QString::fromLatin1(kSystemAlarmSoundResource))));
        await(player->release());
    }
    QTemporaryDir folder;
    // The name has a sound's extension while the content is text, so only loading the file can
    // reveal it.
    QFile text(folder.filePath(QStringLiteral("notes.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are lecture notes, not a sound.\n");
    // Closing writes out what QFile has buffered, so the player finds the full text.
    text.close();
    auto player = makeMultimediaLoopingPlayer();
    // Any exception will do, because the test relies on the refusal and not on its type.
    EXPECT_ANY_THROW(await(player->setSource(text.fileName())));
}

} // namespace
} // namespace brivane
