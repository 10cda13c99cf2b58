/*
 * Tests two dialogs for reporting content, one that sends the report itself and one that just
 * hands back an answer. For the first, the fixture supplies a send function that records the
 * report and then runs a behaviour chosen by the test, so delivery can succeed, fail as expected
 * or throw something unforeseen. What the dialog does next is read from its result, its failure
 * line and the labels passed to the fake error reporter. The second dialog is run through a table
 * of reasons and comments.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/content_report_dialog.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;

namespace {

// reportError() is const, so the labels sit behind a shared pointer, through which a const method
// may still append. A report without a label is stored as an empty string, so it still counts as
// an entry.
class LabelReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels->append(label.value_or(QString()));
    }
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

class ContentReportDialogTest : public ::testing::Test {
protected:
    ContentReportDialogTest()
    {
        installAppTexts(&window, lookupAppTexts(u"en"));
        window.resize(800, 600);
        window.show();
    }
    // Shows the dialog without blocking, so the test can go on to click in it. The caller deletes
    // it; if a test stops early, the window, as its parent, does so instead.
    ContentReportDialog* open(std::function<void()> behaviour)
    {
        // The report is recorded before the behaviour runs, so even a send that throws leaves its
        // entry in `sent`. The captures belong to the closure and not to the coroutine's frame, so
        // the closure has to live until the coroutine ends.
        ContentReportSend send = [this, behaviour](ContentReport report) -> QCoro::Task<> {
            sent.append(report);
            behaviour();
            co_return;
        };
        auto* dialog =
            new ContentReportDialog(QStringLiteral("AI text"), QStringLiteral("doc:summary"), send, reporter, &window);
        // Without this, closing could delete the dialog before the test has read result() from it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        return dialog;
    }
    QWidget window;
    QList<ContentReport> sent;
    std::shared_ptr<LabelReporter> reporter = std::make_shared<LabelReporter>();
};

TEST_F(ContentReportDialogTest, SendsOnlyWithAReasonAndClosesDelivered)
{
    ContentReportDialog* dialog = open([] {});
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    dialog->reasonButton(ReportReason::other)->click();
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    dialog->commentField()->setPlainText(QStringLiteral("  made up  "));
    // Awaiting sendReport() itself, rather than clicking the button, means the outcome is settled
    // when the checks begin.
    await(dialog->sendReport());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].reason, ReportReason::other);
    EXPECT_EQ(sent[0].content, QStringLiteral("AI text"));
    EXPECT_EQ(sent[0].about, QStringLiteral("doc:summary"));
    EXPECT_EQ(sent[0].comment, QStringLiteral("  made up  ")); // trimmed by the server form, not here
    EXPECT_EQ(dialog->result(), std::optional<bool>(true));
    delete dialog;
}

// A ContentReportException is the foreseen kind of failure: the student sees it and can try again
// at once, with reason and comment kept, and the error reporter hears nothing of it.
TEST_F(ContentReportDialogTest, FailedDeliveryStaysOpenWithTheChoicesAndCancelAnswersFalse)
{
    ContentReportDialog* dialog = open([] { throw ContentReportException(QStringLiteral("offline")); });
    dialog->reasonButton(ReportReason::harmful)->click();
    dialog->commentField()->setPlainText(QStringLiteral("why"));
    await(dialog->sendReport());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->failureLine()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->reasonButton(ReportReason::harmful)->isChecked());
    EXPECT_EQ(dialog->commentField()->toPlainText(), QStringLiteral("why"));
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    EXPECT_TRUE(reporter->labels->isEmpty());
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->result(), std::optional<bool>(false));
    delete dialog;
}

// Any other exception shows the same failure line but is also reported, under the label
// content_report. The result stays empty, which differs from the false of a cancel, because the
// dialog is still open.
TEST_F(ContentReportDialogTest, AnUnexpectedSendErrorIsToldAndReported)
{
    ContentReportDialog* dialog = open([] { throw std::runtime_error("bug"); });
    dialog->reasonButton(ReportReason::wrong)->click();
    await(dialog->sendReport());
    EXPECT_TRUE(dialog->failureLine()->isVisibleTo(dialog));
    EXPECT_EQ(*reporter->labels, QStringList{QStringLiteral("content_report")});
    EXPECT_FALSE(dialog->result().has_value());
    delete dialog;
}

} // namespace

// This dialog has a reason chosen from the start, so it can be sent untouched and then answers
// offensive. The comment is trimmed here, unlike in the dialog above: "  ads everywhere \n" comes
// back as "ads everywhere", and four blanks come back as an empty text.
TEST_F(ContentReportDialogTest, SharedContentReportHandsBackTheCodeAndTrimmedComment)
{
    struct Case {
        const char* reason; // none: left as it opened
        QString comment;
        std::pair<QString, QString> answer;
    };
    const Case cases[] = {
        {nullptr, QString(), {QStringLiteral("offensive"), QString()}},
        {nullptr, QStringLiteral("    "), {QStringLiteral("offensive"), QString()}},
        {"spam", QStringLiteral("  ads everywhere \n"), {QStringLiteral("spam"), QStringLiteral("ads everywhere")}},
        {"harassment", QString(), {QStringLiteral("harassment"), QString()}},
    };
    for (const Case& c : cases) {
        // A new dialog per case keeps one case's reason from carrying over into the next.
        SharedContentReportDialog dialog(&window);
        if (c.reason)
            dialog.reasonButton(QString::fromLatin1(c.reason))->click();
        dialog.commentField()->setPlainText(c.comment);
        dialog.sendButton()->click();
        EXPECT_EQ(dialog.answer(), c.answer) << c.comment.toStdString();
    }
    SharedContentReportDialog cancelled(&window);
    EXPECT_EQ(cancelled.reasonButton(QStringLiteral("spam"))->text(), u"Spam");
    cancelled.reject();
    EXPECT_FALSE(cancelled.answer().has_value());
    // The limit holds for text set by code as well as for typing: of 600 characters, 500 remain.
    cancelled.commentField()->setPlainText(QString(600, u'x'));
    EXPECT_EQ(cancelled.commentField()->toPlainText().size(), 500);
}
