#pragma once

// The full-text search screen at "/search": a one-line field in the top bar, searched 250 ms
// after the last change or at once on Return, and the hits in two sections (lectures, then
// notes) or the start and no-results states. Only the newest search's answer is shown. The
// shown query runs again 250 ms after a write that may change its hits (a page indexed, a text
// typed elsewhere); a hidden screen runs it when it shows again.
//
//   openSearch(container.read(navigatorProvider), QStringLiteral("luna")); // "/search?q=luna"

#include "app/library/search_repository.h"
#include "platform/providers/provider.h"

#include <QAbstractButton>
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
    // The catalogue the hits start with (null: each tile finds its own); a language change
    // later makes each tile look its catalogue up again.
    const AppLocalizations* texts = nullptr;
    // Each kind's glyph, by SearchHitKind, shaped once for every hit.
    std::array<QStaticText, 5> icons;
};
SearchHitLook searchHitLook(const QWidget* context);

// One hit as one tappable row that draws its icon, title, passage and place itself: a list of a
// semester's hits is as many widgets, not five times as many. A click, Enter or Space opens it.
class SearchHitTile : public QAbstractButton {
    Q_OBJECT
public:
    SearchHitTile(ProviderContainer& container, SearchHit hit, QWidget* parent = nullptr,
                  std::shared_ptr<const SearchHitLook> look = {}, std::shared_ptr<TextAdvances> advances = {});

    const SearchHit& hit() const { return hit_; }
    // The title as drawn at the current width, cut with an ellipsis where it does not fit.
    QString shownTitle() const;
    const SearchSnippetText& snippet() const { return snippet_; }
    bool showsSnippet() const { return !hit_.snippet.isEmpty(); }
    QString trailingText() const { return trailing_; }
    // Where each part is drawn, in the tile's coordinates.
    QRect titleRect() const;
    QRect snippetRect() const;
    QRect trailingRect() const;
    // What a click does: runs openSearchHit with the hit.
    void open();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Parts {
        QRect icon;
        QRect title;
        QRect snippet;
        QRect trailing;
    };
    Parts partsAt(int width) const;
    void restyle();
    void applyLook();
    void retranslate();
    void retranslate(const AppLocalizations& texts);
    void measureTrailing();

    ProviderContainer& container_;
    SearchHit hit_;
    std::shared_ptr<const SearchHitLook> look_;
    std::shared_ptr<TextAdvances> advances_;
    SearchSnippetText snippet_;
    QString trailing_;
    int trailingWidth_ = 0;
    bool styled_ = false;
    QStaticText shownTrailing_;
    float titleAdvance_ = 0; // the title's width from the characters' advances
    mutable QString elided_;
    mutable QStaticText shownTitle_;
    mutable int elidedWidth_ = -1;
};

// The hits: the lecture section, the notes section, then the footer when there is one.
class SearchResultsList : public QWidget {
    Q_OBJECT
public:
    SearchResultsList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent = nullptr);

    QList<SearchHitTile*> tiles() const { return tiles_; }
    QList<QLabel*> headings() const { return headings_; }

private:
    QList<SearchHitTile*> tiles_;
    QList<QLabel*> headings_;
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
