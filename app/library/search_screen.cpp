#include "app/library/search_screen.h"

#include "app/base/date_words.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/handwriting/handwriting_search_views.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/card_styles.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivane {

namespace {

constexpr int kDebounceMs = 250;
constexpr char32_t kManageSearch = icons::material::manageSearch;
constexpr char32_t kSearchOff = icons::material::searchOff;
constexpr char32_t kGraphicEq = icons::material::graphicEq;
constexpr char32_t kTextFields = icons::material::textFields;
constexpr char32_t kPictureAsPdf = icons::material::pictureAsPdf;
constexpr char32_t kDraw = icons::material::draw;
constexpr char32_t kDescription = icons::material::description;

char32_t kindIcon(SearchHitKind kind)
{
    switch (kind) {
    case SearchHitKind::lecture:
        return kGraphicEq;
    case SearchHitKind::typedText:
        return kTextFields;
    case SearchHitKind::pdf:
        return kPictureAsPdf;
    case SearchHitKind::handwriting:
        return kDraw;
    case SearchHitKind::studySheet:
        return kDescription;
    }
    return kTextFields;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

QWidget* footerFor(ProviderContainer& container, QWidget* parent)
{
    const std::optional<SearchFooterBuilder> builder = container.read(searchFooterBuilderProvider);
    return builder && *builder ? (*builder)(parent, container) : nullptr;
}

QScrollArea* scrollOf(QWidget* page, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughScrollContent(scroll, page);
    return scroll;
}

} // namespace

QString searchLocation(const QString& query)
{
    if (query.isEmpty())
        return QStringLiteral("/search");
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    QUrl url(QStringLiteral("/search"));
    url.setQuery(parameters.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void openSearch(std::shared_ptr<Router> navigator, const QString& query)
{
    pushDetached(std::move(navigator), searchLocation(query));
}

QList<SnippetRun> snippetRuns(const QString& snippet)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString rest = snippet;
    rest.replace(spaces, QStringLiteral(" "));
    QList<SnippetRun> runs;
    const auto add = [&runs](QString text, bool highlighted) {
        if (!text.isEmpty())
            runs.append(SnippetRun{std::move(text), highlighted});
    };
    qsizetype from = 0;
    while (from < rest.size()) {
        const qsizetype open = rest.indexOf(QChar(2), from);
        if (open < 0) {
            add(rest.mid(from), false);
            break;
        }
        add(rest.mid(from, open - from), false);
        const qsizetype close = rest.indexOf(QChar(3), open + 1);
        if (close < 0) {
            add(rest.mid(open + 1), true);
            break;
        }
        add(rest.mid(open + 1, close - open - 1), true);
        from = close + 1;
    }
    return runs;
}

QString snippetMarkup(const QList<SnippetRun>& runs, const QColor& tint, const QColor& text)
{
    QColor background = tint;
    background.setAlphaF(0.18f);
    const QString colour = text.isValid() ? QStringLiteral(" color:%1;").arg(text.name()) : QString();
    const QString open = QStringLiteral("<span style=\"font-weight:700;%5 background-color:rgba(%1,%2,%3,%4);\">")
                             .arg(background.red())
                             .arg(background.green())
                             .arg(background.blue())
                             .arg(background.alphaF(), 0, 'f', 2)
                             .arg(colour);
    QString markup;
    for (const SnippetRun& run : runs) {
        // Typed text would otherwise be read as markup ("<b>" in a note).
        const QString text = run.text.toHtmlEscaped();
        markup += run.highlighted ? open + text + QStringLiteral("</span>") : text;
    }
    return markup;
}

namespace {
constexpr int kSnippetLines = 3;
} // namespace

SearchSnippetText::SearchSnippetText(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SearchSnippetText::setSnippet(const QList<SnippetRun>& runs, const QFont& font, const QColor& text,
                                   const QColor& tint, const QColor& matchText)
{
    QColor background = tint;
    background.setAlphaF(0.18f);
    QTextCharFormat match;
    match.setFontWeight(QFont::Bold);
    match.setBackground(background);
    if (matchText.isValid())
        match.setForeground(matchText);
    text_.clear();
    formats_.clear();
    for (const SnippetRun& run : runs) {
        if (run.highlighted)
            formats_.append({int(text_.size()), int(run.text.size()), match});
        text_ += run.text;
    }
    font_ = font;
    color_ = text;
    layout_.reset();
    laidOutWidth_ = -1;
    updateGeometry();
    update();
}

QTextLayout& SearchSnippetText::layoutFor(int width) const
{
    width = std::max(width, 1);
    if (layout_ && laidOutWidth_ == width)
        return *layout_;
    layout_ = std::make_unique<QTextLayout>(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeading);
    layout_->setTextOption(option);
    layout_->setFormats(formats_);
    const double step = QFontMetricsF(font_).lineSpacing();
    layout_->beginLayout();
    for (int lines = 0; lines < kSnippetLines; ++lines) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * step));
    }
    layout_->endLayout();
    laidOutWidth_ = width;
    return *layout_;
}

int SearchSnippetText::lineCount(int width) const
{
    return text_.isEmpty() ? 0 : layoutFor(width).lineCount();
}

int SearchSnippetText::heightForWidth(int width) const
{
    return int(std::ceil(lineCount(width) * QFontMetricsF(font_).lineSpacing()));
}

QSize SearchSnippetText::sizeHint() const
{
    // As wide as the passage on one line, up to a comfortable reading width; the height follows
    // whatever width the layout gives.
    const QFontMetricsF metrics(font_);
    const int wide = int(std::ceil(std::min(metrics.horizontalAdvance(text_), metrics.averageCharWidth() * 80)));
    return {wide, heightForWidth(wide)};
}

QSize SearchSnippetText::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void SearchSnippetText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    painter.setFont(font_);
    QTextLayout& layout = layoutFor(width());
    for (int i = 0; i < layout.lineCount(); ++i)
        layout.lineAt(i).draw(&painter, QPointF(0, 0));
}

SearchHitTile::SearchHitTile(ProviderContainer& container, SearchHit hit, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , hit_(std::move(hit))
    , icon_(glyphLabel(kindIcon(hit_.kind), 24, this,
                       {.face = hit_.kind == SearchHitKind::pdf || hit_.kind == SearchHitKind::handwriting
                            ? components::IconFace::materialOutlined
                            : components::IconFace::material,
                        .alignment = Qt::AlignCenter}))
    , title_(new QLabel(this))
    , snippet_(new SearchSnippetText(this))
    , trailing_(new QLabel(this))
{
    setObjectName(QStringLiteral("searchHitTile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    icon_->setFixedWidth(32);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_->setObjectName(QStringLiteral("searchHitTitle"));
    title_->setTextFormat(Qt::PlainText);
    snippet_->setObjectName(QStringLiteral("searchHitSnippet"));
    column->addWidget(title_);
    column->addWidget(snippet_);
    row->addLayout(column, 1);
    trailing_->setObjectName(QStringLiteral("searchHitTrailing"));
    trailing_->setTextFormat(Qt::PlainText);
    row->addWidget(trailing_, 0, Qt::AlignVCenter);
    restyle();
}

void SearchHitTile::open()
{
    if (const SearchHitOpener opener = container_.read(openSearchHitProvider))
        opener(this, hit_);
}

void SearchHitTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void SearchHitTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        restyle();
    QWidget::changeEvent(event);
}

void SearchHitTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle(); // only the title's ellipsis depends on the width
}

void SearchHitTile::elideTitle()
{
    const int titleWidth = std::max(40, title_->width());
    const QString shown = title_->fontMetrics().elidedText(hit_.title, Qt::ElideRight, titleWidth);
    if (shown != title_->text())
        title_->setText(shown);
}

void SearchHitTile::restyle()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    setLabelColor(icon_, palette.secondaryText);
    styleLabel(title_, labelTextStyle(palette));
    elideTitle();
    title_->setToolTip(hit_.title);
    // Matches in bold, in the text colour over the theme's secondary colour.
    const AppTheme& theme = appThemeOrLight(this);
    const TextStyle snippetStyle = smallTextStyle(palette);
    snippet_->setSnippet(snippetRuns(hit_.snippet), snippetStyle.font(), snippetStyle.color, theme.scheme.secondary,
                         theme.scheme.onSurface);
    styleLabel(trailing_, captionTextStyle(palette));
    // A sheet is found by its title alone: no passage, no place in it.
    snippet_->setVisible(!hit_.snippet.isEmpty());
    if (hit_.kind == SearchHitKind::lecture)
        trailing_->setText(formatCountdown(hit_.at.value_or(std::chrono::milliseconds(0))));
    else if (hit_.kind == SearchHitKind::studySheet)
        trailing_->clear();
    else
        trailing_->setText(texts->librarySearchPageShort(hit_.page.value_or(0) + 1));
}

SearchResultsList::SearchResultsList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchResults"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    auto* page = new QWidget(this); // inside the window's scope while the content is built
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(0);
    QList<SearchHit> lectures;
    QList<SearchHit> notes;
    QList<SearchHit> sheets;
    for (const SearchHit& hit : hits)
        (hit.kind == SearchHitKind::lecture          ? lectures
             : hit.kind == SearchHitKind::studySheet ? sheets
                                                     : notes)
            .append(hit);
    const auto section = [&](const QString& heading, const QList<SearchHit>& sectionHits) {
        if (sectionHits.isEmpty())
            return;
        auto* label = new QLabel(heading, page);
        label->setObjectName(QStringLiteral("searchSectionHeading"));
        styleLabel(label, labelTextStyle(palette), palette.primary);
        label->setContentsMargins(16, 24, 16, 4);
        column->addWidget(label);
        headings_.append(label);
        for (const SearchHit& hit : sectionHits) {
            auto* tile = new SearchHitTile(container, hit, page);
            column->addWidget(tile);
            tiles_.append(tile);
        }
    };
    section(texts.librarySearchLecturesHeader(int(lectures.size())), lectures);
    section(texts.librarySearchNotebooksHeader(int(notes.size())), notes);
    section(texts.librarySearchStudySheetsHeader(int(sheets.size())), sheets);
    if (QWidget* footer = footerFor(container, page)) {
        column->addSpacing(16);
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(16, 0, 16, 0);
        inset->addWidget(footer);
        column->addLayout(inset);
    }
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollOf(page, this));
}

SearchEmptyState::SearchEmptyState(ProviderContainer& container, char32_t icon, const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(title))
{
    setObjectName(QStringLiteral("searchEmptyState"));
    const AppPalette& palette = appPaletteOf(parent);
    auto* page = new QWidget(this); // inside the window's scope while the content is built
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    QLabel* glyph = glyphLabel(
        icon, 64, page, {.face = components::IconFace::material, .color = palette.faint, .alignment = Qt::AlignCenter});
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    title_->setObjectName(QStringLiteral("searchEmptyTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    styleLabel(title_, components::cardTitleStyle(palette));
    column->addWidget(title_);
    if (QWidget* footer = footerFor(container, page)) {
        column->addWidget(footer);
    } else {
        hint_ = new QLabel(appTextsOf(parent).librarySearchEmptyHint(), page);
        hint_->setObjectName(QStringLiteral("searchEmptyHint"));
        hint_->setAlignment(Qt::AlignCenter);
        hint_->setWordWrap(true);
        hint_->setMaximumWidth(440);
        styleLabel(hint_, smallTextStyle(palette), palette.caption);
        column->addWidget(hint_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollOf(page, this));
}

SearchScreen::SearchScreen(ProviderContainer& container, QString initialQuery, std::function<void()> back,
                           QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , pill_(new SearchPill(SearchPill::Form::field, QString()))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("/search"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    if (back) {
        back_ = appBarBackButton(QStringLiteral("en"), bar);
        connect(back_, &QToolButton::clicked, this, std::move(back));
        barRow->addWidget(back_);
    }
    pill_->setParent(bar);
    pill_->field()->setText(initialQuery);
    pill_->setAutofocus(initialQuery.isEmpty());
    if (!initialQuery.isEmpty()) {
        // The window would hand its focus to the first field: the screen holds it instead, so
        // that the opened query is shown, not edited.
        setFocusPolicy(Qt::StrongFocus);
        holdFocus_ = true;
    }
    barRow->addWidget(pill_, 1);
    layout_->addWidget(bar);

    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { runSearch(field()->text()); });
    connect(pill_, &SearchPill::searchTextChanged, this, [this] { debounce_.start(); });
    // The pill clears the field and reports the empty text first; this runs after it.
    connect(pill_->clearButton(), &QToolButton::clicked, this, [this] {
        debounce_.stop();
        runSearch(QString());
    });
    connect(pill_, &SearchPill::searchSubmitted, this, [this](const QString& text) { runSearch(text); });

    QPointer<SearchScreen> self(this);
    searchedTexts_ = container_.read(searchRepositoryProvider)->listenForChanges([self] {
        if (self)
            self->searchedTextsChanged();
    });

    retranslate();
    runSearch(initialQuery);
}

void SearchScreen::searchedTextsChanged()
{
    // Only shown hits can go stale; a query being typed runs once its quiet time is over.
    if (!results_)
        return;
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    debounce_.start();
}

void SearchScreen::showEvent(QShowEvent* event)
{
    retranslate();
    QWidget::showEvent(event);
    if (std::exchange(stale_, false))
        debounce_.start();
    if (holdFocus_) {
        holdFocus_ = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void SearchScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The screen is built before the router places it; its texts wait for the window's catalogue.
void SearchScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    pill_->setHint(texts->librarySearchLecturesAndNotebooks());
    pill_->clearButton()->setToolTip(texts->librarySearchClear());
    if (back_)
        back_->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).back);
    if (texts != shownTexts_ || !body_) {
        shownTexts_ = texts;
        rebuildBody();
    }
}

SearchScreen::~SearchScreen()
{
    debounce_.stop();
}

QLineEdit* SearchScreen::field() const
{
    return pill_->field();
}

QToolButton* SearchScreen::clearButton() const
{
    return pill_->clearButton();
}

void SearchScreen::runSearch(const QString& text)
{
    const QString query = text.trimmed();
    const int generation = ++generation_;
    if (!buildFtsQuery(query)) {
        applyResults(query, std::nullopt);
        return;
    }
    const std::shared_ptr<SearchRepository> repository = container_.read(searchRepositoryProvider);
    runDetached([](QPointer<SearchScreen> screen, std::shared_ptr<SearchRepository> repository, QString query,
                   int generation) -> QCoro::Task<> {
        auto searching = repository->searchEverything(query);
        QList<SearchHit> hits = co_await searching;
        // A later search has started, or the screen has gone: this answer is stale.
        if (!screen || screen->generation_ != generation)
            co_return;
        screen->applyResults(query, std::move(hits));
    }(this, repository, query, generation));
}

void SearchScreen::applyResults(QString query, std::optional<QList<SearchHit>> hits)
{
    // A search run again after a write that changed none of its hits keeps the list (and
    // where it was scrolled to).
    if (body_ && query == lastQuery_ && hits && results_ && *hits == *results_)
        return;
    lastQuery_ = std::move(query);
    results_ = std::move(hits);
    rebuildBody();
}

void SearchScreen::rebuildBody()
{
    if (!findAppTexts(this))
        return;
    if (body_)
        body_->deleteLater();
    if (body_)
        layout_->removeWidget(body_);
    const AppLocalizations& texts = appTextsOf(this);
    QWidget* body = nullptr;
    if (!results_)
        body = new SearchEmptyState(container_, kManageSearch, texts.librarySearchStartTitle(), this);
    else if (results_->isEmpty())
        body = new SearchEmptyState(container_, kSearchOff, texts.librarySearchNoResults(lastQuery_), this);
    else
        body = new SearchResultsList(container_, *results_, this);
    body_ = body;
    layout_->addWidget(body, 1);
}

} // namespace brivane
