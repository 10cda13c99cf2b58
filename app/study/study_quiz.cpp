/*
 * Runs a multiple-choice quiz as a small state machine whose widgets are replaced after each
 * change. Choosing an option records it and any mistake, advancing moves to the next question or
 * to the result, and restarting shuffles a given set of question indexes into a new run. Clicks
 * and keys end in these same methods, which change the members first and then call rebuild to draw
 * from them. Questions and options are handled as indexes into questions_, so shuffling leaves the
 * stored data in place. A finished run over the full set reports its score through a callback.
 */
#include "app/study/study_quiz.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/practice_view.h"
#include "app/study/study_output_views.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/themed_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brivane {

namespace {

const QColor kQuizAccent(0x7B, 0x7F, 0xD4);
const QColor kRight(0x5E, 0x8C, 0x73);
const QColor kTrophy(0xE8, 0xB0, 0x4A);
constexpr char32_t kTrophyGlyph = icons::trophy;
constexpr char32_t kSchoolGlyph = icons::graduationCap;
constexpr char32_t kReplayGlyph = icons::rotateCcw;
constexpr char32_t kRestartGlyph = icons::refreshCcw;
constexpr char32_t kCheckGlyph = icons::circleCheck;
constexpr char32_t kCancelGlyph = icons::circleX;

// Builds a style sheet colour that keeps its alpha, which QColor::name() would drop by default.
// kRight with 0.16 becomes "rgba(94, 140, 115, 0.16)".
QString rgba(QColor color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

QList<int> quizQuestionIndexes(int count)
{
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes.append(i);
    return indexes;
}

// Fisher-Yates shuffle in place, from the back: bounded(k) yields 0 to k - 1, and the drawn item
// moves to slot k - 1, which later rounds leave alone. With three items, k = 3 fills slot 2 from
// slots 0 to 2, then k = 2 fills slot 1 from slots 0 and 1. Lists of zero or one item draw no
// number at all.
void shuffleWith(QList<int>& list, QRandomGenerator& random)
{
    for (qsizetype k = list.size(); k >= 2; --k) {
        const auto j = static_cast<qsizetype>(random.bounded(static_cast<quint32>(k)));
        list.swapItemsAt(k - 1, j);
    }
}

QuizView::QuizView(QList<QuizQuestion> questions, QWidget* header, std::function<void(const SourceRef&)> onOpenSource,
                   std::function<void(QuizScore)> onScore, std::optional<QuizScore> lastScore,
                   std::shared_ptr<QRandomGenerator> random, QWidget* parent)
    : PracticeView(parent)
    , questions_(std::move(questions))
    , onOpenSource_(std::move(onOpenSource))
    , onScore_(std::move(onScore))
    , lastScore_(lastScore)
    , random_(random ? std::move(random) : std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded()))
{
    setObjectName(QStringLiteral("quizView"));
    setFocusPolicy(Qt::StrongFocus);
    // The order and the option lists must exist before rebuild runs, as it draws from both.
    order_ = shuffleQuizOrder(quizQuestionIndexes(static_cast<int>(questions_.size())));
    setUpPage(header);
    rebuild();
}

// Keeps the run going when the new list has the same number of questions, each with as many
// options as before, since the stored indexes then still fit. Option counts of 4, 4, 2 replaced by
// 4, 4, 2 keep position and choice; 4, 3, 2 starts over. Texts and answers are not compared.
void QuizView::setQuestions(QList<QuizQuestion> questions, std::optional<QuizScore> lastScore)
{
    bool same = questions.size() == questions_.size();
    for (qsizetype i = 0; same && i < questions.size(); ++i)
        same = questions[i].o.size() == questions_[i].o.size();
    // Replaced before restartQuiz runs, because the shuffle reads the option counts from
    // questions_.
    questions_ = std::move(questions);
    lastScore_ = lastScore;
    if (same)
        rebuild();
    else
        restartQuiz(quizQuestionIndexes(static_cast<int>(questions_.size())));
}

// Returns the shuffled question order and refills optionOrders_ as a side effect. The indexes may
// be a subset of the questions, as when mistakes are repeated; each must be valid in questions_.
QList<int> QuizView::shuffleQuizOrder(const QList<int>& indexes)
{
    // Option lists first, the order last, all from the one source: a seed repeats the quiz.
    optionOrders_.clear();
    for (int index : indexes) {
        QList<int> options = quizQuestionIndexes(static_cast<int>(questions_[index].o.size()));
        shuffleWith(options, *random_);
        // Keyed by the question's index, not by its place in the run, so the later shuffle of the
        // order does not affect the lookup.
        optionOrders_.insert(index, options);
    }
    QList<int> order = indexes;
    shuffleWith(order, *random_);
    return order;
}

// Takes the option's index in the stored question, not its place on screen. A second choice for
// the same question is ignored, so a question enters wrong_ at most once per run.
void QuizView::chooseQuizOption(int option)
{
    if (chosen_ || finished_ || position_ >= order_.size())
        return;
    chosen_ = option;
    const int question = order_[position_];
    if (option != questions_[question].a)
        wrong_.append(question);
    rebuild();
}

// Does nothing until the current question has been answered, so none can be skipped.
void QuizView::advanceQuiz()
{
    if (!chosen_ || finished_)
        return;
    if (position_ + 1 < order_.size()) {
        ++position_;
        chosen_.reset();
        rebuild();
        return;
    }
    finished_ = true;
    rebuild();
    // Repeating 2 mistakes out of 5 questions gives an order of 2 and reports nothing, so a
    // partial run does not pass for a result of the whole quiz. The callback comes after rebuild,
    // when the result is already drawn.
    if (order_.size() == questions_.size() && onScore_)
        onScore_(QuizScore{static_cast<int>(order_.size() - wrong_.size()), static_cast<int>(order_.size())});
}

void QuizView::restartQuiz(const QList<int>& indexes)
{
    // Runs before wrong_ is cleared, while the passed indexes are still needed. It also gives the
    // options of a repeated question a newly drawn order.
    order_ = shuffleQuizOrder(indexes);
    position_ = 0;
    chosen_.reset();
    wrong_.clear();
    finished_ = false;
    rebuild();
}

// Position, choice and mistakes live in members rather than in widgets, so drawing again in
// another language loses no progress.
void QuizView::retranslate()
{
    rebuild();
}

void QuizView::keyPressEvent(QKeyEvent* event)
{
    // Shift and the keypad flag are tolerated, so a capital letter or a keypad digit still counts.
    // Combinations with Ctrl, Alt or Meta go to the base class.
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    if (!plain || finished_ || position_ >= order_.size()) {
        PracticeView::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (chosen_) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            advanceQuiz();
            return;
        }
    } else {
        // Keys name the place on screen, which the shuffled list turns into a stored index. With
        // options 2, 0, 1, both B and 2 give place 1 and so choose stored option 0.
        const QList<int> options = optionOrders_.value(order_[position_]);
        int shown = -1;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            shown = key - Qt::Key_A;
        else if (key >= Qt::Key_1 && key <= Qt::Key_9)
            shown = key - Qt::Key_1;
        if (shown >= 0 && shown < options.size()) {
            chooseQuizOption(options[shown]);
            return;
        }
    }
    PracticeView::keyPressEvent(event);
}

// Draws the result page or the current question purely from the members. Without texts it returns
// before touching the present view.
void QuizView::rebuild()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const auto [view, column] = replaceView();
    // These refer to widgets of the replaced view. Clearing them all leaves null whatever the new
    // view lacks, such as retry_ after a run without mistakes.
    tiles_.clear();
    advance_ = nullptr;
    retry_ = nullptr;
    retake_ = nullptr;
    resultIcon_ = nullptr;
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    const QColor error = theme.scheme.error;

    if (finished_) {
        const int total = static_cast<int>(order_.size());
        const int right = total - static_cast<int>(wrong_.size());
        // The bounds are inclusive: 4 of 5 gives 0.8 and earns the trophy, 1 of 2 gives 0.5 and
        // the middle message. The zero check avoids a division by zero.
        const double ratio = total > 0 ? static_cast<double>(right) / total : 0;
        auto* box = new QWidget(view);
        auto* inner = new QVBoxLayout(box);
        resultIcon_ = new QLabel(glyphText(ratio >= 0.8 ? kTrophyGlyph : kSchoolGlyph), box);
        resultIcon_->setObjectName(ratio >= 0.8 ? QStringLiteral("trophy") : QStringLiteral("school"));
        QFont icons(fonts::lucide);
        icons.setPixelSize(40);
        resultIcon_->setFont(icons);
        resultIcon_->setAlignment(Qt::AlignCenter);
        resultIcon_->setStyleSheet(QStringLiteral("color: %1;").arg((ratio >= 0.8 ? kTrophy : kQuizAccent).name()));
        inner->addWidget(resultIcon_);
        auto* score = practiceLabel(texts->studyQuizScore(right, total), theme.text.headlineSmall, palette.title, box);
        score->setAlignment(Qt::AlignCenter);
        inner->addWidget(score);
        auto* message = practiceLabel(ratio >= 0.8       ? texts->studyQuizResultGreat()
                                          : ratio >= 0.5 ? texts->studyQuizResultGood()
                                                         : texts->studyQuizResultReview(),
                                      theme.text.bodyMedium, palette.secondaryText, box);
        message->setAlignment(Qt::AlignCenter);
        inner->addWidget(message);
        auto* card = new SurfaceCard(box, view);
        card->setPadding(24);
        column->addWidget(card);
        if (!wrong_.isEmpty()) {
            retry_ = new ThemedButton(texts->studyQuizRetryWrong(static_cast<int>(wrong_.size())),
                                      ThemedButton::Kind::filled, view);
            retry_->setIconGlyph(glyphText(kReplayGlyph));
            // Passes a copy, because restartQuiz clears wrong_ while its parameter is a reference.
            connect(retry_, &QAbstractButton::clicked, this, [this] { restartQuiz(QList<int>(wrong_)); });
            column->addWidget(retry_);
        }
        retake_ = new ThemedButton(texts->studyQuizRetake(), ThemedButton::Kind::outlined, view);
        retake_->setIconGlyph(glyphText(kRestartGlyph));
        connect(retake_, &QAbstractButton::clicked, this,
                [this] { restartQuiz(quizQuestionIndexes(static_cast<int>(questions_.size()))); });
        column->addWidget(retake_);
        for (int index : wrong_) {
            const QuizQuestion& question = questions_[index];
            auto* mistake = new QWidget(view);
            auto* lines = new QVBoxLayout(mistake);
            lines->addWidget(practiceLabel(question.q, theme.text.titleSmall, palette.title, mistake));
            if (question.a >= 0 && question.a < question.o.size())
                lines->addWidget(practiceLabel(texts->studyQuizCorrectAnswer(question.o[question.a]),
                                               theme.text.bodyMedium, kRight, mistake));
            if (question.w)
                lines->addWidget(new OpenSourceButton(*question.w, onOpenSource_, mistake));
            auto* mistakeCard = new SurfaceCard(mistake, view);
            mistakeCard->setPadding(16);
            column->addWidget(mistakeCard);
        }
        return;
    }

    const int index = order_[position_];
    const QuizQuestion& question = questions_[index];
    auto* top = new QHBoxLayout;
    top->addWidget(practiceLabel(texts->studyQuizQuestionProgress(position_ + 1, static_cast<int>(order_.size())),
                                 theme.text.labelLarge, palette.title, view));
    top->addStretch();
    if (position_ == 0 && lastScore_)
        top->addWidget(practiceLabel(texts->studyQuizLastResult(lastScore_->c, lastScore_->t), theme.text.bodySmall,
                                     palette.secondaryText, view));
    column->addLayout(top);
    // Counts answered questions, so the bar moves on the choice rather than on the step to the
    // next question. At the fourth of ten it goes from 0.3 to 0.4.
    const double done = static_cast<double>(chosen_ ? position_ + 1 : position_) / static_cast<double>(order_.size());
    column->addWidget(practiceProgressBar(done, kQuizAccent, palette, view));
    column->addWidget(practiceLabel(question.q, theme.text.titleMedium, palette.title, view));
    const QList<int> options = optionOrders_.value(index);
    for (int shown = 0; shown < options.size(); ++shown) {
        const int option = options[shown];
        QuizOptionState state = QuizOptionState::open;
        // Testing for the correct option first marks it even when another was chosen, and a right
        // choice never reaches the test for a wrong one.
        if (chosen_)
            state = option == question.a ? QuizOptionState::correct
                : option == *chosen_     ? QuizOptionState::wrong
                                         : QuizOptionState::other;
        // The letter follows the place on screen, matching the keys, while the tile's property and
        // click handler carry the stored index.
        const QString letter = QString(QChar(char16_t(u'A' + shown)));
        auto* tile = new ThemedButton(letter + QStringLiteral("   ") + question.o.value(option),
                                      ThemedButton::Kind::outlined, view);
        tile->setProperty("quizOption", option);
        tile->setProperty("quizState", static_cast<int>(state));
        const QColor border = state == QuizOptionState::correct ? kRight
            : state == QuizOptionState::wrong                   ? error
                                                                : theme.scheme.outline;
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px; border-radius: 14px;"
                                           " border: %1px solid %2; background: %3; }")
                                .arg(state == QuizOptionState::open ? 1 : 2)
                                .arg(border.name())
                                .arg(state == QuizOptionState::correct     ? rgba(kRight, 0.16)
                                         : state == QuizOptionState::wrong ? rgba(error, 0.12)
                                                                           : theme.scheme.surface.name()));
        if (state == QuizOptionState::correct)
            tile->setIconGlyph(glyphText(kCheckGlyph));
        else if (state == QuizOptionState::wrong)
            tile->setIconGlyph(glyphText(kCancelGlyph));
        if (state == QuizOptionState::other)
            tile->setLabelColor(palette.secondaryText);
        // Once answered, tiles get no click handler and no focus.
        if (state == QuizOptionState::open)
            connect(tile, &QAbstractButton::clicked, this, [this, option] { chooseQuizOption(option); });
        else
            tile->setFocusPolicy(Qt::NoFocus);
        tiles_.append(tile);
        column->addWidget(tile);
    }
    if (chosen_) {
        const bool right = *chosen_ == question.a;
        const QColor tone = right ? kRight : error;
        auto* feedback = new QFrame(view);
        feedback->setObjectName(QStringLiteral("quizFeedback"));
        // The id selector confines the background to the frame; a bare declaration would also
        // apply to the labels inside it.
        feedback->setStyleSheet(
            QStringLiteral("#quizFeedback { background: %1; border-radius: 12px; }").arg(rgba(tone, 0.08)));
        auto* lines = new QVBoxLayout(feedback);
        lines->addWidget(practiceLabel(right ? texts->studyQuizCorrect() : texts->studyQuizWrong(),
                                       theme.text.titleSmall, tone, feedback));
        if (!question.e.isEmpty())
            lines->addWidget(practiceLabel(question.e, theme.text.bodyMedium, palette.title, feedback));
        if (question.w)
            lines->addWidget(new OpenSourceButton(*question.w, onOpenSource_, feedback));
        column->addWidget(feedback);
        const bool last = position_ + 1 >= order_.size();
        advance_ = new ThemedButton(last ? texts->studyQuizSeeResult() : texts->studyQuizNext(),
                                    ThemedButton::Kind::filled, view);
        connect(advance_, &QAbstractButton::clicked, this, [this] { advanceQuiz(); });
        column->addWidget(advance_);
    }
}

} // namespace brivane
