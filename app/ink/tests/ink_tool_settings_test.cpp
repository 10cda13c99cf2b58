// Tool settings: the stored JSON with its clamps, kinds and legacy colours, swatch choices, and
// the store that restores them and writes them 400 ms after the last change.

#include "app/ink/tool_settings_store.h"
#include "platform/testing/test_support.h"

#include <QCoro/QCoroTimer>
#include <QMap>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brivane {
namespace {

using testing::fireTimer;

// Checks InkToolSettings as a value that is read from JSON, changed and written back, and then the
// ToolSettingsStore that ties it to the preferences. The settings tests load short JSON texts or
// call the setters and compare fields, the written text and the number of notifications. The store
// tests restore from preferences held in memory, change the settings and end the quiet time by
// firing the save timer themselves. That way they can tell a write caused by a change from one
// that restoring alone would cause.
InkToolSettings loaded(const char* json)
{
    InkToolSettings settings;
    settings.loadToolSettings(nlohmann::ordered_json::parse(json));
    return settings;
}

TEST(InkToolSettings, DefaultsAreWrittenInTheirKeyOrder)
{
    InkToolSettings settings;
    // Compares the whole text, so key order and number format count too: colours are unsigned
    // decimals (0xFF1F1F1F is 4280229663) and whole sizes carry no fraction, 14 and not 14.0. The
    // custom colours are left out while unset.
    EXPECT_EQ(settings.toolSettingsToJson(),
              "{\"penColor\":4280229663,\"highlighterColor\":2164260608,\"penType\":\"fountain\","
              "\"lineStyle\":\"solid\",\"penWidth\":2.5,\"highlighterWidth\":14,\"eraserMode\":\"partial\","
              "\"eraserRadius\":8,\"shapeRecognition\":true,\"scribbleErase\":true,\"fingerDrawing\":false,"
              "\"textFont\":\"sans\",\"textSize\":18,\"textBold\":false}");
    settings.customPenColor = 0xFF123456;
    settings.customHighlighterColor = 0x80123456;
    // Once set, the custom colours take a fixed place between the two current colours and the pen
    // type.
    EXPECT_TRUE(settings.toolSettingsToJson().startsWith(
        "{\"penColor\":4280229663,\"highlighterColor\":2164260608,\"customPenColor\":4279383126,"
        "\"customHighlighterColor\":2148676694,\"penType\""));
}

TEST(InkToolSettings, LoadingClampsNumbersAndIgnoresValuesOfTheWrongKind)
{
    // Numbers outside the range move to its nearest end: 100 becomes 30 and, on the next line, 0
    // becomes 0.5.
    EXPECT_EQ(loaded(R"({"penWidth": 100})").penWidth, 30.0);
    EXPECT_EQ(loaded(R"({"penWidth": 0})").penWidth, 0.5);
    // A number inside a string is not converted. The value is ignored and the default of 2.5
    // stays.
    EXPECT_EQ(loaded(R"({"penWidth": "3"})").penWidth, 2.5);
    EXPECT_EQ(loaded(R"({"textSize": 7})").textSize, 8.0);
    EXPECT_EQ(loaded(R"({"eraserRadius": 1})").eraserRadius, 2.0);
    EXPECT_EQ(loaded(R"({"highlighterWidth": 100.5})").highlighterWidth, 80.0);
    EXPECT_EQ(loaded(R"({"penType": "quill"})").penType, InkPenType::fountain);
    // Names are matched with their case, so "Marker" is as unknown as "quill" and the default type
    // stays.
    EXPECT_EQ(loaded(R"({"penType": "Marker"})").penType, InkPenType::fountain);
    EXPECT_EQ(loaded(R"({"penType": "marker", "lineStyle": "dotted"})").lineStyle, InkLineStyle::dotted);
    EXPECT_EQ(loaded(R"({"penColor": 2148606515})").penColor, 0x80112233);   // kept with its alpha
    EXPECT_EQ(loaded(R"({"penColor": 4280229663.5})").penColor, 0xFF1F1F1F); // no integer
    // A whole number reads as one however it was written; beyond 64 bits it is no colour.
    EXPECT_EQ(loaded(R"({"penColor": 4280229664.0})").penColor, 0xFF1F1F20);
    // The colour ends in 20 where the default ends in 1F, so a value that was wrongly ignored
    // would show up.
    EXPECT_EQ(loaded(R"({"penColor": 4.280229664e9})").penColor, 0xFF1F1F20);
    // This is 2^63, one more than a signed 64-bit integer can hold, so the default colour stays.
    EXPECT_EQ(loaded(R"({"penColor": 9223372036854775808})").penColor, 0xFF1F1F1F);
    // Negative integers are accepted and cut to their low 32 bits, which for -1 are all ones.
    EXPECT_EQ(loaded(R"({"penColor": -1})").penColor, 0xFFFFFFFF);
    EXPECT_EQ(loaded(R"({"penWidth": 3})").penWidth, 3.0); // an integer is a number too
    // A flag takes true or false only; the number 1 does not count as true.
    EXPECT_EQ(loaded(R"({"textBold": 1})").textBold, false);
    // The unknown eraser mode is skipped on its own, and the valid font in the same text is still
    // taken.
    EXPECT_EQ(loaded(R"({"eraserMode": "lasso", "textFont": "title"})").textFont, InkTextFont::title);
}

TEST(InkToolSettings, WrittenSettingsReadBackUnchanged)
{
    InkToolSettings settings;
    settings.penColor = 0xFF123456;
    settings.customPenColor = 0xFF123456;
    // The alpha is already 0x80, the value that loading gives to highlighter colours. With another
    // alpha the text would not read back unchanged.
    settings.customHighlighterColor = 0x80654321;
    settings.penType = InkPenType::marker;
    settings.lineStyle = InkLineStyle::dotted;
    // Needs all 16 digits: written with fewer it would read back as 0.7 and the comparison below
    // would fail.
    settings.penWidth = 0.7000000000000001;
    settings.highlighterWidth = 33.25;
    settings.eraserMode = InkEraserMode::stroke;
    settings.eraserRadius = 100;
    settings.shapeRecognition = false;
    settings.fingerDrawing = true;
    settings.textFont = InkTextFont::mono;
    settings.textSize = 12.5;
    settings.textBold = true;
    const QString text = settings.toolSettingsToJson();
    const InkToolSettings back = loaded(text.toUtf8().constData());
    // Writing the loaded settings again compares every stored key at once. The two checks after it
    // would catch a value that was already lost in the first text.
    EXPECT_EQ(back.toolSettingsToJson(), text);
    EXPECT_EQ(back.penWidth, 0.7000000000000001);
    EXPECT_EQ(back.customHighlighterColor, 0x80654321);
    EXPECT_TRUE(text.contains(QStringLiteral("\"eraserRadius\":100,"))) << text.toStdString();
}

TEST(InkToolSettings, HighlighterColoursAreMigrated)
{
    // 1728047931 is 0x66FFEB3B, an older highlighter colour that is replaced by the current
    // preset. Other colours, as on the next line, keep their RGB part and get the alpha 0x80.
    EXPECT_EQ(loaded(R"({"highlighterColor": 1728047931})").highlighterColor, 0x80FFFF00);
    EXPECT_EQ(loaded(R"({"highlighterColor": 4279383126})").highlighterColor, 0x80123456);
    const InkToolSettings preset = loaded(R"({"customHighlighterColor": 1728047931})");
    // A custom colour that turns into a preset is no longer custom, so the field is emptied.
    EXPECT_FALSE(preset.customHighlighterColor); // migrated onto a preset
    EXPECT_EQ(loaded(R"({"customHighlighterColor": 4279383126})").customHighlighterColor, 0x80123456);
    EXPECT_EQ(migrateHighlighterColor(std::nullopt), std::nullopt);
}

TEST(InkToolSettings, AnAbsentCustomPenColourClearsTheHeldOne)
{
    InkToolSettings settings;
    settings.customPenColor = 0xFF123456;
    int notified = 0;
    settings.addListener([&] { ++notified; });
    // Loading replaces the custom colour even when its key is absent; otherwise the old one would
    // survive from the settings held before. Listeners hear of the whole load once.
    settings.loadToolSettings(nlohmann::ordered_json::parse(R"({"penWidth": 3})"));
    EXPECT_FALSE(settings.customPenColor);
    EXPECT_EQ(notified, 1);
}

TEST(InkToolSettings, SwatchChoices)
{
    InkToolSettings settings;
    // Starts from a tool that has no colour, to show that choosing a swatch then switches to the
    // pen and remembers the eraser as the previous tool.
    settings.setCurrentTool(InkTool::eraser);
    settings.chooseSwatchColor(0xFF0288D1);
    EXPECT_EQ(settings.penColor, 0xFF0288D1);
    EXPECT_FALSE(settings.customPenColor);
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_EQ(settings.previousTool, InkTool::eraser);

    settings.setCurrentTool(InkTool::highlighter);
    // The alpha 0x12 is replaced by the highlighter's 0x80, giving 0x80345678. As that is no
    // preset, it is also kept as the custom colour.
    settings.chooseSwatchColor(0x12345678);
    EXPECT_EQ(settings.highlighterColor, 0x80345678);
    EXPECT_EQ(settings.customHighlighterColor, 0x80345678);
    EXPECT_EQ(settings.tool, InkTool::highlighter);

    settings.penInput = false;
    settings.setCurrentTool(InkTool::hand);
    // Pen colours become opaque, so alpha 0x00 turns into 0xFF.
    settings.chooseSwatchColor(0x00123456);
    EXPECT_EQ(settings.penColor, 0xFF123456);
    EXPECT_EQ(settings.customPenColor, 0xFF123456);
    EXPECT_EQ(settings.tool, InkTool::text); // no pen without pen input
    // Asking for the pen directly ends at the text tool as well, so the rule does not depend on
    // the swatches.
    settings.setCurrentTool(InkTool::pen);
    EXPECT_EQ(settings.tool, InkTool::text);
}

TEST(InkToolSettings, AdoptingATextBoxStyle)
{
    InkToolSettings settings;
    PageTextBox box;
    box.font = InkTextFont::mono;
    // Above the tool's limit, so the adopted size stops at 72 while the box itself may be larger.
    box.fontSize = 100;
    box.bold = true;
    box.colorArgb = 0x00D32F2F;
    settings.adoptTextBoxStyle(box);
    EXPECT_EQ(settings.textFont, InkTextFont::mono);
    EXPECT_EQ(settings.textSize, 72);
    EXPECT_TRUE(settings.textBold);
    EXPECT_EQ(settings.penColor, 0xFFD32F2F);
    EXPECT_FALSE(settings.customPenColor); // a preset
    // Adopting a style sets the colour but leaves the tool alone, unlike choosing a swatch.
    EXPECT_EQ(settings.tool, InkTool::pen);
}

TEST(InkToolSettings, TheInputSetupSetsTheThreeFlags)
{
    InkToolSettings settings;
    int notified = 0;
    settings.addListener([&] { ++notified; });
    settings.applyInputSetup(InputSetup::touch); // only mouseDraws changes
    EXPECT_FALSE(settings.mouseDraws);
    // The same setup a second time changes no flag and must not notify, so the count stays at 1.
    settings.applyInputSetup(InputSetup::touch);
    EXPECT_EQ(notified, 1);
    settings.applyInputSetup(InputSetup::keyboard);
    EXPECT_FALSE(settings.penInput);
    EXPECT_FALSE(settings.touchSetup);
    EXPECT_TRUE(settings.mouseDraws);
    // The keyboard setup takes pen input away, so the pen cannot stay the current tool. The flags
    // and the tool change together under a single notification.
    EXPECT_EQ(settings.tool, InkTool::text);
    EXPECT_EQ(notified, 2);
    settings.applyInputSetup(InputSetup::pen);
    EXPECT_TRUE(settings.penInput);
    EXPECT_FALSE(settings.touchSetup);
    EXPECT_FALSE(settings.mouseDraws);
    // Getting pen input back does not return to the pen: the tool stays where it was.
    EXPECT_EQ(settings.tool, InkTool::text);
    settings.toggleFingerDrawing(); // without the touch setup: on
    EXPECT_TRUE(settings.fingerDrawing);
    settings.toggleFingerDrawing(); // (on and not touch) is false: stays on
    EXPECT_TRUE(settings.fingerDrawing);
}

// Preferences in memory; reads answer on a later turn, like the platform's.
struct MemoryPreferences {
    QMap<QString, QString> values;
    QStringList writes;
    // The returned function points back to this object, so the preferences must outlive the store.
    // Assigning prefs = {} between cases is fine, as it empties the object in place.
    PreferenceReader reader()
    {
        // The key is taken by value so that it lives in the coroutine's own frame. A reference
        // could dangle once the coroutine has suspended.
        return [this](QString key) -> QCoro::Task<std::optional<QString>> {
            // Forces a real suspension, so a store that expected its answer within the same call
            // would fail.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            if (!values.contains(key))
                co_return std::nullopt;
            co_return values.value(key);
        };
    }
    PreferenceWriter writer()
    {
        return [this](QString key, QString value) {
            // Logs every write, repeated ones included, while the map shows just the last value.
            // This lets a test count the writes.
            writes << key;
            values.insert(key, value);
        };
    }
};

// The store is declared last and so destroyed first. It may still write a pending change while
// closing, and needs the settings and preferences for that.
class ToolSettingsStoreTest : public ::testing::Test {
protected:
    MemoryPreferences prefs;
    InkToolSettings settings;
    std::unique_ptr<ToolSettingsStore> store;

    // Waits for the asynchronous reads and then lets queued events run, so anything that restoring
    // sets off has happened before the test goes on. A delay of 60'000 ms keeps the timer from
    // running out during a test.
    void restore(int delayMs = 400)
    {
        store = std::make_unique<ToolSettingsStore>(settings, prefs.reader(), prefs.writer(), delayMs);
        brivane::testing::await(store->restoreToolSettings());
        brivane::testing::drainEvents();
    }
};

// The quiet time never runs out by itself here: the tests end it with fireTimer, when it runs.
TEST_F(ToolSettingsStoreTest, RestoringWritesNothingUntilTheFirstChange)
{
    for (const char* stored : {"", "[1,2]", "{\"penWidth\":2.5}", "not json"}) {
        prefs = {};
        // The empty string stands for a key that was never stored, not for a stored empty text.
        if (*stored)
            prefs.values.insert(kToolSettingsKey, stored);
        restore(60'000);
        fireTimer(store->saveTimer());
        EXPECT_TRUE(prefs.writes.isEmpty()) << stored;
        // Closing flushes pending changes, so the check is repeated afterwards: restoring alone
        // must leave nothing pending.
        store.reset();
        EXPECT_TRUE(prefs.writes.isEmpty()) << stored;
    }
}

TEST_F(ToolSettingsStoreTest, AnUnreadableTextIsReplacedByTheNextSave)
{
    // A change undone before the quiet time ends leaves the settings as restored: that writes
    // only when the stored text could not be read (a bare value never was a settings text).
    const struct {
        const char* stored;
        bool rewritten;
    } cases[] = {{"not json", true}, {"3", true}, {"\"pen\"", true}, {"[1,2]", false}, {"{}", false}};
    // The settings object is shared by all cases. Each case ends with the pen width back at 2.5,
    // so the next one starts from the same values.
    for (const auto& c : cases) {
        prefs = {};
        prefs.values.insert(kToolSettingsKey, c.stored);
        restore(60'000);
        // Going to 4 and back starts the quiet time, yet leaves nothing that differs from the
        // restored settings. Whether a write follows then depends on the stored text alone.
        settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 4; });
        settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 2.5; });
        fireTimer(store->saveTimer());
        EXPECT_EQ(prefs.writes.size(), c.rewritten ? 1 : 0) << c.stored;
        store.reset();
    }
}

TEST_F(ToolSettingsStoreTest, TheLegacyFingerSwitchIsCarriedOnlyByTheNextChange)
{
    // The old switch has a key of its own. With no tool settings stored, its value is taken over
    // into the settings.
    prefs.values.insert(kLegacyFingerDrawingKey, "true");
    restore(60'000);
    EXPECT_TRUE(settings.fingerDrawing);
    fireTimer(store->saveTimer());
    EXPECT_FALSE(prefs.values.contains(kToolSettingsKey));
    // An unrelated change is enough: the settings are written as one text, and the finger flag
    // goes along with the pen width.
    settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 4; });
    ASSERT_TRUE(fireTimer(store->saveTimer()));
    ASSERT_TRUE(prefs.values.contains(kToolSettingsKey));
    EXPECT_TRUE(prefs.values.value(kToolSettingsKey).contains("\"fingerDrawing\":true"));
}

TEST_F(ToolSettingsStoreTest, TwoChangesInQuickSuccessionWriteOnceAfterTheQuietTime)
{
    restore(60'000);
    QTimer& quiet = store->saveTimer();
    settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 4; });
    ASSERT_TRUE(quiet.isActive());
    const auto secondChange = [&] { settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 5; }); };
    EXPECT_TRUE(testing::restartsTimer(quiet, secondChange)) << "the second change starts the quiet time again";
    EXPECT_TRUE(prefs.writes.isEmpty());
    ASSERT_TRUE(fireTimer(quiet));
    EXPECT_EQ(prefs.writes.size(), 1);
    EXPECT_TRUE(prefs.values.value(kToolSettingsKey).contains("\"penWidth\":5"));
    // Gives a second write the chance to happen. The timer must be at rest and the count still 1.
    testing::drainEvents();
    EXPECT_FALSE(quiet.isActive());
    EXPECT_EQ(prefs.writes.size(), 1);
}

TEST_F(ToolSettingsStoreTest, ClosingFlushesAPendingChange)
{
    restore();
    settings.changeToolSettings([](InkToolSettings& s) { s.textBold = true; });
    // Destroyed well before the 400 ms are over. The write has to be done when the destructor
    // returns, as no events run before the check.
    store.reset();
    EXPECT_EQ(prefs.writes, QStringList{kToolSettingsKey});
}

} // namespace
} // namespace brivane
