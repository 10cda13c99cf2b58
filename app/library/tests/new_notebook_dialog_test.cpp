// The new-notebook dialog in an offscreen window: what each way of filling it gives (or that it
// gives nothing), which cover tile is marked, the papers it offers, and the cover photo copy
// that leaves the student's file alone.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/cover_picker.h"
#include "app/library/new_notebook_dialog.h"
#include "app/library/paper_picker.h"
#include "app/ui/theme/app_theme.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Joins the keys of all marked tiles, so two tiles marked at once read as "ocean,photo" and fail a
// comparison with a single key.
QString selectedKeys(const CoverPicker* picker)
{
    QStringList keys;
    for (const CoverPickerTile* tile : picker->selectedTiles())
        keys << tile->key();
    return keys.join(QLatin1Char(','));
}

// Holds one dialog at a time over a real picture file. The photo picker is replaced by one that
// answers with that file at once, so no system dialog opens.
class NewNotebookDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        photo = folder.filePath(QStringLiteral("holiday.png"));
        // A real image is written because the photo's path alone would give the dialog nothing to
        // load.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(photo));
        window.resize(900, 700);
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.show();
    }
    // Covers the dialog a test leaves open. A test that deletes its own either sets the pointer to
    // null, where delete does nothing, or opens the next one.
    void TearDown() override { delete dialog; }

    // Overwrites the pointer without deleting the dialog before it, so the caller deletes that one
    // first.
    NewNotebookDialog* open()
    {
        const QString path = photo;
        dialog =
            new NewNotebookDialog(&window, [path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; });
        dialog->show();
        return dialog;
    }
    // Clicks a cover tile by its key. Its assertions end only this helper and not the calling
    // test, as usual for googletest assertions in a function.
    void tap(const QString& coverKey)
    {
        CoverPickerTile* tile = dialog->coverPicker()->tile(coverKey);
        ASSERT_NE(tile, nullptr) << coverKey.toStdString();
        tile->click();
        // The photo comes through a coroutine, so its path may be set after the click has
        // returned. Going on too early would let the next tap or the create button overtake it.
        if (coverKey == QStringLiteral("photo")) {
            ASSERT_TRUE(spinUntil([&] { return dialog->photoPath().has_value(); }));
        }
    }

    // Declared ahead of the window and so destroyed after it: the photo file outlives the widgets
    // that may show it.
    QTemporaryDir folder;
    QString photo;
    QWidget window;
    NewNotebookDialog* dialog = nullptr;
};

// Each row taps its tiles in order, types a title and creates. The last tap wins, and a preset and
// a photo exclude each other, so either form.cover or form.coverImagePath is set, or neither.
TEST_F(NewNotebookDialogTest, EachWayOfFillingItGivesItsChoice)
{
    struct Case {
        const char* name;
        QStringList taps; // cover tiles in order
        QString typed;
        std::optional<QString> cover;
        // A flag instead of the path, which differs from run to run; it is turned into the
        // fixture's path where the form is compared.
        bool photo;
        QString title;
        QString selected;
    };
    const Case cases[] = {
        {"at once", {}, QString(), std::nullopt, false, QStringLiteral("Untitled"), QStringLiteral("none")},
        {"preset, then photo",
         {QStringLiteral("ocean"), QStringLiteral("photo")},
         QString(),
         std::nullopt,
         true,
         QStringLiteral("Untitled"),
         QStringLiteral("photo")},
        {"photo, then preset",
         {QStringLiteral("photo"), QStringLiteral("forest")},
         QString(),
         QStringLiteral("forest"),
         false,
         QStringLiteral("Untitled"),
         QStringLiteral("forest")},
        {"preset, then no cover",
         {QStringLiteral("sky"), QStringLiteral("none")},
         QString(),
         std::nullopt,
         false,
         QStringLiteral("Untitled"),
         QStringLiteral("none")},
        {"spaces around a word",
         {},
         QStringLiteral("  word  "),
         std::nullopt,
         false,
         QStringLiteral("word"),
         QStringLiteral("none")},
        {"only spaces",
         {},
         QStringLiteral("   "),
         std::nullopt,
         false,
         QStringLiteral("Untitled"),
         QStringLiteral("none")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (const QString& key : c.taps)
            tap(key);
        // The mark is read before creating, while the picker is still in use.
        EXPECT_EQ(selectedKeys(dialog->coverPicker()), c.selected);
        dialog->titleField()->setText(c.typed);
        dialog->createButton()->click();
        ASSERT_TRUE(dialog->choice().has_value());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const NewNotebookForm& form = *dialog->choice();
        EXPECT_EQ(form.title, c.title);
        EXPECT_EQ(form.cover, c.cover);
        EXPECT_EQ(form.coverImagePath, c.photo ? std::optional<QString>(photo) : std::nullopt);
        // No case touches the paper, so this is the default.
        EXPECT_EQ(form.pageTemplate, PageBackground::ruled);
        delete dialog;
        // Reset because TearDown deletes the pointer once more after the last case.
        dialog = nullptr;
    }
}

TEST_F(NewNotebookDialogTest, EnterInTheEmptyTitleCreatesAndTheCloseButtonGivesNothing)
{
    open();
    EXPECT_FALSE(dialog->titleField()->hasFocus()) << "the title is not focused on opening";
    dialog->titleField()->setFocus();
    // Sent straight to the field, so the test does not depend on an offscreen window getting the
    // keyboard from the system.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->titleField(), &enter);
    ASSERT_TRUE(dialog->choice().has_value());
    EXPECT_EQ(dialog->choice()->title, QStringLiteral("Untitled"));
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;

    open();
    // A cover is picked first to show that closing drops a choice already made, not just an
    // untouched form.
    tap(QStringLiteral("lilac"));
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->choice().has_value());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(NewNotebookDialogTest, ThePaperPickerOffersTheElevenTemplatesAndNoFileBackgrounds)
{
    open();
    std::vector<PageBackground> offered;
    for (const PaperTile* tile : dialog->paperPicker()->tiles())
        offered.push_back(tile->background());
    // The order is part of the check, and the tap below relies on it: index 1 is ruled, index 2 is
    // grid.
    const std::vector<PageBackground> expected{
        PageBackground::blank,         PageBackground::ruled,         PageBackground::grid,
        PageBackground::graph,         PageBackground::dotted,        PageBackground::plannerDaily,
        PageBackground::plannerWeekly, PageBackground::calendarMonth, PageBackground::timetable,
        PageBackground::cornell,       PageBackground::todo};
    EXPECT_EQ(offered, expected);

    PaperTile* grid = dialog->paperPicker()->tiles()[2];
    grid->click();
    EXPECT_TRUE(grid->isChecked());
    // Ruled was the default, so it has to lose its mark when another paper is chosen.
    EXPECT_FALSE(dialog->paperPicker()->tiles()[1]->isChecked());
    dialog->submit();
    EXPECT_EQ(dialog->choice()->pageTemplate, PageBackground::grid);

    const std::unique_ptr<AppLocalizations> italian = lookupAppTexts(QStringLiteral("it"));
    // A PDF background is not offered but still has a label.
    EXPECT_EQ(paperLabel(PageBackground::pdf, *italian), QStringLiteral("PDF"));
}

// "Sonnenuntergang" was cut to "Sonnenun…" in a tile as wide as its box: a long name widens its
// tile, the box centred above it, in every language.
TEST(CoverPickerTest, EveryCoverNameFitsItsTileWithTheBoxCentredAboveIt)
{
    // A new window and picker are built for each language, since the names and with them the tile
    // widths change.
    for (const char* language : {"en", "de", "es", "fr", "it", "pl", "pt", "ro"}) {
        SCOPED_TRACE(language);
        const std::shared_ptr<const AppLocalizations> texts(lookupAppTexts(QString::fromLatin1(language)));
        QWidget window;
        installAppTexts(&window, texts);
        installAppTheme(&window, lightAppTheme());
        auto* picker = new CoverPicker(*texts, &window);
        for (const CoverPickerTile* tile : picker->tiles()) {
            // Measures with the theme's small label font, on the understanding that the tile draws
            // its name in it.
            const QFontMetrics metrics(lightAppTheme().text.labelSmall.font());
            EXPECT_LE(metrics.horizontalAdvance(tile->text()), tile->width()) << tile->text().toStdString();
            const QRect box = tile->preview()->geometry();
            // QRect's right edge is the last pixel inside, hence the extra 1. In a tile 100 wide a
            // box from 20 to 79 leaves 20 on the left and 100 - 79 - 1 = 20 on the right. One
            // pixel of difference is allowed for an odd remainder.
            EXPECT_LE(std::abs(box.left() - (tile->width() - box.right() - 1)), 1) << tile->text().toStdString();
        }
    }
}

TEST(CoverPhotoTest, TheCoverIsADownsizedJpegCopyInTheTemporaryFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString original = home.filePath(QStringLiteral("wide.png"));
    QImage image(2400, 1000, QImage::Format_ARGB32);
    // Half transparent, so the source has an alpha channel that JPEG cannot store and the copy
    // must cope with.
    image.fill(QColor(20, 120, 200, 128));
    ASSERT_TRUE(image.save(original));
    // Hashing the whole file notices any changed byte, even where the picture would look the same.
    const auto digest = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest(original);
    // Only a path so far; the folder is not created here.
    const QString temporary = home.filePath(QStringLiteral("tmp"));

    std::optional<PickedFile> answer = PickedFile{original, QStringLiteral("wide.png")};
    ImportPickers pickers;
    // The picker reads the answer through a reference, so changing the variable below changes what
    // the next call gets.
    pickers.pickPhoto = [&answer](QWidget*) -> QCoro::Task<std::optional<PickedFile>> { co_return answer; };
    const std::optional<QString> copy = await(pickCoverPhoto(nullptr, pickers, [temporary] { return temporary; }));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(QFileInfo(*copy).absolutePath(), QDir(temporary).absolutePath());
    QImageReader reader(*copy);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // 2400 by 1000 is halved to 1200 by 500, which keeps the proportions.
    EXPECT_EQ(reader.size(), QSize(1200, 500));
    EXPECT_EQ(digest(original), before) << "the student's file is left as it was";

    // Cancelled, or not an image: nothing.
    answer.reset();
    EXPECT_FALSE(await(pickCoverPhoto(nullptr, pickers, [temporary] { return temporary; })).has_value());
    // The name claims a PNG but the bytes are text, so the content has to decide and not the
    // ending.
    const QString text = home.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    answer = PickedFile{text, QStringLiteral("notes.png")};
    EXPECT_FALSE(await(pickCoverPhoto(nullptr, pickers, [temporary] { return temporary; })).has_value());
    // Just the copy from the first call: the cancelled and the unreadable pick left no file
    // behind.
    EXPECT_EQ(QDir(temporary).entryList(QDir::Files).size(), 1);
}

} // namespace
} // namespace brivane
