/*
 * Shows one saved study material and turns what the student does with it into writes of its row.
 * The screen listens to the row; for each value that arrives showDoc picks the body that suits it
 * and either keeps the running one or has rebuildBody make a new one. The callbacks of quiz, deck,
 * map and review copy the current content, change their own part and hand the whole to
 * saveMaterial, while doc_ itself changes only when the row comes back. Dialogs and writes run as
 * detached coroutines that can end after the screen is gone, so they work on copies.
 */
#include "app/study/study_doc_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/concept_map_editor.h"
#include "app/study/content_report_dialog.h"
#include "app/study/read_aloud.h"
#include "app/study/study_flashcards.h"
#include "app/study/study_navigation.h"
#include "app/study/study_output_views.h"
#include "app/study/study_plain_text.h"
#include "app/study/study_quiz.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

// The app bar's icons are Material icons, but for the oral exam's microphone (Lucide).
constexpr char32_t kReviewGlyph = icons::material::eventRepeat;
constexpr char32_t kAskGlyph = icons::material::questionAnswer;
constexpr char32_t kOralGlyph = icons::mic;
constexpr char32_t kCopyGlyph = icons::material::contentCopy;
constexpr char32_t kMoreGlyph = icons::material::moreVert;

// The material a read-aloud bar reads, so that another material gets a fresh bar.
constexpr char kReadAloudKey[] = "materialId";

// Does nothing when the scope has no reporter. The handlers pass the scope and not the screen, so
// a failure is still reported after the screen has closed.
void reportStudyError(ProviderContainer& scope, std::exception_ptr error, const QString& label)
{
    if (auto reporter = scope.read(errorReporterProvider))
        reporter->reportError(error, QString(), label);
}

} // namespace

const Provider<std::shared_ptr<QRandomGenerator>> quizRandomProvider{
    [](Ref&) { return std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded()); }, KeepAlive::no,
    "quizRandom"};

// The material and leave are taken by value because the coroutine goes on after its caller has
// returned and, once leave has run, perhaps after the screen that supplied them is gone.
QCoro::Task<> confirmAndDeleteStudyDoc(QWidget* screen, ProviderContainer& scope, StudyDoc doc,
                                       std::function<void()> leave)
{
    const AppLocalizations* texts = findAppTexts(screen);
    if (!texts)
        co_return;
    StillShown shown(screen);
    auto* dialog = new CardDialog(screen);
    dialog->setTitle(texts->studyDeleteSheetTitle());
    auto* body = new QLabel(texts->studyDeleteSheetBody(doc.title));
    body->setWordWrap(true);
    dialog->setContent(body, 420);
    const ToolkitLabels labels = toolkitLabelsFor(QLocale(texts->localeName()));
    dialog->addAction(labels.cancel, ThemedButton::Kind::text, 0);
    dialog->addAction(labels.remove, ThemedButton::Kind::filled, 1);
    auto asking = awaitDialog(dialog);
    const int answer = co_await std::move(asking);
    // Only 1, the result given to the remove button, goes on. Cancel gives 0 and ends here, as
    // does a yes that comes when the screen is no longer shown.
    if (answer != 1 || !shown)
        co_return;
    // Read before leaving: the screen may be gone once it has left.
    const std::shared_ptr<StudyDocStore> store = scope.read(studyDocStoreProvider);
    // Leaving comes before the delete: the removed row would come back through the listener and
    // turn a screen still open into its empty body.
    if (leave)
        leave();
    auto removing = store->deleteStudyDoc(doc.id);
    co_await std::move(removing);
}

void copyStudyDocText(QWidget* screen, ProviderContainer& scope, const StudyDoc& doc)
{
    const AppLocalizations* texts = findAppTexts(screen);
    if (!texts)
        return;
    QGuiApplication::clipboard()->setText(studyMaterialToPlainText(*texts, doc));
    showAppMessage(&scope, screen, texts->lectureTextCopied(), 4000);
}

QCoro::Task<> renameStudyDocFromDialog(QWidget* screen, ProviderContainer& scope, StudyDoc doc)
{
    const AppLocalizations* texts = findAppTexts(screen);
    if (!texts)
        co_return;
    // The store is fetched before the prompt, so nothing after the wait needs the screen or the
    // scope.
    const std::shared_ptr<StudyDocStore> store = scope.read(studyDocStoreProvider);
    auto asking = promptForName(screen, doc.title, texts->rename());
    const std::optional<QString> title = co_await std::move(asking);
    if (!title)
        co_return;
    auto renaming = store->renameStudyDoc(doc.id, *title);
    co_await std::move(renaming);
}

StudyDocScreen::StudyDocScreen(ProviderContainer& scope, QString docId, std::function<void()> leave, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , docId_(std::move(docId))
    , leave_(std::move(leave))
{
    setObjectName(QStringLiteral("/study/:docId"));
    // The bar and its buttons are made before the row is listened to, because showDoc ends in
    // retranslate, which uses them all. The buttons start without tooltips; retranslate fills them
    // in.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    bar_ = new PushedPageBar(
        [this] {
            if (leave_)
                leave_();
        },
        this);
    review_ = appBarButton(glyphText(kReviewGlyph), QString(), bar_);
    ask_ = appBarButton(glyphText(kAskGlyph), QString(), bar_);
    oral_ = appBarButton(glyphText(kOralGlyph), QString(), bar_);
    copy_ = appBarButton(glyphText(kCopyGlyph), QString(), bar_);
    more_ = appBarButton(glyphText(kMoreGlyph), QString(), bar_);
    QFont lucide(fonts::lucide);
    lucide.setPixelSize(20);
    oral_->setFont(lucide);
    for (QToolButton* button : {review_, ask_, oral_, copy_, more_})
        bar_->addButton(button);
    column_->addWidget(bar_);
    connect(review_, &QToolButton::clicked, this, [this] { openReviewSheet(); });
    connect(ask_, &QToolButton::clicked, this, [this] { openAskAi(scope_, std::nullopt, docId_); });
    connect(oral_, &QToolButton::clicked, this, [this] { openOralExam(scope_, docId_); });
    connect(copy_, &QToolButton::clicked, this, [this] {
        if (doc_)
            copyStudyDocText(this, scope_, *doc_);
    });
    connect(more_, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        if (menu)
            menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
    });

    // The candidate lists stay loaded while the screen is open, so that a source opens at once.
    for (const StreamProvider<QList<StudySourceOption>>* options :
         {&transcriptSourceOptionsProvider, &pdfSourceOptionsProvider, &noteSourceOptionsProvider})
        keepWhileAlive(this, scope_.listen(*options, [](const auto&, const auto&) {}));
    // When the stream has no value to give, showDoc gets none and shows the empty body.
    keepWhileAlive(this,
                   scope_.listen(
                       studyDocProvider(docId_),
                       [this](const auto&, const AsyncValue<std::optional<StudyDoc>>& next) {
                           showDoc(next.valueOr(std::nullopt));
                       },
                       true));
    // Without a material so far, this gives the column its empty body and hides the buttons.
    if (!doc_)
        showDoc(std::nullopt);
}

// The days until the next review if the student gives this answer now. A material never reviewed
// counts from step 0. The step is read at each call, so the figure follows the row as last
// received.
int StudyDocScreen::reviewDays(ReviewAnswer answer) const
{
    const int step = doc_ && doc_->content.review ? doc_->content.review->x : 0;
    return nextReviewStep(step, answer).days;
}

// Null without texts or material. The menu is made afresh each time, as the report entry depends
// on the engine of the current material, and it deletes itself on closing, so no pointer to it may
// be kept.
QMenu* StudyDocScreen::buildMenu()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts || !doc_)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ToolkitLabels labels = toolkitLabelsFor(QLocale(texts->localeName()));
    menu->addAction(texts->rename(), this, [this] { runMenuValue(QStringLiteral("rename")); })
        ->setData(QStringLiteral("rename"));
    if (doc_->engine == GenerationEngine::cloud)
        menu->addAction(texts->aiReportAnswer(), this, [this] { runMenuValue(QStringLiteral("report")); })
            ->setData(QStringLiteral("report"));
    menu->addAction(labels.remove, this, [this] { runMenuValue(QStringLiteral("delete")); })
        ->setData(QStringLiteral("delete"));
    return menu;
}

// Carries out a menu entry by its value; an unknown value does nothing. The material is checked
// again because the row can vanish while the menu is open, and the engine because a caller other
// than the menu may pass the value.
void StudyDocScreen::runMenuValue(const QString& value)
{
    if (!doc_)
        return;
    // The error handlers capture the scope's address and not the screen, which may be gone when
    // the work ends.
    if (value == u"rename")
        runDetached(renameStudyDocFromDialog(this, scope_, *doc_), [scope = &scope_](std::exception_ptr error) {
            reportStudyError(*scope, error, QStringLiteral("study_save"));
        });
    else if (value == u"report" && doc_->engine == GenerationEngine::cloud)
        runDetached(openAiContentReport(this, &scope_, studyMaterialToPlainText(appTextsOf(this), *doc_),
                                        QStringLiteral("doc:") + enumName(aiOutputKindNames, doc_->kind),
                                        contentReportDialogFor(&scope_)),
                    [scope = &scope_](std::exception_ptr error) {
                        reportStudyError(*scope, error, QStringLiteral("content_report"));
                    });
    else if (value == u"delete")
        runDetached(confirmAndDeleteStudyDoc(this, scope_, *doc_, leave_), [scope = &scope_](std::exception_ptr error) {
            reportStudyError(*scope, error, QStringLiteral("study_save"));
        });
}

// Writes the whole content, so a caller starts from doc_->content and replaces only its own part;
// whatever it left out would be lost from the row.
void StudyDocScreen::saveMaterial(StudyMaterial material)
{
    if (!doc_)
        return;
    const std::shared_ptr<StudyDocStore> store = scope_.read(studyDocStoreProvider);
    // The write can end after the screen has closed; the error is then still reported, but no
    // message is shown.
    QPointer<StudyDocScreen> screen(this);
    ProviderContainer* scope = &scope_;
    // The interface does not wait for the write; a write that fails is reported and told, and
    // the screen goes on showing what the row holds.
    auto write = [](std::shared_ptr<StudyDocStore> store, QString id, StudyMaterial material) -> QCoro::Task<> {
        // The lambda captures nothing and takes its values as parameters, because captures live in
        // the lambda object, which is gone when saveMaterial returns, while parameters taken by
        // value live in the coroutine until it ends.
        auto saving = store->saveStudyMaterial(std::move(id), std::move(material));
        co_await std::move(saving);
    };
    runDetached(write(store, doc_->id, std::move(material)), [screen, scope](std::exception_ptr error) {
        reportStudyError(*scope, error, QStringLiteral("study_save"));
        if (screen)
            showAppMessage(scope, screen, appTextsOf(screen).somethingWentWrongTryLater(), 4000);
    });
}

void StudyDocScreen::applyReview(ReviewAnswer answer)
{
    if (!doc_)
        return;
    StudyMaterial material = doc_->content;
    material.review = reviewStudyDoc(material.review, answer, scope_.read(todayClockProvider)());
    saveMaterial(std::move(material));
}

// Score and schedule go into one write. Two writes in a row would both start from the same
// doc_->content, and the second would put the old score back.
void StudyDocScreen::finishQuiz(QuizScore score)
{
    if (!doc_)
        return;
    StudyMaterial material = doc_->content;
    material.score = score;
    material.review = reviewStudyDoc(material.review, reviewAnswerForScore(score), scope_.read(todayClockProvider)());
    saveMaterial(std::move(material));
}

void StudyDocScreen::openSourceRef(const SourceRef& ref)
{
    // With two sources the indexes 0 and 1 open and -1 or 2 is passed over, as a reference need
    // not fit the list of sources.
    if (!doc_ || ref.s < 0 || ref.s >= doc_->sources.size())
        return;
    openStudySourceAt(scope_, this, doc_->sources[ref.s], ref.at, ref.p);
}

// Offers the review for a body without a review card of its own. The card here gets no answer
// callback: the connections below close the sheet first and then apply the answer.
void StudyDocScreen::openReviewSheet()
{
    if (!doc_ || !window())
        return;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    QPointer<StudyDocScreen> screen(this);
    auto* card = new MaterialReviewCard(
        doc_->content.review, [this](ReviewAnswer answer) { return reviewDays(answer); }, nullptr, content);
    layout->addWidget(card);
    ModalBottomSheet* sheet = ModalBottomSheet::open(window(), content);
    // Both pointers are guarded because a click can find the sheet or the screen already deleted.
    QPointer<ModalBottomSheet> open(sheet);
    for (int i = 0; i < 3; ++i) {
        const auto answer = static_cast<ReviewAnswer>(i);
        connect(card->answerRow()->button(answer), &QAbstractButton::clicked, card, [screen, open, answer] {
            if (open)
                open->done(1);
            if (screen)
                screen->applyReview(answer);
        });
    }
}

// Needs a material, as it reads *doc_ at once. The callback runs later, when doc_ may hold another
// value or none, so it checks the index against the sources of that moment.
QWidget* StudyDocScreen::buildHeader()
{
    // Parented at once, so that it takes this window's theme and texts.
    return new StudyMaterialHeader(
        *doc_,
        [this](int index) {
            if (doc_ && index >= 0 && index < doc_->sources.size())
                openStudySourceAt(scope_, this, doc_->sources[index]);
        },
        this);
}

// Takes in a new value of the row. doc_ and bodyKind_ are set first because rebuildBody reads
// both; retranslate comes last and sets title and buttons for the new value. The kind alone does
// not decide the body: a quiz without questions or a deck without cards gets the map, if there is
// one, or else the text.
void StudyDocScreen::showDoc(std::optional<StudyDoc> doc)
{
    doc_ = std::move(doc);
    Body kind = Body::text;
    if (!doc_)
        kind = Body::none;
    else if (doc_->kind == AiOutputKind::quiz && !doc_->content.questions.isEmpty())
        kind = Body::quiz;
    else if (doc_->kind == AiOutputKind::flashcards && !doc_->content.cards.isEmpty())
        kind = Body::deck;
    else if (doc_->content.map)
        kind = Body::map;
    // A deck keeps its own copy while it is practised, and a quiz goes on with its run: the row
    // coming back must not restart them.
    // A map being edited keeps its view: the saved map comes back into the same editor.
    const bool keep = (kind == Body::deck || kind == Body::quiz || kind == Body::map) && kind == bodyKind_ && body_;
    // Stored only now, because keep compares the new kind with the old one.
    bodyKind_ = kind;
    if (keep && kind == Body::map) {
        if (auto* editor = body_->findChild<ConceptMapEditor*>())
            editor->setMap(*doc_->content.map);
    }
    if (keep && kind == Body::quiz) {
        if (auto* quiz = body_->findChild<QuizView*>())
            quiz->setQuestions(doc_->content.questions, doc_->content.score);
    }
    // The text and the empty body are made anew for each value. For the text this is how its
    // review card comes to show the new dates after an answer.
    if (!keep)
        rebuildBody();
    retranslate();
}

// Puts a body for bodyKind_ in place of the old one. Deleting the old body also takes it out of
// the column, and the guarded body_ turns null by itself.
void StudyDocScreen::rebuildBody()
{
    if (body_)
        delete body_.data();
    // The read-aloud bar goes with the text body, so any other kind removes it.
    if (bodyKind_ != Body::text)
        delete findChild<ReadAloudBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!doc_) {
        auto* empty = new QWidget(this);
        body_ = empty;
        column_->addWidget(empty, 1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QWidget* shown = nullptr;
    const auto openRef = [this](const SourceRef& ref) { openSourceRef(ref); };
    if (bodyKind_ == Body::quiz) {
        QPointer<StudyDocScreen> screen(this);
        shown = new QuizView(
            doc_->content.questions, buildHeader(), openRef,
            [screen](QuizScore score) {
                if (screen)
                    screen->finishQuiz(score);
            },
            doc_->content.score, scope_.read(quizRandomProvider));
        setSeeThroughScrollContent(scroll, shown);
        body_ = scroll;
        column_->addWidget(scroll, 1);
        return;
    }
    if (bodyKind_ == Body::deck) {
        const AppClock clock = scope_.read(todayClockProvider);
        QPointer<StudyDocScreen> screen(this);
        shown = new FlashcardSession(
            doc_->content.cards, buildHeader(), openRef,
            [screen](QList<Flashcard> cards) {
                // The deck outlives single values of the row, so the content is taken from doc_ at
                // the time of the change and only its cards are replaced. A review stored in the
                // meantime is kept that way.
                if (!screen || !screen->doc_)
                    return;
                StudyMaterial material = screen->doc_->content;
                material.cards = std::move(cards);
                screen->saveMaterial(std::move(material));
            },
            clock);
        setSeeThroughScrollContent(scroll, shown);
        body_ = scroll;
        column_->addWidget(scroll, 1);
        return;
    }
    // The map and the text go into the column without this scroll area. It is already a child of
    // the screen and would stay there unplaced if it were not deleted.
    delete scroll;
    if (bodyKind_ == Body::map) {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* header = new QWidget(column);
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(16, 0, 16, 8);
        headerLayout->addWidget(buildHeader());
        auto* hint = new QLabel(appTextsOf(this).studyMapHint(), header);
        // retranslate finds the hint by this name when the language changes.
        hint->setObjectName(QStringLiteral("conceptMapHint"));
        hint->setWordWrap(true);
        headerLayout->addWidget(hint);
        layout->addWidget(header);
        QPointer<StudyDocScreen> screen(this);
        auto* editor = new ConceptMapEditor(
            *doc_->content.map,
            [screen](ConceptMap map) {
                if (!screen || !screen->doc_)
                    return;
                StudyMaterial material = screen->doc_->content;
                material.map = std::move(map);
                screen->saveMaterial(std::move(material));
            },
            openRef, column);
        layout->addWidget(editor, 1);
        body_ = column;
        column_->addWidget(column, 1);
        return;
    }
    // Here the card applies the answer itself, as there is no sheet to close first.
    auto* footer = new MaterialReviewCard(
        doc_->content.review, [this](ReviewAnswer answer) { return reviewDays(answer); },
        [this](ReviewAnswer answer) { applyReview(answer); });
    auto* text = new StudyTextView(*doc_, buildHeader(), openRef, footer, this);
    body_ = text;
    // The read-aloud bar sits under the text and lives as long as the material is the same one,
    // so that a write of the row (a review) does not stop the reading.
    const QStringList chunks = readAloudChunks(appTextsOf(this), *doc_);
    ReadAloudBar* readAloud = findChild<ReadAloudBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (readAloud && readAloud->property(kReadAloudKey).toString() != doc_->id) {
        delete readAloud;
        readAloud = nullptr;
    }
    if (readAloud) {
        readAloud->setChunks(chunks);
        // The old body is gone but the read-aloud bar still has its place: with the page bar at 0
        // and the read-aloud bar at 1, the text goes in at 1 and moves the latter to 2.
        column_->insertWidget(column_->indexOf(readAloud), text, 1);
        return;
    }
    column_->addWidget(text, 1);
    readAloud = new ReadAloudBar(scope_, chunks, this);
    readAloud->setProperty(kReadAloudKey, doc_->id);
    column_->addWidget(readAloud);
}

// Also runs at the end of showDoc, so it must cope with doc_ being none: the title is then empty
// and the buttons are hidden.
void StudyDocScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(doc_ ? doc_->title : QString(), texts->localeName());
    const bool shown = doc_.has_value();
    // The text body has a review card at its foot and a finished quiz records a review by its
    // score, so this button is for a material with a map.
    review_->setVisible(shown && doc_->content.map && doc_->kind != AiOutputKind::quiz);
    for (QToolButton* button : {ask_, oral_, copy_, more_})
        button->setVisible(shown);
    review_->setToolTip(texts->studyReviewTodayTitle());
    ask_->setToolTip(texts->studyAskQuestion());
    oral_->setToolTip(texts->studyOralStart());
    copy_->setToolTip(texts->studyCopyText());
    more_->setToolTip(texts->moreActions());
    if (auto* hint = findChild<QLabel*>(QStringLiteral("conceptMapHint")))
        hint->setText(texts->studyMapHint());
}

} // namespace brivane
