#pragma once

// The sharing screen of one notebook ("/sharing/:notebookId"): whether it is in step with the
// server, the people in it with their roles and presence, invite codes, the student's own name
// and presence, the change history, and leaving or stopping. What a role may do decides what is
// offered; the server still refuses what it does not allow.

#include "app/sync/sharing_members.h"
#include "app/ui/translated_screen.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class PushedPageBar;

enum class MemberMenuChoice { editor, viewer, remove, report, block };
// What the menu of another member's row offers, in order.
QList<MemberMenuChoice> memberMenuChoices(bool studentIsOwner, const SharedMember& member);
// "removed" and "notFound": the notebook is gone for the student.
bool sharedLinkGone(const SharedLink& link);

class SharingScreen : public TranslatedScreen {
    Q_OBJECT
public:
    SharingScreen(ProviderContainer& container, QString notebookId, std::function<void()> back,
                  QWidget* parent = nullptr);

    const QString& notebookId() const { return notebookId_; }
    // Fetches the members again (after an action, or from the bar's sync).
    void reloadMembers();

protected:
    void retranslate() override;

private:
    void rebuild();
    void refillMembers();
    void leave();

    ProviderContainer& container_;
    QString notebookId_;
    std::function<void()> back_;
    PushedPageBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QWidget*> barButtons_;
    QPointer<QVBoxLayout> membersSlot_;
    QString builtFor_;
};

// The owner's "On your devices" switch card.
class OnYourDevicesTile : public QWidget {
    Q_OBJECT
public:
    OnYourDevicesTile(ProviderContainer& container, SharedLink link, QWidget* parent = nullptr);

private:
    void refill();

    ProviderContainer& container_;
    SharedLink link_;
    bool busy_ = false;
};

} // namespace brivane
