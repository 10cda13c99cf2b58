#pragma once

// Comments on the pages of a shared notebook: the sheet of one page's comments (with the unseen
// ones of other pages above them), the editor's comments button with its unread dot, and the
// opener of the sheet. Opening the sheet marks every unseen comment of the notebook as seen;
// the dots stay until it closes.

#include "app/sync/shared_notebook_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;

enum class CommentMenuChoice { remove, report, block };
QList<CommentMenuChoice> commentMenuChoices(bool ownComment, bool studentIsOwner);

using GoToPage = std::function<void(const QString& pageId)>;

class PageCommentsSheet : public QWidget {
    Q_OBJECT
public:
    PageCommentsSheet(ProviderContainer& container, QString notebookId, QString pageId, GoToPage goToPage,
                      QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // Sends the field's text: nothing for a blank one.
    void send();
    const QSet<QString>& freshIds() const { return fresh_; }
    const QSet<QString>& freshOnOtherPages() const { return freshElsewhere_; }

private:
    void rebuild();
    void markSeen(const QStringList& ids);

    ProviderContainer& container_;
    QString notebookId_;
    QString pageId_;
    GoToPage goToPage_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* inputRow_ = nullptr;
    QLineEdit* field_ = nullptr;
    QSet<QString> fresh_;
    QSet<QString> freshElsewhere_;
    bool marking_ = false;
    bool fieldFocused_ = false;
};

// Opens the sheet over the context's window and waits until it closes.
QCoro::Task<> openPageComments(QWidget* context, ProviderContainer* scope, QString notebookId, QString pageId,
                               GoToPage goToPage = {});

class PageCommentsButton : public QToolButton {
    Q_OBJECT
public:
    PageCommentsButton(ProviderContainer& container, QString notebookId, std::function<void()> action,
                       QWidget* parent = nullptr);
    int unread() const { return unread_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    QString notebookId_;
    int unread_ = 0;
    StreamSubscription subscription_;
};

// The editor bar's part of a shared notebook: who is present and the comments button, which
// opens the sheet of the page on screen. Shown only while the notebook has a link.
QWidget* sharedNotebookBarItems(ProviderContainer& scope, QString notebookId, std::function<QString()> currentPageId,
                                GoToPage openPage, QWidget* parent);

} // namespace brivane
