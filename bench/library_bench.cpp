// Notebook covers without a cover of their own show their first page. A library grid shows many
// of them, and the same page again after each scroll or repaint, so the verdict is: painting 100
// first-page previews of one 500-stroke page at 200 pixels wide must cost at most 1.2 times
// painting those strokes once onto an image of the same size, in the same run. That holds only
// when the page is read once for all previews and its picture is painted once per size. The
// previews paint as their paint events do, into one painter; Qt's own cost of setting up a
// painter per widget is the same for any widget and is left out.

#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_lists.h"
#include "app/library/library_providers.h"
#include "app/library/notebooks_body.h"
#include "app/library/notebooks_screen.h"
#include "app/library/page_preview.h"
#include "app/library/search_repository.h"
#include "app/library/search_screen.h"
#include "app/library/tag_repository.h"
#include "app/notebook/stroke_painter.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "bench/handwriting_pages.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace brivane;

constexpr int kPreviews = 100;
constexpr int kStrokes = 500;
constexpr QSize kBox(200, 283); // an A4 page 200 pixels wide

NotebookPage firstPage()
{
    NotebookPage page;
    page.id = QStringLiteral("page");
    page.background = PageBackground::blank;
    return page;
}

NotebookSummary notebook(int index)
{
    NotebookSummary summary;
    summary.id = QStringLiteral("n%1").arg(index);
    summary.updatedAt = QDateTime::fromMSecsSinceEpoch(1000);
    return summary;
}

QImage boxImage()
{
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The reference: the page's strokes painted once at the previews' scale.
double paintStrokesOnce(const std::vector<StrokePtr>& strokes)
{
    QImage image = boxImage();
    QElapsedTimer clock;
    clock.start();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kBox.width() / 595.0, kBox.width() / 595.0);
    for (const StrokePtr& stroke : strokes)
        paintStroke(painter, *stroke);
    painter.end();
    const double elapsed = double(clock.nsecsElapsed());
    benchmark::DoNotOptimize(image.constBits());
    return elapsed;
}

// 100 covers of notebooks whose first page is the same page, in a fresh container each round
// (nothing read or painted before), loaded, then painted once each.
double paintPreviews(const std::vector<StrokePtr>& strokes)
{
    ProviderContainer container({
        firstPageProvider.overrideWith(
            [](Ref&, const QString&) { return AsyncValue<std::optional<NotebookPage>>::data(firstPage()); }),
        pagePreviewStrokesProvider.overrideWith(
            [strokes](Ref, PagePreviewKey) -> QCoro::Task<std::vector<StrokePtr>> { co_return strokes; }),
        pagePreviewTextBoxesProvider.overrideWith(
            [](Ref, PagePreviewKey) -> QCoro::Task<std::vector<TextBoxPtr>> { co_return {}; }),
        pagePreviewImagesProvider.overrideWith(
            [](Ref, PagePreviewKey) -> QCoro::Task<std::vector<ImagePtr>> { co_return {}; }),
    });
    QWidget window;
    std::vector<FirstPagePreview*> previews;
    for (int i = 0; i < kPreviews; ++i) {
        auto* preview = new FirstPagePreview(container, &window);
        preview->setGeometry(QRect(QPoint((i % 10) * kBox.width(), (i / 10) * kBox.height()), kBox));
        preview->setNotebook(notebook(i));
        previews.push_back(preview);
    }
    testing::spinUntil([&] {
        for (FirstPagePreview* preview : previews)
            if (!preview->preview() || preview->preview()->source()->content().strokes.size() != strokes.size())
                return false;
        return true;
    });
    // Each preview paints as its paint event does, into one image of the box's size.
    QImage image = boxImage();
    QElapsedTimer clock;
    clock.start();
    {
        QPainter painter(&image);
        for (FirstPagePreview* preview : previews)
            preview->preview()->source()->paint(painter, kBox, nullptr, kPageSheetRadius);
    }
    const double elapsed = double(clock.nsecsElapsed());
    benchmark::DoNotOptimize(image.constBits());
    return elapsed;
}

// The verdict: both take turns in each round, so both see the same machine; the best of each
// over the rounds is compared (limit 1.2).
void BM_HundredFirstPagePreviewsOverOnePaint(benchmark::State& state)
{
    const std::vector<StrokePtr> strokes = bench::handwritingPage(kStrokes);
    double bestPreviews = 1e30;
    double bestStrokes = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestStrokes = std::min(bestStrokes, paintStrokesOnce(strokes));
            bestPreviews = std::min(bestPreviews, paintPreviews(strokes));
        }
    }
    const double ratio = bestPreviews / bestStrokes;
    state.counters["previews_ms"] = bestPreviews / 1e6;
    state.counters["strokes_ms"] = bestStrokes / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("%d first-page previews of a %d-stroke page: %.2f ms; the strokes painted once: %.2f ms; "
                "ratio %.2f (limit 1.2) %s\n",
                kPreviews, kStrokes, bestPreviews / 1e6, bestStrokes / 1e6, ratio, ratio <= 1.2 ? "PASS" : "FAIL");
    if (ratio > 1.2)
        state.SkipWithError("100 first-page previews cost more than 1.2 times painting their strokes once");
}
BENCHMARK(BM_HundredFirstPagePreviewsOverOnePaint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The notebooks screen of a large library: its first full layout (every section, tile and
// target placed and their layouts run) for 1,000 notebooks and 100 folders must cost at most
// 1.5 times creating and placing as many bare SurfaceCards as it built tiles, in the same run.
// The screen builds only the tiles within reach of the part shown, so the cards are as many as
// that, not one per notebook and folder.
constexpr int kLibraryNotebooks = 1000;
constexpr int kLibraryFolders = 100;
constexpr QSize kLibraryWindow(1440, 900);

void prepareWindow(QWidget& window)
{
    window.resize(kLibraryWindow);
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.show();
}

double layOutBareCards(int count)
{
    QWidget window;
    prepareWindow(window);
    auto* content = new QWidget(&window);
    content->hide();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        auto* card = new SurfaceCard(nullptr, content);
        card->setGeometry((i % 6) * 230, (i / 6) * 290, 220, 280);
    }
    content->setGeometry(window.rect());
    content->show();
    QCoreApplication::sendPostedEvents();
    return double(clock.nsecsElapsed());
}

double layOutLibraryScreen(int& tiles)
{
    std::vector<NotebookListEntry> notebooks;
    for (int i = 0; i < kLibraryNotebooks; ++i) {
        NotebookListEntry entry;
        entry.id = QStringLiteral("n%1").arg(i);
        entry.title = QStringLiteral("Notebook %1").arg(i);
        entry.updatedAt = QDateTime::fromMSecsSinceEpoch(1000LL * (kLibraryNotebooks - i));
        entry.createdAt = entry.updatedAt;
        entry.cover = QStringLiteral("ocean");
        notebooks.push_back(entry);
    }
    std::vector<FolderItem> folders;
    for (int i = 0; i < kLibraryFolders; ++i) {
        FolderItem folder;
        folder.id = QStringLiteral("f%1").arg(i);
        folder.name = QStringLiteral("Folder %1").arg(i);
        folders.push_back(folder);
    }
    ProviderContainer container({
        notebookListProvider.overrideWithValue(notebooks),
        folderListProvider.overrideWithValue(folders),
        tagListProvider.overrideWithValue(std::vector<TagItem>{}),
        notebookPageCountsProvider.overrideWithValue(QHash<QString, int>{}),
    });
    QWidget window;
    prepareWindow(window);
    // Hidden, the screen takes the lists without building anything for them.
    auto* screen = new NotebooksScreen(container, std::nullopt, &window);
    screen->hide();
    screen->setGeometry(window.rect());
    testing::spinUntil([&] { return screen->frame().notebooks.hasValue() && !screen->frame().folders.empty(); });
    QElapsedTimer clock;
    clock.start();
    screen->show();
    QCoreApplication::sendPostedEvents();
    const double elapsed = double(clock.nsecsElapsed());
    tiles = int(screen->body()->notebookTiles().size() + screen->body()->folderTiles().size());
    return elapsed;
}

void BM_LibraryScreenFirstLayoutOverBareCards(benchmark::State& state)
{
    double bestScreen = 1e30;
    double bestCards = 1e30;
    int tiles = 0;
    layOutLibraryScreen(tiles); // how many tiles the first layout builds
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            bestCards = std::min(bestCards, layOutBareCards(tiles));
            int built = 0;
            bestScreen = std::min(bestScreen, layOutLibraryScreen(built));
            tiles = std::max(tiles, built);
        }
    }
    const double ratio = bestScreen / bestCards;
    state.counters["screen_ms"] = bestScreen / 1e6;
    state.counters["cards_ms"] = bestCards / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("first layout of the notebooks screen with %d notebooks and %d folders (%d tiles built): %.2f ms; %d "
                "bare cards: %.2f ms; ratio %.2f (limit 1.5) %s\n",
                kLibraryNotebooks, kLibraryFolders, tiles, bestScreen / 1e6, tiles, bestCards / 1e6, ratio,
                ratio <= 1.5 && tiles > 0 ? "PASS" : "FAIL");
    if (tiles == 0)
        state.SkipWithError("the screen built no tiles");
    else if (ratio > 1.5)
        state.SkipWithError("the screen's first layout costs more than 1.5 times as many bare cards");
}
BENCHMARK(BM_LibraryScreenFirstLayoutOverBareCards)->Unit(benchmark::kMillisecond)->Iterations(1);

// Full-text search over a large library: searchEverything over 20,000 transcript segments and
// 5,000 page texts (typed, PDF and handwriting) must cost at most 1.3 times the same four ranked
// statements run on plain sqlite3 prepared statements against the same file, in the same run.
// The layer may add its hop to the database worker and the row conversion, but not repeat or
// widen the queries.
constexpr int kSearchSegments = 20000;
constexpr int kSearchTypedTexts = 2000;
constexpr int kSearchPdfTexts = 1500;
constexpr int kSearchInkTexts = 1500;
constexpr int kSearchPages = 2000;

// A fixed vocabulary; one segment or page text in about twenty holds the searched word.
QString searchText(quint32 seed, int words)
{
    static const char* const kWords[] = {
        "sole",    "mare",    "terra",    "vento",    "fuoco", "acqua",  "cielo",  "stella",  "pianeta", "orbita",
        "massa",   "energia", "forza",    "campo",    "onda",  "luce",   "ombra",  "tempo",   "spazio",  "moto",
        "legge",   "teorema", "calcolo",  "integra",  "serie", "limite", "numero", "valore",  "misura",  "grafico",
        "storia",  "impero",  "guerra",   "pace",     "re",    "regina", "popolo", "citta",   "lingua",  "parola",
        "cellula", "atomo",   "molecola", "reazione", "acido", "base",   "sale",   "metallo", "gas",     "liquido"};
    constexpr int kCount = int(sizeof(kWords) / sizeof(kWords[0]));
    QStringList parts;
    quint32 state = seed * 2654435761u + 12345u;
    for (int i = 0; i < words; ++i) {
        state = state * 1103515245u + 12345u;
        parts.append(QString::fromLatin1(kWords[(state >> 8) % kCount]));
    }
    if (seed % 20 == 0)
        parts[int(seed / 20) % words] = QStringLiteral("lunare");
    return parts.join(QLatin1Char(' '));
}

struct SearchSizes {
    int segments = kSearchSegments;
    int typed = kSearchTypedTexts;
    int pdf = kSearchPdfTexts;
    int ink = kSearchInkTexts;
    int pages = kSearchPages;
};

struct SearchLibrary {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    sqlite3* plain = nullptr;
    std::vector<sqlite3_stmt*> statements;
    SearchSizes sizes;

    explicit SearchLibrary(SearchSizes counts = {})
        : sizes(counts)
    {
        const QString root = folder.path();
        QDir(root).mkpath(QStringLiteral("tmp"));
        db = std::make_shared<AppDatabase>(openDatabaseConnection(
            DatabaseLocations{[root] { return root + QStringLiteral("/tmp"); }, [root] { return root; }}));
        testing::await(db->customStatement(QStringLiteral("SELECT 1"), {}, {}));
        const QByteArray path = (root + QStringLiteral("/varnelode.sqlite")).toUtf8();
        sqlite3_open_v2(path.constData(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(plain, "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000", nullptr, nullptr, nullptr);
        seed();
        for (const QString& sql : searchStatements()) {
            sqlite3_stmt* statement = nullptr;
            const QByteArray text = sql.toUtf8();
            sqlite3_prepare_v3(plain, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr);
            statements.push_back(statement);
        }
    }
    ~SearchLibrary()
    {
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
        sqlite3_close(plain);
    }

    void run(const char* sql, const std::function<void(sqlite3_stmt*)>& bind)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(plain, sql, -1, &statement, nullptr);
        bind(statement);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    static void bindText(sqlite3_stmt* statement, int index, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // Written on the plain connection in one transaction: the same triggers fill the indexes.
    void seed()
    {
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(plain,
                     "INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'Astronomia', 0, 'saved');"
                     "INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Fisica', 0, 0)",
                     nullptr, nullptr, nullptr);
        for (int i = 0; i < sizes.segments; ++i)
            run("INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', ?, ?, ?)",
                [i](sqlite3_stmt* statement) {
                    sqlite3_bind_int64(statement, 1, qint64(i) * 4000);
                    sqlite3_bind_int64(statement, 2, qint64(i) * 4000 + 3900);
                    bindText(statement, 3, searchText(quint32(i), 24));
                });
        for (int i = 0; i < sizes.pages; ++i)
            run("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n1', ?, 'ruled')",
                [i](sqlite3_stmt* statement) {
                    bindText(statement, 1, QStringLiteral("p%1").arg(i));
                    sqlite3_bind_int(statement, 2, i);
                });
        for (int i = 0; i < sizes.typed; ++i)
            run("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
                "VALUES (?, ?, 0, 0, 200, ?, 'sans', 14, 0)",
                [this, i](sqlite3_stmt* statement) {
                    bindText(statement, 1, QStringLiteral("t%1").arg(i));
                    bindText(statement, 2, QStringLiteral("p%1").arg(i % sizes.pages));
                    bindText(statement, 3, searchText(quint32(100000 + i), 40));
                });
        for (int i = 0; i < sizes.pdf; ++i)
            run("INSERT INTO pdf_page_texts (page_id, body) VALUES (?, ?)", [i](sqlite3_stmt* statement) {
                bindText(statement, 1, QStringLiteral("p%1").arg(i));
                bindText(statement, 2, searchText(quint32(200000 + i), 120));
            });
        for (int i = 0; i < sizes.ink; ++i)
            run("INSERT INTO ink_page_texts (page_id, body, signature) VALUES (?, ?, 'it|1')",
                [this, i](sqlite3_stmt* statement) {
                    bindText(statement, 1, QStringLiteral("p%1").arg(sizes.pages - 1 - i));
                    bindText(statement, 2, searchText(quint32(300000 + i), 30));
                });
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    }

    // The statements searchEverything runs, in its order.
    static QStringList searchStatements()
    {
        QStringList sql{QStringLiteral(
            "SELECT r.id AS owner, r.title AS title, s.start_ms AS at_ms, "
            "snippet(transcript_fts, 0, char(2), char(3), '…', 14) AS snip FROM transcript_fts "
            "JOIN transcript_segments s ON s.rowid = transcript_fts.rowid JOIN recordings r ON r.id = s.recording_id "
            "WHERE transcript_fts MATCH ? ORDER BY bm25(transcript_fts) LIMIT ?")};
        const std::pair<const char*, const char*> kinds[] = {
            {"page_text_fts", "page_texts"}, {"pdf_text_fts", "pdf_page_texts"}, {"ink_text_fts", "ink_page_texts"}};
        for (const auto& [fts, content] : kinds)
            sql.append(QStringLiteral("SELECT n.id AS owner, n.title AS title, p.page_index AS page, snippet(%1, 0, "
                                      "char(2), char(3), '…', 14) AS snip FROM %1 JOIN %2 t ON t.rowid = %1.rowid "
                                      "JOIN pages p ON p.id = t.page_id JOIN notebooks n ON n.id = p.notebook_id "
                                      "WHERE %1 MATCH ? ORDER BY bm25(%1) LIMIT ?")
                           .arg(QString::fromLatin1(fts), QString::fromLatin1(content)));
        return sql;
    }
};

// The four statements on the plain connection, every row read as the hits need it.
double searchPlain(SearchLibrary& library, const QString& typed, int& rows)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray expression = buildFtsQuery(typed).value_or(QString()).toUtf8();
    rows = 0;
    for (std::size_t kind = 0; kind < library.statements.size(); ++kind) {
        sqlite3_stmt* statement = library.statements[kind];
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, expression.constData(), int(expression.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 2, SearchRepository::kHitsPerKind);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto text = [statement](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                         sqlite3_column_bytes(statement, column));
            };
            QString owner = text(0);
            QString title = text(1);
            qint64 position = sqlite3_column_int64(statement, 2);
            QString snippet = text(3);
            benchmark::DoNotOptimize(owner);
            benchmark::DoNotOptimize(title);
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(snippet);
            ++rows;
        }
    }
    return double(clock.nsecsElapsed());
}

double searchTyped(SearchLibrary& library, const QString& typed, int& rows)
{
    SearchRepository repository(library.db);
    QElapsedTimer clock;
    clock.start();
    const QList<SearchHit> hits = testing::await(repository.searchEverything(typed));
    const double elapsed = double(clock.nsecsElapsed());
    rows = int(hits.size());
    return elapsed;
}

void BM_SearchEverythingOverPlainStatements(benchmark::State& state)
{
    SearchLibrary library;
    const QString typed = QStringLiteral("luna");
    double bestTyped = 1e30;
    double bestPlain = 1e30;
    int typedRows = 0;
    int plainRows = 0;
    for (auto _ : state) {
        for (int round = 0; round < 31; ++round) {
            // Both take turns, the order alternating, so both see the same caches.
            if (round % 2 == 0) {
                bestPlain = std::min(bestPlain, searchPlain(library, typed, plainRows));
                bestTyped = std::min(bestTyped, searchTyped(library, typed, typedRows));
            } else {
                bestTyped = std::min(bestTyped, searchTyped(library, typed, typedRows));
                bestPlain = std::min(bestPlain, searchPlain(library, typed, plainRows));
            }
        }
    }
    const double ratio = bestTyped / bestPlain;
    state.counters["search_ms"] = bestTyped / 1e6;
    state.counters["plain_ms"] = bestPlain / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("searchEverything over %d transcript segments and %d page texts: %.2f ms (%d hits); the four "
                "statements on plain sqlite3: %.2f ms (%d rows); ratio %.2f (limit 1.3) %s\n",
                kSearchSegments, kSearchTypedTexts + kSearchPdfTexts + kSearchInkTexts, bestTyped / 1e6, typedRows,
                bestPlain / 1e6, plainRows, ratio, ratio <= 1.3 ? "PASS" : "FAIL");
    if (typedRows != plainRows || typedRows != 4 * SearchRepository::kHitsPerKind)
        state.SkipWithError("the search and the plain statements found different rows");
    else if (ratio > 1.3)
        state.SkipWithError("searchEverything costs more than 1.3 times its statements on plain sqlite3");
}
BENCHMARK(BM_SearchEverythingOverPlainStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

// The search screen of a large library: from Return in the field until its 60 hits (30 typed,
// 30 PDF, over 10,000 typed and 1,000 PDF pages) are built and painted in a 1440 x 900 window,
// against the four ranked statements on plain sqlite3 in the same run. The screen may cost at
// most twice its queries: building and painting the hits must not outweigh finding them. The
// clock starts on the screen as the student sees it before Return (the query typed and painted)
// and stops once the window has painted the hits in its own frame, not in one forced after it.
constexpr SearchSizes kScreenLibrary{.segments = 0, .typed = 10000, .pdf = 1000, .ink = 0, .pages = 10000};
constexpr double kSearchScreenLimit = 2.0;

// Counts the paints that reach a list of hits, wherever in the window it is.
class HitListPaints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        count += event->type() == QEvent::Paint && qobject_cast<SearchHitList*>(receiver) != nullptr;
        return false;
    }
};

double searchOnScreen(SearchLibrary& library, const QString& typed, int& hits)
{
    ProviderContainer container({
        appDatabaseProvider.overrideWithValue(library.db),
        searchRepositoryProvider.overrideWithValue(std::make_shared<SearchRepository>(library.db)),
    });
    QWidget window;
    prepareWindow(window);
    auto* screen = new SearchScreen(container, QString(), {}, &window);
    screen->setGeometry(window.rect());
    screen->show();
    screen->field()->setText(typed);
    testing::drainEvents();
    screen->debounceTimer().stop(); // Return runs the search, not the pause after typing
    window.repaint();
    HitListPaints paints;
    qApp->installEventFilter(&paints);
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(screen->field(), "returnPressed");
    const auto shown = [&] {
        auto* list = qobject_cast<SearchResultsList*>(screen->body());
        return list ? list->count() : -1;
    };
    testing::spinUntil([&] { return shown() >= 0 && paints.count > 0; }, 60000);
    const double elapsed = double(clock.nsecsElapsed());
    qApp->removeEventFilter(&paints);
    hits = shown();
    return elapsed;
}

void BM_SearchScreenOverPlainStatements(benchmark::State& state)
{
    SearchLibrary library(kScreenLibrary);
    const QString typed = QStringLiteral("luna");
    double bestScreen = 1e30;
    double bestPlain = 1e30;
    int hits = 0;
    int rows = 0;
    for (auto _ : state) {
        for (int round = 0; round < 11; ++round) {
            if (round % 2 == 0) {
                bestPlain = std::min(bestPlain, searchPlain(library, typed, rows));
                bestScreen = std::min(bestScreen, searchOnScreen(library, typed, hits));
            } else {
                bestScreen = std::min(bestScreen, searchOnScreen(library, typed, hits));
                bestPlain = std::min(bestPlain, searchPlain(library, typed, rows));
            }
        }
    }
    const double ratio = bestScreen / bestPlain;
    state.counters["screen_ms"] = bestScreen / 1e6;
    state.counters["plain_ms"] = bestPlain / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("the search screen's %d hits over %d typed and %d PDF pages, built and painted: %.2f ms; the four "
                "statements on plain sqlite3: %.2f ms (%d rows); ratio %.2f (limit %.1f) %s\n",
                hits, kScreenLibrary.typed, kScreenLibrary.pdf, bestScreen / 1e6, bestPlain / 1e6, rows, ratio,
                kSearchScreenLimit, ratio <= kSearchScreenLimit ? "PASS" : "FAIL");
    if (hits != rows || hits != 2 * SearchRepository::kHitsPerKind)
        state.SkipWithError("the screen and the plain statements found different rows");
    else if (ratio > kSearchScreenLimit)
        state.SkipWithError("the search screen costs more than twice its statements on plain sqlite3");
}
BENCHMARK(BM_SearchScreenOverPlainStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
