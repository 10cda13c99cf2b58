#pragma once

// The versions of one notebook at "/notebook-versions/:notebookId": an explanation, then one
// card per stored version, newest first, each restorable (after a question) or deletable.

#include "app/library/notebook_versions.h"
#include "platform/providers/provider_subscription.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class PagePreview;
class PageSheet;
class ProviderContainer;
class PushedPageBar;

// One version: a miniature of its first page (versions of equal counts differ there), its date
// and counts, and its menu. Without a scope the miniature stays an empty sheet.
class NotebookVersionCard : public QWidget {
    Q_OBJECT
public:
    NotebookVersionCard(NotebookVersionSummary version, ProviderContainer* scope, QWidget* parent = nullptr);

    const NotebookVersionSummary& version() const { return version_; }
    // The miniature, none until the version's first page has been read.
    PagePreview* preview() const;
    QLabel* titleLabel() const { return title_; }
    QLabel* summaryLabel() const { return summary_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }

signals:
    void restoreRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showFirstPage(const std::optional<NotebookVersionFirstPage>& first);

    NotebookVersionSummary version_;
    ProviderContainer* scope_;
    PageSheet* sheet_;
    QPointer<PagePreview> preview_;
    ProviderSubscription firstPage_;
    QLabel* title_;
    QLabel* summary_;
    QToolButton* menuButton_;
    QMenu* menu_;
};

// The date and time a card shows: medium date, ", ", time of day, in the texts' language.
QString notebookVersionDateText(const QWidget* context, const QDateTime& createdAt, bool withSeconds = false);

class NotebookVersionsScreen : public QWidget {
    Q_OBJECT
public:
    NotebookVersionsScreen(ProviderContainer& container, QString notebookId, std::function<void()> back,
                           QWidget* parent = nullptr);

    QList<NotebookVersionCard*> cards() const { return cards_; }
    QLabel* emptyLabel() const { return empty_; }
    // The restore flow of one version: the question, then the restore and its note.
    void askToRestore(const NotebookVersionSummary& version);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QString notebookId_;
    PushedPageBar* bar_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> list_;
    QList<NotebookVersionCard*> cards_;
    QPointer<QLabel> empty_;
};

} // namespace brivane
