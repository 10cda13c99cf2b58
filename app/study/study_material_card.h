#pragma once
// The one-line card by which every list of the study tools shows a saved material: its kind,
// title, first source, when it was made and, for a deck of flashcards, how many cards are due.
//
//   auto* card = new StudyMaterialCard(doc, today, std::nullopt);
//   card->onTap = [&] { showStudyDoc(scope, doc.id); };

#include "app/ai/study_material.h"
#include "app/ui/components/surfaces.h"

#include <QDate>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <optional>

class QSpacerItem;
class QVBoxLayout;
class QTimer;

namespace brivane {

class AppLocalizations;
class FitLineText;
class PrefixedVariantLine;
class TintChip;
class TintIconTile;

// The texts the meta line tries in order, the longest first.
QStringList studyMaterialMetaCandidates(const AppLocalizations& texts, const StudyDoc& doc, QDate today);

// Turns a 500-ms press and hold, or the desktop's context-menu request (right button, Menu
// key), into one long press; a click that ended a long press is swallowed.
class LongPressFilter : public QObject {
public:
    LongPressFilter(QWidget* target, std::function<void()> onLongPress);
    QTimer* timer() const { return timer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    std::function<void()> onLongPress_;
    QTimer* timer_;
    bool fired_ = false;
};

class StudyMaterialCard : public SurfaceCard {
    Q_OBJECT
public:
    // `selected` is absent outside selection mode.
    StudyMaterialCard(StudyDoc doc, QDate today, std::optional<bool> selected, QWidget* parent = nullptr);

    std::function<void()> onTap;
    std::function<void()> onLongPress;

    const StudyDoc& doc() const { return doc_; }
    std::optional<bool> selected() const { return selected_; }
    // In place, so that leaving selection mode does not build a long list again.
    void setSelected(std::optional<bool> selected);
    bool isWide() const { return wide_; }
    int dueCount() const { return due_; }
    QStringList metaCandidates() const { return candidates_; }
    QString sourceTitle() const { return sourceTitle_; }
    // The index of the candidate the meta line shows at its current width.
    int shownMetaIndex() const;

    QWidget* checkTile() const { return check_; }
    TintIconTile* kindTile() const { return tile_; }
    TintChip* kindChip() const { return chip_; }
    // The time of day the material was made, drawn at the row's end on a wide card.
    QString timeText() const { return timeText_; }
    bool showsTime() const { return wide_ && !timeText_.isEmpty(); }
    // The chevron closing the row outside selection mode; none while selecting.
    bool showsChevron() const { return !selected_.has_value(); }
    LongPressFilter* longPress() const { return longPress_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void applyWidth(int width);
    void rebuildMeta();
    void restyle();
    void restyleMarks();
    void showChevron();
    void fitTime();
    int timeWidth() const;

    StudyDoc doc_;
    QDate today_;
    std::optional<bool> selected_;
    int due_ = 0;
    bool wide_ = true;
    bool translated_ = false;
    QStringList candidates_;
    QString sourceTitle_;
    QWidget* row_ = nullptr;
    QLabel* check_ = nullptr;
    TintIconTile* tile_ = nullptr;
    FitLineText* title_ = nullptr;
    TintChip* chip_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    PrefixedVariantLine* meta_ = nullptr;
    QString timeText_;
    int timeWidth_ = 0;
    QSpacerItem* timeBox_ = nullptr;
    QSpacerItem* chevronBox_ = nullptr;
    LongPressFilter* longPress_ = nullptr;
};

} // namespace brivane
