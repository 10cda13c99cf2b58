/*
 * Works out which saved materials are due for review and shows them as a card of rows. The
 * provider turns the stored materials and the clock into a list. The card listens to that list,
 * keeps the latest one in entries_ and builds its whole content anew in retranslate, for new data
 * and a new language alike. A row keeps the id of its material and opens it on a click or a key.
 */
#include "app/study/study_due_reviews.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_kinds.h"
#include "app/study/study_navigation.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace brivane {

const Provider<QList<DueReview>> dueReviewsProvider{
    [](Ref& ref) {
        const AsyncValue<QList<StudyDoc>> docs = ref.watch(backgroundStudyDocsProvider);
        const AppClock clock = ref.watch(appClockProvider);
        // Loading and failing look the same as nothing due: the list is empty and the card shows
        // nothing.
        if (!docs.hasValue())
            return QList<DueReview>();
        // An empty clock falls back to the system's time.
        return dueReviewsOn(docs.value(), clock ? clock() : QDateTime::currentDateTime());
    },
    KeepAlive::no, "dueReviews"};

DueReviewRow::DueReviewRow(ProviderContainer& scope, const DueReview& review, QWidget* parent)
    : QFrame(parent)
    , scope_(scope)
    , docId_(review.doc.id)
{
    setObjectName(QStringLiteral("dueReviewRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const StudyKindStyle style = studyKindStyle(review.doc.kind);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(new TintIconTile(style.glyph, style.tint, 34, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // One line, cut with "…": a plain label cut "Quiz: Pho" at 400 px with no mark.
    title_ = new FitLineText(QString(), TextStyle{}, 1.0, this);
    line_ = new QLabel(this);
    texts->addWidget(title_);
    texts->addWidget(line_);
    row->addLayout(texts, 1);
    // Texts and theme come from the parent, so the row needs one that can already supply them;
    // without texts the second line stays empty.
    const AppLocalizations* catalogue = findAppTexts(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    const AppPalette& palette = appPaletteOf(parent);
    title_->setTextStyle(theme.text.bodyLarge.withSize(14.5).withColor(palette.title));
    styleLabel(line_, theme.text.bodySmall, palette.secondaryText);
    // The title's own width is left out of the layout, so a long one is cut instead of widening
    // the row.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString full = review.doc.title;
    title_->setText(full);
    title_->setToolTip(full);
    // A deck tells how many of its cards are due; the other kinds are due as a whole and show no
    // number.
    if (catalogue)
        line_->setText(review.doc.kind == AiOutputKind::flashcards ? catalogue->studyReviewDueToday(review.count)
                                                                   : catalogue->studyReviewDue());
}

void DueReviewRow::open()
{
    showStudyDoc(scope_, docId_);
}

void DueReviewRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is released outside the row does not open it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void DueReviewRow::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, which leaves them to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        open();
    else
        QFrame::keyPressEvent(event);
}

DueReviewsCard::DueReviewsCard(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("dueReviewsCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    keepWhileAlive(this,
                   scope_.listen(
                       dueReviewsProvider,
                       [this](const auto&, const QList<DueReview>& next) {
                           entries_ = next;
                           retranslate();
                       },
                       true));
}

QList<DueReviewRow*> DueReviewsCard::rows() const
{
    return card_ ? card_->findChildren<DueReviewRow*>() : QList<DueReviewRow*>();
}

void DueReviewsCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Deleting the card deletes its rows and the "+n" label with it, so more_ is cleared too and
    // does not point at a deleted label.
    if (card_) {
        delete card_;
        card_ = nullptr;
        more_ = nullptr;
    }
    if (!texts || entries_.isEmpty())
        return;
    const AppPalette& palette = appPaletteOf(this);
    // The body is placed under this widget before the rows are made, because each row reads its
    // texts and theme through it.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With five entries three rows are shown and the label below reads "+2"; with three or fewer
    // there is no label.
    const int shown = std::min<int>(kRowLimit, static_cast<int>(entries_.size()));
    for (int i = 0; i < shown; ++i) {
        if (i > 0) {
            auto* divider = new QFrame(body);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name()));
            column->addWidget(divider);
        }
        column->addWidget(new DueReviewRow(scope_, entries_[i], body));
    }
    if (entries_.size() > kRowLimit) {
        column->addSpacing(6);
        more_ = new QLabel(QStringLiteral("+") + QString::number(entries_.size() - kRowLimit), body);
        styleLabel(more_, appThemeOrLight(this).text.labelLarge, palette.secondaryText);
        column->addWidget(more_);
    }
    card_ = new SectionCard(texts->studyReviewToReviewToday(), body, this);
    // The cast rests on the constructor, which gave this widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(card_);
}

} // namespace brivane
