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

#include <QLabel>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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

// A hit's passage, matched runs bold on a tint, in at most three lines; what does not fit is
// cut. Laid out once per width it is given, rather than as a rich-text label, which lays out a
// whole document for each size the layouts ask of it.
class SearchSnippetText : public QWidget {
    Q_OBJECT
public:
    explicit SearchSnippetText(QWidget* parent = nullptr);

    void setSnippet(const QList<SnippetRun>& runs, const QFont& font, const QColor& text, const QColor& tint,
                    const QColor& matchText);
    QString text() const { return text_; } // without its marks
    int lineCount(int width) const;        // the lines shown at `width`, at most three

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTextLayout& layoutFor(int width) const;

    QString text_;
    QFont font_;
    QColor color_;
    QList<QTextLayout::FormatRange> formats_;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable int laidOutWidth_ = -1;
};

class SearchHitTile : public QWidget {
    Q_OBJECT
public:
    SearchHitTile(ProviderContainer& container, SearchHit hit, QWidget* parent = nullptr);

    const SearchHit& hit() const { return hit_; }
    QLabel* titleLabel() const { return title_; }
    SearchSnippetText* snippetLabel() const { return snippet_; }
    QLabel* trailingLabel() const { return trailing_; }
    // What a click does: runs openSearchHit with the hit.
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void elideTitle();

    ProviderContainer& container_;
    SearchHit hit_;
    QLabel* icon_;
    QLabel* title_;
    SearchSnippetText* snippet_;
    QLabel* trailing_;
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
