#include "app/pages/import/import_progress.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/import/conversion_types.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

#include <array>

namespace brivane {

ImportProgressDialog::ImportProgressDialog(const AppLocalizations& texts, QWidget* parent)
    : ProgressCardDialog(QString(), 280, parent)
{
    setObjectName(QStringLiteral("import-progress"));
    setStatus(texts.pagesImporting());
    statusLabel()->setAlignment(Qt::AlignCenter);
}

namespace {

// The end of one dialog, on an object that the waiting coroutine owns: QCoro's signal wait on the
// dialog itself would stay suspended for good if the dialog were destroyed without finishing.
class DialogEnd final : public QObject {
    Q_OBJECT
public:
    explicit DialogEnd(QDialog* dialog)
    {
        connect(dialog, &QDialog::finished, this, [this](int code) { end(code); });
        connect(dialog, &QObject::destroyed, this, [this] { end(QDialog::Rejected); });
    }

signals:
    void ended(int code);

private:
    void end(int code)
    {
        if (!std::exchange(ended_, true))
            emit ended(code);
    }

    bool ended_ = false;
};

} // namespace

QCoro::Task<int> awaitDialogResult(QDialog* dialog)
{
    DialogEnd end(dialog);
    // Listening before the dialog opens; QCoro resumes from the event loop, once the dialog's own
    // signal has returned.
    auto ending = qCoro(&end, &DialogEnd::ended);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int code = co_await ending;
    co_return code;
}

namespace detail {

ImportRun::ImportRun(QWidget* screen, ProviderContainer* scope, TemporaryFiles files)
    : scope_(scope)
    , files_(std::move(files))
{
    if (!files_)
        files_ = std::make_shared<QStringList>();
    const AppLocalizations& texts = appTextsOf(screen);
    // The texts are taken now: the screen may be gone when the run ends.
    importFailedText_ = texts.pagesImportFailed();
    std::array<std::optional<QString>, 6> conversionTexts;
    for (int i = 0; i < int(conversionTexts.size()); ++i)
        conversionTexts[size_t(i)] = conversionFailureText(texts, ConversionFailure(i));
    conversionText_ = [conversionTexts](int failure) { return conversionTexts[size_t(failure)]; };

    dialog_ = new ImportProgressDialog(texts, screen->window());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->open();
}

ImportRun::~ImportRun()
{
    closeDialog();
    removeFiles();
}

void ImportRun::closeDialog()
{
    if (dialog_)
        dialog_->done(QDialog::Accepted);
    dialog_.clear();
}

void ImportRun::removeFiles()
{
    if (filesRemoved_)
        return;
    filesRemoved_ = true;
    try {
        const QString temporaryDirectory = scope_->read(temporaryDirectoryProvider)();
        deleteAssetFiles(*files_, temporaryDirectory);
    } catch (...) {
        // Without a temporary folder there is nothing of ours to remove.
    }
}

void ImportRun::succeeded()
{
    closeDialog();
    removeFiles();
}

void ImportRun::failed(std::exception_ptr failure)
{
    closeDialog();
    const std::shared_ptr<const ErrorReporter> reporter = scope_->read(errorReporterProvider);
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentConversionException& conversion) {
        const ConversionFailure kind = conversion.failure();
        if (kind == ConversionFailure::failed || kind == ConversionFailure::unreadable)
            reporter->reportError(failure, QString(), QStringLiteral("convert"));
        if (const std::optional<QString> text = conversionText_(int(kind)))
            showAppMessage(scope_, nullptr, *text);
    } catch (...) {
        reporter->reportError(failure, QString());
        showAppMessage(scope_, nullptr, importFailedText_);
    }
    removeFiles();
}

} // namespace detail

} // namespace brivane

#include "import_progress.moc"
