/*
 * Drives the screen for asking about sources with a fake service, and checks what is sent, what is
 * shown and what a failure leaves behind. A question from the field or the caller first has to
 * pass the checks for blank text and sources, then the notice callback, and then goes through
 * AskRunner to the fake. The fake records each call before it answers or throws, so an empty
 * `calls` proves that the question was stopped earlier. Tests steer the run with `acceptNotice`
 * and `service->failure`, which are read at the time of the call and can be changed after start().
 */
#include "app/ai/ai_generation.h"
#include "app/ai/content_report.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_run.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/study/ask_ai_screen.h"
#include "app/study/ask_runner.h"
#include "app/study/content_report_dialog.h"
#include "app/study/study_navigation.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QRadioButton>
#include <QUrlQuery>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The one source on offer: the transcript list holds it, while the PDF and note lists are empty.
const StudySource kLecture{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology 3")};

// Records every question; answers it, or fails as it is told.
class FakeAskService final : public AskAiService {
public:
    // The base class gets an empty loader and no service, as the override below answers without
    // using either.
    FakeAskService()
        : AskAiService(SourceTextLoader{}, nullptr)
    {
    }
    QCoro::Task<AskAnswer> askAboutSources(QList<AskExchange> earlier, QString question,
                                           QList<StudySource> sources) override
    {
        // Recorded ahead of the failure check, so a question that fails is counted too. A set
        // failure reaches the caller as if the real request had thrown it; otherwise "Why?" is
        // answered with "Answer to Why?".
        calls.append(Call{earlier, question, sources});
        if (failure)
            std::rethrow_exception(failure);
        co_return AskAnswer{QStringLiteral("Answer to ") + question, {}, true};
    }
    struct Call {
        QList<AskExchange> earlier;
        QString question;
        QList<StudySource> sources;
    };
    QList<Call> calls;
    // Null means the question is answered. Once set, it applies to each later question until a
    // test changes it.
    std::exception_ptr failure;
};

class AskAiScreenTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The screen in this window was built on the scope, so it has to go first.
        window.reset();
        scope.reset();
    }

    // Builds scope, window and screen. `opened`, when given, collects the sources the screen asks
    // to open; it is held as a plain pointer and has to outlive those calls. The service, reporter
    // and counters belong to the fixture and are not reset by a second start().
    void start(std::optional<StudySource> source, QList<StudySource>* opened = nullptr)
    {
        std::vector<Override> overrides{
            adultFlagProvider.overrideWithValue(true),
            askRunnerProvider.overrideWith([service = service](Ref&) { return std::make_shared<AskRunner>(service); }),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            transcriptSourceOptionsProvider.overrideWith([](Ref&) {
                return Stream<QList<StudySourceOption>>::value({StudySourceOption{kLecture, {}, {}, {}}});
            }),
            pdfSourceOptionsProvider.overrideWith([](Ref&) { return Stream<QList<StudySourceOption>>::value({}); }),
            noteSourceOptionsProvider.overrideWith([](Ref&) { return Stream<QList<StudySourceOption>>::value({}); }),
            reportMailAddressProvider.overrideWithValue(QStringLiteral("help@example.org")),
            urlOpenerProvider.overrideWithValue(UrlOpener([links = links](QUrl url) -> QCoro::Task<bool> {
                // Keeps the link and reports success, so no mail program or browser is opened.
                links->append(url);
                co_return true;
            })),
            studySourceOpenerProvider.overrideWithValue(StudySourceOpener(
                [opened](QWidget*, const StudySource& s, std::optional<std::chrono::milliseconds>, std::optional<int>) {
                    if (opened)
                        opened->append(s);
                })),
        };
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<QWidget>();
        installAppTexts(window.get(), lookupAppTexts(u"en"));
        // Holds the message on show; the failure test reads its text and position from here.
        host = new SnackBarHost(window.get());
        screen = new AskAiScreen(
            *scope, std::move(source), std::nullopt, [this] { ++leaves; },
            [this](QWidget*) -> QCoro::Task<bool> {
                // Stands in for the notice shown before a question is sent, counting how often it
                // was asked for.
                ++notices;
                co_return acceptNotice;
            },
            window.get());
        window->resize(800, 800);
        screen->resize(800, 800);
        window->show();
        // Lets the source lists and other queued work arrive before the test acts.
        drainEvents();
    }

    std::shared_ptr<FakeAskService> service = std::make_shared<FakeAskService>();
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> scope;
    std::unique_ptr<QWidget> window;
    SnackBarHost* host = nullptr;
    QPointer<AskAiScreen> screen;
    bool acceptNotice = true;
    int notices = 0;
    int leaves = 0;
    std::shared_ptr<QList<QUrl>> links = std::make_shared<QList<QUrl>>();
};

} // namespace

TEST(AskReferenceLabel, PositionFirstThenPageElseNone)
{
    const auto texts = lookupAppTexts(u"en");
    using std::chrono::milliseconds;
    // 3,725,000 ms are 3,725 s, or 1 h 2 min 5 s. The page is given as well but left out, because
    // a position comes first.
    EXPECT_EQ(askReferenceLabel(*texts, SourceRef{"", 0, milliseconds(3'725'000), 4}), QStringLiteral("1:02:05"));
    // 65 s: the hours are dropped when there are none, and the minutes are not padded.
    EXPECT_EQ(askReferenceLabel(*texts, SourceRef{"", 0, milliseconds(65'000), {}}), QStringLiteral("1:05"));
    EXPECT_EQ(askReferenceLabel(*texts, SourceRef{"", 0, {}, 4}), QStringLiteral("p. 4"));
    // With neither position nor page there is no label at all, not an empty one.
    EXPECT_EQ(askReferenceLabel(*texts, SourceRef{"", 0, {}, {}}), std::nullopt);
}

TEST_F(AskAiScreenTest, BlanksNoSourcesAndADeclinedNoticeSendNothing)
{
    start(kLecture);
    // Spaces and a line break count as no question. The notice isn't even asked for, and the field
    // keeps its text as typed.
    screen->field()->setPlainText(QStringLiteral("   \n "));
    await(AskAiScreen::sendAskQuestion(screen));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("   \n "));

    // A declined notice comes after the other checks, so it is asked for once. The question stays
    // in the field, and the suggestions remain because no turn was added.
    acceptNotice = false;
    screen->field()->setPlainText(QStringLiteral("What is mitosis?"));
    await(AskAiScreen::sendAskQuestion(screen));
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(screen->turns().isEmpty());
    EXPECT_TRUE(service->calls.isEmpty());
    EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("What is mitosis?"));
    EXPECT_NE(screen->suggestions(), nullptr);

    // start() replaces the scope, so the screen built on the old one has to be gone before it is
    // called again.
    window.reset();
    notices = 0;
    start(std::nullopt);
    EXPECT_FALSE(screen->sendButton()->isEnabled());
    EXPECT_TRUE(screen->sourceChips().isEmpty());
    // Passing the question directly goes around the disabled button, which shows that the send
    // function itself refuses to run without sources.
    await(AskAiScreen::sendAskQuestion(screen, QStringLiteral("Anything?")));
    EXPECT_EQ(notices, 0);
}

TEST_F(AskAiScreenTest, TheQuestionIsTypedAtOnceAndSpaceNeverLeaves)
{
    start(kLecture);
    window->activateWindow();
    // A widget gets the keyboard focus only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(spinUntil([&] { return screen->field()->hasFocus(); }));
    auto* back = screen->findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    // Without focus the back button can't be reached by Tab, nor pressed by a stray Space.
    EXPECT_EQ(back->focusPolicy(), Qt::NoFocus);
    // The keys go to whichever widget has the focus, not to the field by name, so this proves that
    // typing works without a click first.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello there"));
    EXPECT_EQ(screen->field()->toPlainText(), u"Hello there");
    // Even with the field left by Tab, Space presses no way out of the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(leaves, 0);
}

TEST_F(AskAiScreenTest, EnterSendsAndTheSeventhQuestionCarriesSixExchanges)
{
    start(kLecture);
    ASSERT_EQ(screen->sourceChips().size(), 1);
    EXPECT_FALSE(screen->restartButton()->isVisible());
    screen->field()->setFocus();
    QTest::keyClicks(screen->field(), QStringLiteral("One"));
    // Shift with Enter adds a line break; Enter alone sends.
    QTest::keyClick(screen->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(screen->field(), QStringLiteral("more"));
    EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("One\nmore"));
    QTest::keyClick(screen->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screen->turns().size() == 1 && screen->turns()[0].answer; }));
    EXPECT_TRUE(screen->field()->toPlainText().isEmpty());
    EXPECT_EQ(service->calls[0].question, QStringLiteral("One\nmore"));
    EXPECT_EQ(service->calls[0].sources, QList<StudySource>{kLecture});
    EXPECT_TRUE(service->calls[0].earlier.isEmpty());
    EXPECT_TRUE(screen->restartButton()->isVisible());
    EXPECT_EQ(screen->suggestions(), nullptr);

    // Each question is awaited, so its exchange is complete before the next one goes out. The
    // seventh call, calls[6], therefore has six exchanges before it, the last being question 6.
    for (int i = 2; i <= 7; ++i)
        await(AskAiScreen::sendAskQuestion(screen, QStringLiteral("Question %1").arg(i)));
    ASSERT_EQ(service->calls.size(), 7);
    // The screen hands over every completed exchange; the service keeps the last six.
    EXPECT_EQ(service->calls[6].earlier.size(), 6);
    EXPECT_EQ(service->calls[6].earlier.last().question, QStringLiteral("Question 6"));
    EXPECT_EQ(screen->turns().size(), 7);

    // Back to the state before the first question: no turns, the suggestions shown again and the
    // restart button hidden.
    screen->restart();
    EXPECT_TRUE(screen->turns().isEmpty());
    EXPECT_NE(screen->suggestions(), nullptr);
    EXPECT_FALSE(screen->restartButton()->isVisible());
}

TEST_F(AskAiScreenTest, FailuresPutTheQuestionBackAndReportAllButOfflineAndMissingText)
{
    const auto texts = lookupAppTexts(u"en");
    // `reports` is what this one failure adds, since the reporter is cleared before each case.
    // `name` only labels the case in a failed check.
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString message;
        int reports;
    };
    const std::vector<Case> cases = {
        {"offline", std::make_exception_ptr(CloudAiException(CloudAiFailure::offline, "x")), texts->aiOffline(), 0},
        {"not configured", std::make_exception_ptr(CloudAiException(CloudAiFailure::notConfigured, "x")),
         QStringLiteral("Online AI isn't available in this version of the app."), 1},
        {"no text", std::make_exception_ptr(NoSourceTextException()), texts->aiSourcesHaveNoText(), 0},
        {"other", std::make_exception_ptr(std::runtime_error("boom")), texts->somethingWentWrongTryLater(), 1},
    };
    start(kLecture);
    // One answered turn comes first, so the count of 1 after each failure shows that the failed
    // question was taken out and the earlier one kept.
    await(AskAiScreen::sendAskQuestion(screen, QStringLiteral("Earlier")));
    ASSERT_EQ(screen->turns().size(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reporter and the host live on through the loop; anything left from the case before
        // could satisfy or upset the checks of this one.
        reporter->reports->clear();
        host->clear();
        service->failure = c.failure;
        screen->field()->setPlainText(QStringLiteral("  Why?  "));
        await(AskAiScreen::sendAskQuestion(screen));
        EXPECT_EQ(screen->turns().size(), 1);
        EXPECT_FALSE(screen->busy());
        // The question comes back trimmed: "  Why?  " was typed and "Why?" is returned.
        EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("Why?"));
        EXPECT_EQ(host->currentMessage(), c.message);
        // Both sides are in window coordinates. Up to 9 pixels of overlap pass: with the field's
        // top at 700, a bottom edge of 709 is accepted and 710 is not.
        EXPECT_LT(host->geometry().bottom() - 10, screen->field()->mapTo(window.get(), QPoint()).y())
            << "the notice leaves the question field in view";
        EXPECT_EQ(reporter->reports->size(), c.reports);
    }
}

TEST_F(AskAiScreenTest, ReferencesOutsideTheSourcesOpenNothing)
{
    QList<StudySource> opened;
    start(kLecture, &opened);
    // The second value is the index into the sources. With one source only 0 is valid, so 1 and -1
    // are ignored on either side of the range.
    screen->openAnswerReference(SourceRef{"", 1, {}, 2});
    screen->openAnswerReference(SourceRef{"", -1, {}, 2});
    EXPECT_TRUE(opened.isEmpty());
    screen->openAnswerReference(SourceRef{"", 0, std::chrono::milliseconds(5000), {}});
    EXPECT_EQ(opened, QList<StudySource>{kLecture});
}

TEST_F(AskAiScreenTest, AReportedAnswerCarriesItsQuestion)
{
    start(kLecture);
    await(AskAiScreen::sendAskQuestion(screen, QStringLiteral("Why?")));
    // The report button belongs to an answer, so it is waited for after the question has been
    // answered.
    ASSERT_TRUE(spinUntil([&] { return screen->findChild<ThemedButton*>(QStringLiteral("askReport")); }));
    screen->findChild<ThemedButton*>(QStringLiteral("askReport"))->click();
    QPointer<ContentReportDialog> dialog;
    // The dialog is a window of its own, so it is looked for among the application's visible
    // top-level widgets.
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<ContentReportDialog*>(top); shown && shown->isVisible())
                dialog = shown;
        return dialog != nullptr;
    }));
    dialog->reasonButton(ReportReason::wrong)->click();
    dialog->sendButton()->click();
    // Without a server the report goes out as an e-mail.
    ASSERT_TRUE(spinUntil([&] { return !links->isEmpty(); }));
    // Decoded fully, so that line breaks in the body can be compared as plain text.
    const QString body = QUrlQuery(links->first()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The question, an empty line, then the fake's answer, so the report can be understood without
    // the screen.
    EXPECT_TRUE(body.contains(QStringLiteral("Why?\n\nAnswer to Why?"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("answer"))) << body.toStdString();
    // The dialog may be hidden or already deleted once it closes; the QPointer covers both.
    ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); }));
}
