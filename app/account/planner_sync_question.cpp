/*
 * Builds a card with an icon, a scrolling explanation and two answer buttons, and turns the
 * dialog's result code into an optional bool. The constructor does all the building and listens
 * for the finished signal, which stores true or false only for the two button codes, so any other
 * way of closing leaves the answer empty. askPlannerSyncQuestion creates the card for a context
 * widget and passes on what awaitAnswer returns for it.
 */
#include "app/account/planner_sync_question.h"

#include "app/account/sign_in_form.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/see_through_scroll.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Both codes differ from QDialog::Rejected (0) and QDialog::Accepted (1), so a plain close is not
// mistaken for a button.
constexpr int kAnswerNo = 10;
constexpr int kAnswerYes = 11;
// Beyond this the body scrolls, so the buttons stay on a small window.
constexpr int kLongestBody = 280;

} // namespace

PlannerSyncQuestionDialog::PlannerSyncQuestionDialog(QWidget* parent)
    : CardDialog(parent)
{
    setObjectName(QStringLiteral("planner-sync-question"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    setTitle(texts.sharingPlannerSyncQuestion());

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The same sign as the account screen's planner-sync switch.
    auto* icon = new QLabel(content);
    QFont font(fonts::materialIcons);
    font.setPixelSize(32);
    icon->setFont(font);
    icon->setText(QStringLiteral("sync"));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name(QColor::HexArgb)));
    column->addWidget(icon, 0, Qt::AlignLeft);

    QLabel* body = plainWrappedLabel(texts.sharingPlannerSyncExplanation());
    body->setObjectName(QStringLiteral("planner-sync-question-body"));
    styleLabel(body, theme.text.bodyMedium);
    // The body scrolls in a short window; in a tall one the card fits it whole.
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughScrollContent(scroll, body);
    column->addWidget(scroll, 1);
    const int width = fittedDialogWidth(parent, 420);
    const int bodyHeight = body->heightForWidth(width);
    // Wrapped text has a height only for a given width, so it is asked for at the card's width. A
    // height of 200 is used as it is, 400 is cut to 280, and zero or less counts as 120.
    scroll->setMinimumHeight(std::min(bodyHeight > 0 ? bodyHeight : 120, kLongestBody));
    setContent(content, width);

    no_ = addAction(texts.sharingPlannerSyncNo(), ThemedButton::Kind::text, kAnswerNo);
    no_->setObjectName(QStringLiteral("planner-sync-no"));
    yes_ = addAction(texts.sharingPlannerSyncYes(), ThemedButton::Kind::text, kAnswerYes);
    yes_->setObjectName(QStringLiteral("planner-sync-yes"));
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == kAnswerNo)
            answer_ = false;
        else if (result == kAnswerYes)
            answer_ = true;
    });
}

QCoro::Task<std::optional<bool>> askPlannerSyncQuestion(QWidget* context)
{
    auto* dialog = new PlannerSyncQuestionDialog(dialogParent(context));
    co_return co_await awaitAnswer(dialog);
}

} // namespace brivane
