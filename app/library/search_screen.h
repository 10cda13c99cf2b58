#pragma once

// The full-text search screen at "/search": a one-line field in the top bar, searched 250 ms
// after the last change or at once on Return, and the hits in two sections (lectures, then
// notes) or the start and no-results states. Only the newest search's answer is shown. The
// shown query runs again 250 ms after a write that may change its hits (a page indexed, a text
// typed elsewhere); a hidden screen runs it when it shows again.
//
//   openSearch(container.read(navigatorProvider), QStringLiteral("luna")); // "/search?q=luna"

#include "app/library/search_repository.h"
#include "app/ui/components/ink_overlay.h"
#include "platform/providers/provider.h"

#include <QLabel>
#include <QPointer>
#include <QStaticText>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class AppLocalizations;
class ProviderContainer;
class Router;
class SearchPill;

// What a tap on a hit does; nothing by default (the shell opens the recording or notebook).
using SearchHitOpener = std::function<void(QWidget* context, const SearchHit& hit)>;
inline const Provider<SearchHitOpener> openSearchHitProvider{
    [](Ref&) { return SearchHitOpener([](QWidget*, const SearchHit&) {}); }, KeepAlive::yes, "openSearchHit"};

// Pushes "/search", or "/search?q=" with the query encoded as a URI query component.
void openSearch(std::shared_ptr<Router> navigator, const QString& query = {});
QString searchLocation(const QString& query);

// One piece of a snippet: plain or a matched run.
struct SnippetRun {
    QString text;
    bool highlighted = false;
    bool operator==(const SnippetRun&) const = default;
};
// White-space runs become one space; \x02 opens a matched run and \x03 closes it (an open run
// lasts to the end); the markers are dropped.
QList<SnippetRun> snippetRuns(const QString& snippet);
// The runs as label markup: every text escaped, matched runs bold on `tint`.
QString snippetMarkup(const QList<SnippetRun>& runs, const QColor& tint, const QColor& text = QColor());

// Advances of single characters (and of words in scripts that join their letters), measured
// once per font: a passage is broken into lines from them without being shaped. The hits of one
// list share one, so that each character is measured once for all of them.
class TextAdvances {
public:
    // The widths of `text`'s UTF-16 units in `font`: a character's on its first unit, 0 on the
    // rest; a word of a joining script carries its shaped width on its first unit.
    void measure(const QFont& font, QStringView text, float* out);

private:
    struct Table;
    Table& tableFor(const QFont& font);
    std::vector<std::unique_ptr<Table>> tables_;
};

// A hit's passage, matched runs bold on a tint, in at most three lines; what does not fit is
// cut. Its lines are broken from the characters' advances, so that its height at any width
// costs no text shaping; only a passage that is painted is shaped, one line at a time.
class SearchSnippetText {
public:
    SearchSnippetText();
    ~SearchSnippetText();

    void setSnippet(const QList<SnippetRun>& runs, const QFont& font, const QColor& text, const QColor& tint,
                    const QColor& matchText, std::shared_ptr<TextAdvances> advances = {});
    QString text() const { return text_; }   // without its marks
    int lineCount(int width) const;          // the lines shown at `width`, at most three
    QStringList shownLines(int width) const; // their texts, each with the space it ends on
    int heightForWidth(int width) const;
    // Draws the lines at `width` with their tops from `origin`, in `fallback` when no colour was set.
    void paint(QPainter& painter, const QPointF& origin, int width, const QColor& fallback) const;

private:
    struct Line {
        int start;
        int length;
    };
    const QList<Line>& linesFor(int width) const;

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_ = 0;
    QList<QTextLayout::FormatRange> formats_;
    std::vector<float> advances_; // per UTF-16 unit
    mutable QList<Line> lines_;
    mutable int linesWidth_ = -1;
    mutable std::vector<std::unique_ptr<QTextLayout>> painted_; // the shaped lines at linesWidth_
};

// What the hits of one list draw with, read once from the theme for all of them.
struct SearchHitLook {
    QFont title;
    QFont snippet;
    QFont trailing;
    QFont icon;
    QFont outlinedIcon;
    QColor titleColor;
    QColor snippetColor;
    QColor tint;
    QColor matchText;
    QColor trailingColor;
    QColor iconColor;
    QColor ink;
    QColor focus;
    int titleHeight = 0;
    int trailingHeight = 0;
    int iconHeight = 0;
    // Each kind's glyph, by SearchHitKind, shaped once for every hit.
    std::array<QStaticText, 5> icons;
};
SearchHitLook searchHitLook(const QWidget* context);

// One hit as its list draws it: icon, title, passage and place (the time in a lecture, the
// page in a notebook). It is no widget of its own: a semester's hits are rows of one widget.
class SearchHitRow {
public:
    struct Parts {
        QRect icon;
        QRect title;
        QRect snippet;
        QRect trailing;
    };

    SearchHitRow(SearchHit hit, std::shared_ptr<const SearchHitLook> look, std::shared_ptr<TextAdvances> advances,
                 const AppLocalizations& texts);

    const SearchHit& hit() const { return hit_; }
    const SearchSnippetText& snippet() const { return snippet_; }
    bool showsSnippet() const { return !hit_.snippet.isEmpty(); }
    QString trailingText() const { return trailing_; }
    // What a screen reader reads after the title: the place, then the passage.
    QString description() const;
    // The title as drawn in a row `width` wide, cut with an ellipsis where it does not fit.
    QString shownTitle(int width) const;
    // Where each part is drawn in a row `width` wide, from its leading edge and its top.
    Parts partsAt(int width) const;
    int heightForWidth(int width) const;
    int minimumWidth() const;

    // Measures the texts again in `look`, or in the same one after a change of its fonts.
    void setLook(std::shared_ptr<const SearchHitLook> look);
    void retranslate(const AppLocalizations& texts);
    // Draws the row into `box`, mirrored right to left, with the overlay of `ink` and, when
    // `ring`, the focus ring.
    void paint(QPainter& painter, const QRect& box, Qt::LayoutDirection direction, components::InkState ink,
               bool ring) const;

private:
    void measureTrailing();

    SearchHit hit_;
    std::shared_ptr<const SearchHitLook> look_;
    std::shared_ptr<TextAdvances> advances_;
    SearchSnippetText snippet_;
    QString trailing_;
    int trailingWidth_ = 0;
    QStaticText shownTrailing_;
    float titleAdvance_ = 0; // the title's width from the characters' advances
    mutable QString elided_;
    mutable QStaticText shownTitle_;
    mutable int elidedWidth_ = -1;
};

// The hits of a search in their sections, each section under its heading, painted by this one
// widget: building and placing a semester's hits costs no widget per hit. Each hit is a stop of
// the keyboard focus (Tab and Shift+Tab, or the arrow keys, move between them) that Enter,
// Return or Space opens, as a click does; hover, press and focus show as on a button, and
// assistive technology sees a list of buttons.
class SearchHitList : public QWidget {
    Q_OBJECT
public:
    SearchHitList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent = nullptr);
    ~SearchHitList() override;

    int count() const { return int(rows_.size()); }
    const SearchHitRow& row(int index) const { return *rows_[std::size_t(index)]; }
    QStringList headings() const;
    // Where hit `index` and its parts are, in the list's coordinates.
    QRect hitRect(int index) const;
    QRect titleRect(int index) const;
    QRect snippetRect(int index) const;
    QRect trailingRect(int index) const;
    int hitAt(const QPoint& position) const; // -1 off every hit
    // The hit that holds the keyboard focus while the list has it; -1 before there is one.
    // Setting it scrolls the hit into view in the scroll area around the list.
    int currentHit() const { return current_; }
    void setCurrentHit(int index);
    int hoveredHit() const { return hovered_; }
    int pressedHit() const { return down_ ? pressed_ : -1; }
    // What a click on hit `index` does: runs openSearchHit with it.
    void open(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    struct Heading {
        QString text;
        QStaticText shown;
    };
    struct Item {
        bool heading;
        int index; // into headings_ or rows_
    };
    struct Placement {
        int width = -1;
        std::vector<int> tops; // per item, and the list's height last
    };
    const Placement& placedAt(int width) const;
    int itemTop(int item) const;
    int itemHeight(int item, int width) const;
    void moveCurrent(int index, bool reveal);
    void revealHit(int index) const;
    void setHovered(int index);
    void setPressed(int index, bool down);
    void updateHit(int index);
    void restyle();
    void tellFocus() const;

    ProviderContainer& container_;
    std::shared_ptr<const SearchHitLook> look_;
    std::shared_ptr<TextAdvances> advances_;
    std::vector<std::unique_ptr<SearchHitRow>> rows_;
    std::vector<Heading> headings_;
    std::vector<Item> items_;
    std::vector<int> itemOfRow_;
    QFont headingFont_;
    QColor headingColor_;
    int headingHeight_ = 0;
    mutable Placement placed_;
    int current_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    bool down_ = false;
    bool spaceDown_ = false;
};

// The hits in a scroll area, the footer below them when there is one.
class SearchResultsList : public QWidget {
    Q_OBJECT
public:
    SearchResultsList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent = nullptr);

    SearchHitList* hits() const { return hits_; }
    int count() const { return hits_->count(); }
    QStringList headings() const { return hits_->headings(); }

private:
    SearchHitList* hits_;
};

// The centred icon and title with the footer, or the hint when there is no footer.
class SearchEmptyState : public QWidget {
    Q_OBJECT
public:
    SearchEmptyState(ProviderContainer& container, char32_t icon, const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* hintLabel() const { return hint_; } // null when the footer stands in its place

private:
    QLabel* title_;
    QLabel* hint_ = nullptr;
};

class SearchScreen : public QWidget {
    Q_OBJECT
public:
    SearchScreen(ProviderContainer& container, QString initialQuery, std::function<void()> back,
                 QWidget* parent = nullptr);
    ~SearchScreen() override;

    QLineEdit* field() const;
    QToolButton* clearButton() const;
    QTimer& debounceTimer() { return debounce_; }
    const QString& lastQuery() const { return lastQuery_; }
    const std::optional<QList<SearchHit>>& results() const { return results_; }
    QWidget* body() const { return body_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void runSearch(const QString& text);
    void searchedTextsChanged();
    void applyResults(QString query, std::optional<QList<SearchHit>> hits);
    void rebuildBody();

    ProviderContainer& container_;
    SearchPill* pill_;
    QPointer<QToolButton> back_;
    QVBoxLayout* layout_;
    const AppLocalizations* shownTexts_ = nullptr;
    QPointer<QWidget> body_;
    QTimer debounce_;
    QString lastQuery_;
    std::optional<QList<SearchHit>> results_;
    int generation_ = 0;
    bool holdFocus_ = false;
    bool stale_ = false; // the texts changed while the screen was hidden
    StreamSubscription searchedTexts_;
};

} // namespace brivane
