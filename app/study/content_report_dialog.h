#pragma once

// The dialog in which a student reports an AI answer or an AI-made material: a reason, an
// optional comment, and the send through the caller's function. A failed delivery keeps the
// dialog open with what was chosen, so the student can send again or cancel.

#include "app/ai/content_report.h"
#include "app/base/error_reporting.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace brivane {

class ContentReportDialog : public CardDialog {
    Q_OBJECT
public:
    // Send errors other than a failed delivery go to `reporter` as well.
    ContentReportDialog(QString content, QString about, ContentReportSend send,
                        std::shared_ptr<const ErrorReporter> reporter, QWidget* parent);
    ~ContentReportDialog() override;

    QRadioButton* reasonButton(ReportReason reason) const { return reasons_[static_cast<int>(reason)]; }
    QPlainTextEdit* commentField() const { return comment_; }
    ThemedButton* sendButton() const { return send_; }
    ThemedButton* cancelButton() const { return cancel_; }
    QLabel* failureLine() const { return failure_; }
    bool isSending() const { return sending_; }
    // true: delivered; false: cancelled; none: dismissed.
    const std::optional<bool>& result() const { return result_; }

    QCoro::Task<> sendReport();

private:
    void refresh();
    void finish(bool delivered);

    QString content_;
    QString about_;
    ContentReportSend sendFn_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::optional<ReportReason> reason_;
    bool sending_ = false;
    bool failed_ = false;
    std::optional<bool> result_;
    QRadioButton* reasons_[4] = {};
    QPlainTextEdit* comment_ = nullptr;
    QLabel* failure_ = nullptr;
    ThemedButton* cancel_ = nullptr;
    ThemedButton* send_ = nullptr;
};

// The report of shared content: a reason code ("offensive", "harassment", "spam", "other") and a
// comment handed back for the sharing code to send; nothing is sent from here.
class SharedContentReportDialog : public CardDialog {
    Q_OBJECT
public:
    explicit SharedContentReportDialog(QWidget* parent);

    QRadioButton* reasonButton(const QString& code) const;
    QPlainTextEdit* commentField() const { return comment_; }
    ThemedButton* sendButton() const { return send_; }
    // The code and the trimmed comment; none when cancelled or dismissed.
    const std::optional<std::pair<QString, QString>>& answer() const { return answer_; }

private:
    QString reason_ = QStringLiteral("offensive");
    QList<QPair<QString, QRadioButton*>> reasons_;
    QPlainTextEdit* comment_ = nullptr;
    ThemedButton* send_ = nullptr;
    std::optional<std::pair<QString, QString>> answer_;
};

QCoro::Task<std::optional<std::pair<QString, QString>>> askSharedContentReport(QWidget* context);

// The dialog as the report flow takes it: true when a report went out, false otherwise.
QCoro::Task<bool> showContentReportDialog(QWidget* screen, QString content, QString about, ContentReportSend send,
                                          std::shared_ptr<const ErrorReporter> reporter);
// The dialog as the report flow takes it, reporting through the scope's reporter.
ContentReportDialogFn contentReportDialogFor(ProviderContainer* scope);

} // namespace brivane
