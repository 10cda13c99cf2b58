#pragma once
// The home of the study tools at "/ai": the header, the generations still waiting or failed,
// the create tiles and the most recently changed materials with the way to all of them. A
// floating button opens the study screen.

#include "app/ai/pending_study_jobs.h"
#include "app/study/study_hub_pieces.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/async_value.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class AppLocalizations;
class FitLineText;
class LinkText;
class PainterView;
class PillButton;
class ProviderContainer;
class ScreenHeader;
class SearchPill;
class SectionCard;
class StudyMaterialCard;
class SurfaceCard;

// The hub's header: title and subtitle, the search pill and, in wide windows, the desk scene.
class StudyHubHeader : public QWidget {
    Q_OBJECT
public:
    StudyHubHeader(std::function<void()> onSearch, QWidget* parent = nullptr);
    void setLayoutFor(int windowWidth);
    void retranslate();
    ScreenHeader* header() const { return header_; }
    // The pill among the actions in wide windows, under the title in narrow ones.
    SearchPill* search() const { return search_; }
    SearchPill* searchBelow() const { return searchBelow_; }
    PainterView* desk() const { return desk_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    ScreenHeader* header_;
    SearchPill* search_;
    SearchPill* searchBelow_;
    PainterView* desk_;
    bool dark_ = false;
};

// One create entry: the tinted tile with its icon, title and up to three lines of description.
class StudyCreateTile : public QWidget {
    Q_OBJECT
public:
    StudyCreateTile(const StudyCreateAction& action, std::function<void()> onTap, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& description);
    SurfaceCard* card() const { return card_; }
    FitLineText* title() const { return title_; }
    QLabel* description() const { return description_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    StudyCreateAction action_;
    SurfaceCard* card_;
    FitLineText* title_;
    QLabel* arrow_;
    QLabel* description_;
};

// The six create entries: one row while each gets 150 pixels, else a scrolling strip.
class StudyCreateTiles : public QWidget {
    Q_OBJECT
public:
    explicit StudyCreateTiles(ProviderContainer& scope, QWidget* parent = nullptr);
    bool isRow() const { return row_; }
    const std::array<StudyCreateTile*, 6>& tiles() const { return tiles_; }
    QScrollArea* strip() const { return scroll_; }
    void retranslate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange(int width);
    void fitRowHeight();
    std::array<StudyCreateTile*, 6> tiles_{};
    QScrollArea* scroll_;
    QWidget* inner_;
    bool row_ = true;
    bool arranged_ = false;
};

// The floating create button: a 50-pixel pill with its shadow.
class StudyHubCreateButton : public QWidget {
    Q_OBJECT
public:
    explicit StudyHubCreateButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    PillButton* button() const { return button_; }
    void retranslate();

private:
    PillButton* button_;
};

// The queued generations, one row each with its state, retry (after a failure) and remove.
class PendingGenerationsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PendingGenerationsPanel(ProviderContainer& scope, QWidget* parent = nullptr);
    struct Row {
        QString jobId;
        QLabel* subtitle = nullptr;
        QToolButton* retry = nullptr;
        QToolButton* remove = nullptr;
    };
    const QList<Row>& rows() const { return rows_; }
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    ProviderContainer& scope_;
    QList<PendingStudyJob> jobs_;
    SectionCard* card_ = nullptr;
    QWidget* body_ = nullptr;
    QList<Row> rows_;
};

// The text under a queued job's title: waiting, a failure's message or the generic failure.
QString pendingJobStatusText(const AppLocalizations& texts, const PendingStudyJob& job);

class StudyHubScreen : public TranslatedScreen {
    Q_OBJECT
public:
    explicit StudyHubScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    bool isNarrow() const { return narrow_; }
    int sideMargin() const;
    QList<StudyMaterialCard*> recentCards() const;
    LinkText* seeAll() const { return seeAll_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    QLabel* emptyHint() const { return emptyHint_; }
    QLabel* loadError() const { return loadError_; }
    StudyHubHeader* header() const { return header_; }
    StudyCreateTiles* tiles() const { return tiles_; }
    StudyHubCreateButton* createButton() const { return create_; }
    PendingGenerationsPanel* pending() const { return pending_; }

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();
    void rebuildRecent();
    void placeCreateButton();

    ProviderContainer& scope_;
    AsyncValue<QList<StudyDoc>> docs_;
    bool narrow_ = false;
    StudyHubHeader* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    PendingGenerationsPanel* pending_ = nullptr;
    SectionCard* createSection_ = nullptr;
    StudyCreateTiles* tiles_ = nullptr;
    SectionCard* recentSection_ = nullptr;
    QWidget* recentBody_ = nullptr;
    LinkText* seeAll_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QLabel* loadError_ = nullptr;
    QLabel* footnote_ = nullptr;
    StudyHubCreateButton* create_ = nullptr;
};

} // namespace brivane
