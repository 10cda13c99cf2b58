#pragma once

// The sharing flows a student starts: turning a notebook into a shared one, joining one with an
// invite code, opening the notebooks registered on the account, reporting, and the one-field
// prompt that asks for the member name and the code. Server refusals reach the student as a
// 4-second message with the failure's text; anything else is reported and shown as the
// catalogue's "Something went wrong".
//
//   if (const auto id = co_await joinSharedNotebookByCode(screen, scope)) openNotebook(*id);

#include "app/l10n/app_localizations.h"
#include "app/sync/sharing_members.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QColor;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;

enum class TextCapitalisation { none, words, characters };

struct TextPrompt {
    QString title;
    QString message;
    QString label; // empty: none
    QString hint;  // empty: none
    QString initial;
    int maxLength = 60;
    TextCapitalisation capitalisation = TextCapitalisation::none;
};

// One line of text under a message: "Continue" is enabled only while the trimmed text is not
// empty and closes with it; "Cancel" closes with nothing.
class TextPromptDialog : public CardDialog {
    Q_OBJECT
public:
    TextPromptDialog(const TextPrompt& prompt, QWidget* parent);

    QLineEdit* field() const { return field_; }
    ThemedButton* continueButton() const { return continue_; }
    const std::optional<QString>& answer() const { return answer_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field_;
    ThemedButton* continue_;
    std::optional<QString> answer_;
};

QCoro::Task<std::optional<QString>> askTextPrompt(QWidget* context, TextPrompt prompt);

// The name prompt; a name given is stored as the sharing name before it is returned.
QCoro::Task<std::optional<QString>> askSharingName(QWidget* context, ProviderContainer* scope);
QCoro::Task<> shareNotebook(QWidget* context, ProviderContainer* scope, QString notebookId, QString title);
// The id of the joined notebook, or none.
QCoro::Task<std::optional<QString>> joinSharedNotebookByCode(QWidget* context, ProviderContainer* scope);
void openSharingScreen(ProviderContainer* scope, const QString& notebookId);

// Runs the action; a SharingException becomes its 4-second message and false, other errors
// pass on. True when the action finished.
QCoro::Task<bool> runSharingAction(QWidget* context, ProviderContainer* scope, std::function<QCoro::Task<>()> action);
// Asks for the reason and sends the report; details left empty are not sent.
QCoro::Task<> reportSharedContentFlow(QWidget* context, ProviderContainer* scope, SharedLink link, QString memberId,
                                      std::optional<QString> commentId);
// The switch first, then "sharing.presence".
QCoro::Task<> setSharingPresence(ProviderContainer* scope, bool on);

// "Notebooks from your devices": joins the account's notebook here and starts its sync.
QCoro::Task<bool> openDevicesSharedNotebook(QWidget* context, ProviderContainer* scope, QString id);
// One after another; stops at the first failure or when the screen is gone.
QCoro::Task<> openAllDevicesSharedNotebooks(QWidget* context, ProviderContainer* scope, QStringList ids);
QCoro::Task<> toggleOnYourDevices(QWidget* context, ProviderContainer* scope, SharedLink link, bool on);

QString sharedRoleLabel(const AppLocalizations& texts, SharedRole role);
// "1 stroke", "4 page changes"; an unknown kind is a title change.
QString historyKindText(const AppLocalizations& texts, const SharedHistoryEntry& entry);
// The failure's text for a SharingException, else "Something went wrong. Try again later.".
QString sharingErrorText(const AppLocalizations& texts, std::exception_ptr error);

// The width the sharing pages' column keeps to on a wide window.
constexpr int kSharingPageMaxWidth = 720;
// A page's one line in the middle: loading, an error, an empty list.
QLabel* centredSharingNote(const QString& text, const char* name, QWidget* parent);
// A list page's column, built afresh inside `scroll` on each change: centred at
// kSharingPageMaxWidth, 16 px on every side. Its parent widget is named `name`.
QVBoxLayout* sharingListColumn(QScrollArea* scroll, const char* name, int spacing);
// Ends the column with its centred note (see centredSharingNote) and the stretch below it.
void endWithSharingNote(QVBoxLayout* column, const QString& text, const char* name);
// A 24 px Material Icons ligature ("menu_book") in `color`.
QLabel* sharingIconLabel(const QString& ligature, const QColor& color, QWidget* parent);

} // namespace brivane
