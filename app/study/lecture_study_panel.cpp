/*
 * Shows the study materials drawn from one recording's transcript and offers a button that starts
 * a summary of it. Two provider subscriptions feed the panel: one settles whether the recording
 * has a transcript, the other delivers the materials, which are filtered down to this recording.
 * Each stores its result in a member and calls rebuild(), which throws the list away and draws it
 * again from those members. Showing the panel and changes of language or palette go through the
 * same rebuild(), so there is one drawing path to keep right.
 */
#include "app/study/lecture_study_panel.h"

#include "app/ai/study_run.h"
#include "app/base/app_clock.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "app/study/study_navigation.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr char32_t kCreateGlyph = icons::sparkles;

} // namespace

// Both kind and id must match, so a source of another kind with the same id does not count. A
// material is kept once however many of its sources match, and one without sources is dropped.
QList<StudyDoc> lectureStudyDocs(const QList<StudyDoc>& docs, const QString& recordingId)
{
    QList<StudyDoc> kept;
    for (const StudyDoc& doc : docs)
        if (std::any_of(doc.sources.begin(), doc.sources.end(), [&](const StudySource& source) {
                return source.kind == AiSourceKind::transcript && source.id == recordingId;
            }))
            kept.append(doc);
    return kept;
}

LectureStudyPanel::LectureStudyPanel(ProviderContainer& scope, QString recordingId, QString title, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , recordingId_(std::move(recordingId))
    , title_(std::move(title))
{
    setObjectName(QStringLiteral("lectureStudyPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The rows live in a holder of their own, so rebuild() can empty list_ without touching the
    // button and the hint below it.
    auto* listHolder = new QWidget(this);
    list_ = new QVBoxLayout(listHolder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    outer->addWidget(listHolder);
    summary_ = new PillButton(QString(), this);
    summary_->setObjectName(QStringLiteral("lectureMakeSummary"));
    summary_->setHeight(44);
    summary_->setLeadingIcon(kCreateGlyph);
    ProviderContainer* container = &scope_;
    connect(summary_, &QAbstractButton::clicked, this,
            [this, container] { openNewStudy(*container, transcriptSource(), AiOutputKind::summary); });
    outer->addWidget(summary_, 0, Qt::AlignLeft);
    needsTranscript_ = new QLabel(this);
    needsTranscript_->setObjectName(QStringLiteral("lectureSummaryNeedsTranscript"));
    needsTranscript_->setWordWrap(true);
    outer->addWidget(needsTranscript_);
    // Neither is shown before the transcript list has answered, so the panel makes no claim it may
    // have to take back.
    summary_->hide();
    needsTranscript_->hide();

    // A summary is made of the transcript: until there is one the button would open a form
    // without a source.
    keepWhileAlive(this,
                   scope_.listen(
                       transcriptSourceOptionsProvider,
                       [this](const auto&, const AsyncValue<QList<StudySourceOption>>& next) {
                           // An update without a value keeps the last known answer, so the button
                           // does not vanish meanwhile.
                           if (!next.hasValue())
                               return;
                           const QList<StudySourceOption>& options = next.value();
                           hasTranscript_ = std::any_of(options.begin(), options.end(), [this](const auto& o) {
                               return o.source.kind == AiSourceKind::transcript && o.source.id == recordingId_;
                           });
                           rebuild();
                       },
                       true));

    keepWhileAlive(this,
                   scope_.listen(
                       studyDocsProvider,
                       [this](const auto&, const AsyncValue<QList<StudyDoc>>& next) {
                           // Here an update without a value does clear the list, and the empty
                           // text takes its place.
                           docs_ = lectureStudyDocs(next.hasValue() ? next.value() : QList<StudyDoc>(), recordingId_);
                           rebuild();
                       },
                       true));
}

StudySource LectureStudyPanel::transcriptSource() const
{
    return StudySource{recordingId_, AiSourceKind::transcript, title_};
}

QList<StudyMaterialCard*> LectureStudyPanel::cards() const
{
    return findChildren<StudyMaterialCard*>();
}

// An earlier rebuild() may have returned without finding texts, so the panel is drawn again on
// showing. This also gives the cards the current date.
void LectureStudyPanel::showEvent(QShowEvent* event)
{
    rebuild();
    QWidget::showEvent(event);
}

void LectureStudyPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void LectureStudyPanel::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. Spacers have no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Reset before the early return below, so emptyText() cannot hand out the label just deleted.
    empty_ = nullptr;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    summary_->setText(texts->lectureAiSummary());
    // Three states: no answer yet hides both, true shows the button, false shows the hint.
    summary_->setVisible(hasTranscript_.value_or(false));
    needsTranscript_->setVisible(hasTranscript_.has_value() && !*hasTranscript_);
    needsTranscript_->setText(texts->lectureSummaryNeedsTranscript());
    styleLabel(needsTranscript_, bodyTextStyle(this), appPaletteOf(this).secondaryText);
    if (docs_.isEmpty()) {
        empty_ = new QLabel(texts->lectureNoStudySheets(), list_->parentWidget());
        empty_->setObjectName(QStringLiteral("lectureNoStudyDocs"));
        empty_->setWordWrap(true);
        styleLabel(empty_, bodyTextStyle(this), appPaletteOf(this).secondaryText);
        list_->addWidget(empty_);
        list_->addSpacing(14);
        return;
    }
    const QDate today = scope_.read(appClockProvider)().date();
    ProviderContainer* container = &scope_;
    for (const StudyDoc& doc : docs_) {
        auto* card = new StudyMaterialCard(doc, today, std::nullopt, list_->parentWidget());
        // The tap handler keeps its own copy of the id, as docs_ is replaced with every update.
        const QString id = doc.id;
        card->onTap = [container, id] { showStudyDoc(*container, id); };
        list_->addWidget(card);
        list_->addSpacing(10);
    }
}

} // namespace brivane
