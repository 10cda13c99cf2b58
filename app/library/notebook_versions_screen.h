#pragma once

// The versions of one notebook at "/notebook-versions/:notebookId": an explanation, then one
// card per stored version, newest first, each restorable (after a question) or deletable.

#include "app/library/notebook_versions.h"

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

class ProviderContainer;
class PushedPageBar;

class NotebookVersionCard : public QWidget {
    Q_OBJECT
public:
    NotebookVersionCard(NotebookVersionSummary version, QWidget* parent = nullptr);

    const NotebookVersionSummary& version() const { return version_; }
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
    NotebookVersionSummary version_;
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
