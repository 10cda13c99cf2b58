/*
 * Runs a library search while the user types and paints all hits in one widget. Typed, submitted
 * or cleared text reaches SearchScreen::runSearch, which queries the repository in a coroutine,
 * drops answers overtaken by a later search and passes the rest through applyResults to
 * rebuildBody, which swaps in an empty state or a results list. SearchHitList groups the hits into
 * sections, one SearchHitRow per hit; painting, hit testing and accessibility all take positions
 * from placedAt. The rows share one SearchHitLook and one TextAdvances, and lines are broken from
 * cached widths. Changed texts, fonts or colours must reset the width-keyed caches.
 */
#include "app/library/search_screen.h"

#include "app/base/date_words.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/handwriting/handwriting_search_views.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStaticText>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace brivane {

namespace {

// Quiet time after the last edit before a search runs. SearchScreen restarts its timer on each
// change of the text, so a word typed with gaps under 250 ms causes one search, not one per
// letter.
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
    // The switch has no default, so a compiler can warn when a new kind is given no case. This
    // line serves a value outside the enumerators.
    return kTextFields;
}

// Returns null both when the provider holds no builder and when it holds an empty function.
// Callers test the result and lay out their page without a footer, so null is an ordinary answer
// here.
QWidget* footerFor(ProviderContainer& container, QWidget* parent)
{
    const std::optional<SearchFooterBuilder> builder = container.read(searchFooterBuilderProvider);
    return builder && *builder ? (*builder)(parent, container) : nullptr;
}

QScrollArea* scrollOf(QWidget* page, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so rows wrap and elide to fit it. With the horizontal
    // bar switched off as well, the content scrolls vertically only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughScrollContent(scroll, page);
    return scroll;
}

} // namespace

// Builds the route that opens the search page. An empty query gives the bare path with no "q" item
// at all, which is the same path the screen has without a query.
QString searchLocation(const QString& query)
{
    if (query.isEmpty())
        return QStringLiteral("/search");
    QUrlQuery parameters;
    // The value is percent-encoded before it joins the query, because QUrlQuery takes "&", "+" and
    // "%" in a value as they stand. For example "50% a&b" becomes q=50%25%20a%26b, so the "&"
    // cannot start a second item.
    parameters.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    QUrl url(QStringLiteral("/search"));
    url.setQuery(parameters.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void openSearch(std::shared_ptr<Router> navigator, const QString& query)
{
    pushDetached(std::move(navigator), searchLocation(query));
}

// Splits a passage into plain and highlighted runs. Character 2 opens a match and character 3
// closes it; neither falls in the white space range folded below, so both survive until the second
// loop, which drops them. "a", 2, "b", 3, " c" gives "a" plain, "b" highlighted and " c" plain.
QList<SnippetRun> snippetRuns(const QString& snippet)
{
    // Each run of white space (space, tab, line and page breaks) becomes one space; a loop
    // rather than a pattern, as every hit of a list passes here.
    QString rest;
    rest.reserve(snippet.size());
    bool inSpace = false;
    for (const QChar c : snippet) {
        const char16_t u = c.unicode();
        const bool space = u == u' ' || (u >= u'\t' && u <= u'\r');
        if (!space)
            rest += c;
        else if (!inSpace)
            rest += u' ';
        inSpace = space;
    }
    QList<SnippetRun> runs;
    // Empty runs are left out, so a match at the very start, or two matches side by side, adds no
    // blank plain run between them.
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
        // An opening mark without its closing one highlights everything up to the end, so a
        // passage cut off inside a match keeps its text.
        if (close < 0) {
            add(rest.mid(open + 1), true);
            break;
        }
        add(rest.mid(open + 1, close - open - 1), true);
        from = close + 1;
    }
    return runs;
}

// Turns the runs into rich text for a label. The match style is one span string built once and
// reused for each highlighted run; an invalid text colour leaves the colour out, so the match
// inherits the colour around it.
QString snippetMarkup(const QList<SnippetRun>& runs, const QColor& tint, const QColor& text)
{
    QColor background = tint;
    background.setAlphaF(0.18f);
    const QString colour = text.isValid() ? QStringLiteral(" color:%1;").arg(text.name()) : QString();
    // arg() fills the lowest numbered marker left, so the values must be passed in the order of
    // their numbers, not of their places: %5 stands first in the string yet takes the last
    // argument.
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
constexpr int kSideMargin = 16;
constexpr int kRowMargin = 10;
constexpr int kGap = 16;
constexpr int kIconBox = 32;
constexpr int kTitleGap = 2;
// The title column is not allowed to get narrower than this. partsAt enforces it and minimumWidth
// counts it in, so the two must use the same figure.
constexpr int kMinimumTitle = 40;

// Scripts whose letters keep their width next to each other; the others' words are shaped whole.
bool measuredByLetter(char32_t code)
{
    switch (QChar::script(code)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    // Arabic or Devanagari, for example, lands here: the shape and width of a letter depend on its
    // neighbours, so a sum of single letter widths would be wrong for them.
    default:
        return false;
    }
}

// One line of text centred in `box` vertically, from its leading edge.
void drawLine(QPainter& painter, const QRect& box, const QStaticText& text, int lineHeight)
{
    // QRect::right() is the last pixel inside the box, hence the + 1 to reach its edge. In a
    // right-to-left layout the text ends at that edge: a box from 10, 100 wide, with text 30 wide
    // puts x at 80.
    const double x = painter.layoutDirection() == Qt::RightToLeft ? box.right() + 1 - text.size().width() : box.left();
    painter.drawStaticText(QPointF(x, box.top() + (box.height() - lineHeight) / 2), text);
}

} // namespace

// Widths already measured for one font. Letters below 0x250 sit in a flat array indexed by code
// point, other letters in a hash, and scripts shaped by the word are stored under the whole word.
struct TextAdvances::Table {
    explicit Table(const QFont& f)
        : font(f)
        , metrics(f)
    {
        latin.fill(-1);
    }
    QFont font;
    QFontMetricsF metrics;
    std::array<float, 0x250> latin; // Latin-1 and Latin Extended; -1 until measured
    QHash<char32_t, float> other;
    QHash<QString, float> words;
};

// Finds or makes the table of a font by comparing fonts one after the other, which is enough for
// the few fonts of a result list. The tables are held through pointers, so a returned reference
// stays good when a later font makes the vector grow.
TextAdvances::Table& TextAdvances::tableFor(const QFont& font)
{
    for (const std::unique_ptr<Table>& table : tables_)
        if (table->font == font)
            return *table;
    tables_.push_back(std::make_unique<Table>(font));
    return *tables_.back();
}

// Writes one width per UTF-16 unit, so `out` must have room for text.size() values. When several
// units are measured together, the first carries the full width and the others get 0; linesFor
// reads those zeros as "keep with the unit before". The sum over a stretch is then its approximate
// width, without laying the text out.
void TextAdvances::measure(const QFont& font, QStringView text, float* out)
{
    Table& table = tableFor(font);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar unit = text[i];
        // Only a complete surrogate pair is joined into one code point. A lone half is measured as
        // a single unit, so broken text still advances the loop.
        const bool pair = unit.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(unit, text[i + 1]) : unit.unicode();
        if (!measuredByLetter(code)) {
            // The whole word, up to the next space, shaped once.
            qsizetype end = i;
            while (end < size && text[end] != u' ')
                ++end;
            // A word of four units that is 20 wide fills 20, 0, 0, 0. The word holds at least one
            // unit, since a space counts as a common character and does not reach this branch, so
            // i moves forward.
            const QString word = text.mid(i, end - i).toString();
            auto known = table.words.constFind(word);
            if (known == table.words.cend())
                known = table.words.insert(word, float(table.metrics.horizontalAdvance(word)));
            out[i] = *known;
            std::fill(out + i + 1, out + end, 0.0f);
            i = end;
            continue;
        }
        float advance = 0;
        if (code < table.latin.size()) {
            float& slot = table.latin[code];
            if (slot < 0)
                slot = float(table.metrics.horizontalAdvance(QChar(code)));
            advance = slot;
        } else {
            auto known = table.other.constFind(code);
            if (known == table.other.cend())
                known = table.other.insert(code,
                                           float(pair ? table.metrics.horizontalAdvance(text.mid(i, 2).toString())
                                                      : table.metrics.horizontalAdvance(unit)));
            advance = *known;
        }
        out[i] = advance;
        if (pair)
            out[i + 1] = 0;
        i += pair ? 2 : 1;
    }
}

SearchSnippetText::SearchSnippetText() = default;
SearchSnippetText::~SearchSnippetText() = default;

// Stores the passage as one string with the matches as format ranges over it, and measures each
// unit at once. Line breaks and layouts wait until a width is known. Without a shared `advances`
// it uses a table of its own, which then lives for this call only.
void SearchSnippetText::setSnippet(const QList<SnippetRun>& runs, const QFont& font, const QColor& text,
                                   const QColor& tint, const QColor& matchText, std::shared_ptr<TextAdvances> advances)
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
        // The range starts at the length of the text gathered so far, so it must be added before
        // the run's text is. Ranges come out in rising order without overlap, which the measuring
        // loop below relies on.
        if (run.highlighted)
            formats_.append({int(text_.size()), int(run.text.size()), match});
        text_ += run.text;
    }
    font_ = font;
    color_ = text;
    lineSpacing_ = QFontMetricsF(font_).lineSpacing();
    if (!advances)
        advances = std::make_shared<TextAdvances>();
    advances_.assign(std::size_t(text_.size()), 0.0f);
    // Matches are drawn in bold, and bold letters are usually wider. Measuring them in the plain
    // font would let lines run past the column, so the stretches between matches use font_ and the
    // matches use this copy.
    QFont bold = font_;
    bold.setWeight(QFont::Bold);
    qsizetype from = 0;
    for (const QTextLayout::FormatRange& range : formats_) {
        advances->measure(font_, QStringView(text_).mid(from, range.start - from), advances_.data() + from);
        advances->measure(bold, QStringView(text_).mid(range.start, range.length), advances_.data() + range.start);
        from = range.start + range.length;
    }
    advances->measure(font_, QStringView(text_).mid(from), advances_.data() + from);
    // All that was worked out for the former passage is dropped. linesFor raises its width to at
    // least 1, so -1 can match no request and forces new breaks.
    lines_.clear();
    linesWidth_ = -1;
    painted_.clear();
}

// Finds the line breaks for a width and keeps them until another width is asked for. The returned
// reference is to that cache, so it holds only until the next call with a different width or the
// next setSnippet.
const QList<SearchSnippetText::Line>& SearchSnippetText::linesFor(int width) const
{
    width = std::max(width, 1);
    if (linesWidth_ == width)
        return lines_;
    // Greedy, as the text layout wraps at word boundaries or anywhere: a line ends after the
    // last space that fits, or inside a word wider than the whole line; a space never overflows.
    lines_.clear();
    // The laid-out lines were made from the old breaks. Clearing them here tells paint, which
    // calls this first, to lay them out again.
    painted_.clear();
    linesWidth_ = width;
    const int size = int(text_.size());
    int i = 0;
    // Stops after kSnippetLines lines; text beyond them is neither shown nor counted in the
    // height.
    while (i < size && lines_.size() < kSnippetLines) {
        const int start = i;
        double x = 0;
        int lastBreak = -1;
        while (i < size) {
            if (text_[i] == u' ') {
                x += advances_[std::size_t(i)];
                lastBreak = ++i;
                continue;
            }
            const double advance = advances_[std::size_t(i)];
            // With units 10 wide and a width of 50, "abc def" fits up to "d" (50 is not over 50);
            // "e" would reach 60, so the line goes back to the break after the space and takes
            // "abc ", leaving "def". "abcdefg" has no break and is cut after "e". The test i >
            // start lets a line take its first unit even if that alone is too wide, without which
            // the outer loop would never end.
            if (x + advance > width && i > start) {
                if (lastBreak > start)
                    i = lastBreak;
                break;
            }
            x += advance;
            ++i;
            // A unit measured with the one before it (a surrogate, a joined word) stays with it.
            while (i < size && advances_[std::size_t(i)] == 0 && text_[i] != u' ')
                ++i;
        }
        lines_.append({start, i - start});
    }
    return lines_;
}

int SearchSnippetText::lineCount(int width) const
{
    return text_.isEmpty() ? 0 : int(linesFor(width).size());
}

// The lines as broken for this width, as plain strings. A line that ended at a space keeps that
// space at its end.
QStringList SearchSnippetText::shownLines(int width) const
{
    QStringList shown;
    if (!text_.isEmpty())
        for (const Line& line : linesFor(width))
            shown.append(text_.mid(line.start, line.length));
    return shown;
}

int SearchSnippetText::heightForWidth(int width) const
{
    // Rounded up once for the whole block rather than per line: three lines of 17.4 need 52.2 and
    // get 53, so the last line is not cut.
    return int(std::ceil(lineCount(width) * lineSpacing_));
}

// Draws the lines for the given width from `origin` downwards. `fallback` is the pen colour when
// setSnippet was given an invalid one. The painter's state is restored afterwards, so the caller's
// pen and font survive.
void SearchSnippetText::paint(QPainter& painter, const QPointF& origin, int width, const QColor& fallback) const
{
    if (text_.isEmpty())
        return;
    // Must come before the test of painted_, as a new width empties that list.
    const QList<Line>& lines = linesFor(width);
    if (painted_.empty()) {
        // Shaped only now that the passage shows, each line on its own at the breaks found.
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setAlignment(Qt::AlignLeading);
        for (const Line& line : lines) {
            auto layout = std::make_unique<QTextLayout>(text_.mid(line.start, line.length), font_);
            layout->setTextOption(option);
            // Its glyphs kept after the layout: without, every paint (a hover) shapes it again.
            layout->setCacheEnabled(true);
            QList<QTextLayout::FormatRange> formats;
            for (const QTextLayout::FormatRange& range : formats_) {
                // Cuts each match to the part lying in this line and counts it from the line's own
                // start. A match at 5 with length 4, in a line from 3 with length 4, gives 5 to 7,
                // stored as start 2, length 2. A match broken across lines is thus marked in each
                // of them.
                const int from = std::max(range.start, line.start);
                const int to = std::min(range.start + range.length, line.start + line.length);
                if (from < to)
                    formats.append({from - line.start, to - from, range.format});
            }
            layout->setFormats(formats);
            layout->beginLayout();
            QTextLine shaped = layout->createLine();
            if (shaped.isValid()) {
                shaped.setLineWidth(width);
                shaped.setPosition(QPointF(0, 0));
            }
            layout->endLayout();
            painted_.push_back(std::move(layout));
        }
    }
    painter.save();
    painter.setPen(color_.isValid() ? color_ : fallback);
    painter.setFont(font_);
    for (std::size_t i = 0; i < painted_.size(); ++i)
        if (painted_[i]->lineCount() > 0)
            painted_[i]->lineAt(0).draw(&painter, origin + QPointF(0, double(i) * lineSpacing_));
    painter.restore();
}

// Resolves theme, fonts, colours and heights once for a whole list. The rows share the result
// through a pointer to const, so a theme change replaces the look instead of editing it.
SearchHitLook searchHitLook(const QWidget* context)
{
    const AppPalette& palette = appPaletteOf(context);
    const AppTheme& theme = appThemeOrLight(context);
    const TextStyle title = labelTextStyle(palette);
    const TextStyle snippet = smallTextStyle(palette);
    const TextStyle trailing = captionTextStyle(palette);
    SearchHitLook look;
    look.title = title.font();
    look.snippet = snippet.font();
    look.trailing = trailing.font();
    look.icon = components::iconFont(24, components::IconFace::material);
    look.outlinedIcon = components::iconFont(24, components::IconFace::materialOutlined);
    look.titleColor = title.color;
    look.snippetColor = snippet.color;
    // Matches in bold, in the text colour over the theme's secondary colour.
    look.tint = theme.scheme.secondary;
    look.matchText = theme.scheme.onSurface;
    look.trailingColor = trailing.color;
    look.iconColor = palette.secondaryText;
    look.ink = palette.title;
    look.focus = palette.control;
    look.titleHeight = QFontMetrics(look.title).height();
    look.trailingHeight = QFontMetrics(look.trailing).height();
    look.iconHeight = QFontMetrics(look.icon).height();
    for (const SearchHitKind kind : {SearchHitKind::lecture, SearchHitKind::typedText, SearchHitKind::pdf,
                                     SearchHitKind::handwriting, SearchHitKind::studySheet}) {
        // The array is indexed by the enumerator's value, and SearchHitRow::paint reads it the
        // same way. A new kind needs a place in the array and an entry in the loop's list, or its
        // icon stays empty.
        QStaticText& icon = look.icons[std::size_t(kind)];
        icon.setText(glyphText(kindIcon(kind)));
        icon.setTextFormat(Qt::PlainText);
        // Shaped in the font it is drawn in, so that its size centres it from the first paint.
        const bool outlined = kind == SearchHitKind::pdf || kind == SearchHitKind::handwriting;
        icon.prepare(QTransform(), outlined ? look.outlinedIcon : look.icon);
    }
    return look;
}

namespace {

constexpr int kHeadingTop = 24;
constexpr int kHeadingBottom = 4;

// Text at the trailing edge: the time for a lecture, nothing for a study sheet, a page for the
// rest. Pages are counted from 0 in the hit and from 1 on screen, so page 4 shows as 5. A missing
// time shows as zero and a missing page as page 1.
QString trailingFor(const SearchHit& hit, const AppLocalizations& texts)
{
    // A sheet is found by its title alone: no passage, no place in it.
    if (hit.kind == SearchHitKind::lecture)
        return formatCountdown(hit.at.value_or(std::chrono::milliseconds(0)));
    if (hit.kind == SearchHitKind::studySheet)
        return {};
    return texts.librarySearchPageShort(hit.page.value_or(0) + 1);
}

} // namespace

SearchHitRow::SearchHitRow(SearchHit hit, std::shared_ptr<const SearchHitLook> look,
                           std::shared_ptr<TextAdvances> advances, const AppLocalizations& texts)
    : hit_(std::move(hit))
    , advances_(advances ? std::move(advances) : std::make_shared<TextAdvances>())
    , trailing_(trailingFor(hit_, texts))
{
    // Does all measuring, so it runs last: it needs hit_, advances_ and trailing_ in place. The
    // trailing text is made from hit_, as the parameter has already been moved from.
    setLook(std::move(look));
}

QString SearchHitRow::description() const
{
    // Place first, then passage, for assistive technology. A hit without trailing text gives the
    // passage alone, with no leading comma.
    return trailing_.isEmpty() ? snippet_.text() : trailing_ + QStringLiteral(", ") + snippet_.text();
}

// Takes over a look and measures passage, trailing text and title again in its fonts. The list
// calls this for each row when the theme changes, so the row must keep no width from the look
// before.
void SearchHitRow::setLook(std::shared_ptr<const SearchHitLook> look)
{
    look_ = std::move(look);
    snippet_.setSnippet(snippetRuns(hit_.snippet), look_->snippet, look_->snippetColor, look_->tint, look_->matchText,
                        advances_);
    measureTrailing();
    // One width per unit, summed into an estimate of the title's length. shownTitle uses it to
    // avoid shaping titles that plainly fit.
    std::vector<float> widths(std::size_t(hit_.title.size()), 0.0f);
    advances_->measure(look_->title, hit_.title, widths.data());
    titleAdvance_ = std::accumulate(widths.begin(), widths.end(), 0.0f);
    elidedWidth_ = -1;
}

// Only the trailing text depends on the language; title and passage are the user's content. Its
// new width can change the title's column, so the elided title is dropped too.
void SearchHitRow::retranslate(const AppLocalizations& texts)
{
    trailing_ = trailingFor(hit_, texts);
    measureTrailing();
    elidedWidth_ = -1;
}

void SearchHitRow::measureTrailing()
{
    std::vector<float> widths(std::size_t(trailing_.size()), 0.0f);
    advances_->measure(look_->trailing, trailing_, widths.data());
    // Rounded up, so that the whole-pixel rectangle made in partsAt is not narrower than the
    // measured text.
    trailingWidth_ = int(std::ceil(std::accumulate(widths.begin(), widths.end(), 0.0)));
    shownTrailing_ = QStaticText(trailing_);
    shownTrailing_.setTextFormat(Qt::PlainText);
}

// Places icon, title, passage and trailing text in a row that starts at 0, 0 and reads left to
// right. Callers move the parts to the row's box and mirror them. With a width of 400 and trailing
// text 40 wide, the column starts at 64, the trailing text at 344, and the column ends 16 before
// that: 264 wide.
SearchHitRow::Parts SearchHitRow::partsAt(int width) const
{
    Parts parts;
    const int column = kSideMargin + kIconBox + kGap;
    int right = width - kSideMargin;
    if (!trailing_.isEmpty()) {
        parts.trailing = QRect(right - trailingWidth_, 0, trailingWidth_, look_->trailingHeight);
        right = parts.trailing.left() - kGap;
    }
    const int columnWidth = std::max(kMinimumTitle, right - column);
    const int snippetHeight = showsSnippet() ? snippet_.heightForWidth(columnWidth) : 0;
    const int texts = look_->titleHeight + (showsSnippet() ? kTitleGap + snippetHeight : 0);
    const int content = std::max(look_->iconHeight, texts);
    parts.icon = QRect(kSideMargin, kRowMargin, kIconBox, look_->iconHeight);
    // A title alone is centred beside its icon, as the row's one line.
    parts.title = QRect(column, kRowMargin, columnWidth, showsSnippet() ? look_->titleHeight : content);
    // bottom() is the last line of pixels inside the title, so + 1 gives the first one below it
    // before the gap is added.
    if (showsSnippet())
        parts.snippet = QRect(column, parts.title.bottom() + 1 + kTitleGap, columnWidth, snippetHeight);
    // Set only now because the trailing text is centred against the taller of icon and texts,
    // which is not known when its rectangle is made above.
    if (!trailing_.isEmpty())
        parts.trailing.moveTop(kRowMargin + (content - look_->trailingHeight) / 2);
    return parts;
}

// Must count the same heights as partsAt, or rows would overlap or leave gaps. With a title of 20,
// a passage of 34 and an icon of 24, the texts take 20 + 2 + 34 = 56 and the row 10 + 56 + 10 =
// 76.
int SearchHitRow::heightForWidth(int width) const
{
    const int texts = look_->titleHeight + (showsSnippet() ? kTitleGap + partsAt(width).snippet.height() : 0);
    return kRowMargin + std::max(look_->iconHeight, texts) + kRowMargin;
}

int SearchHitRow::minimumWidth() const
{
    // The width at which partsAt gives the title exactly kMinimumTitle: 16 + 32 + 16 + 40 + 16 =
    // 120 without trailing text, and 176 with trailing text 40 wide.
    return kSideMargin + kIconBox + kGap + kMinimumTitle + (trailing_.isEmpty() ? 0 : kGap + trailingWidth_) +
        kSideMargin;
}

// Returns the title as it fits at this row width and, on the way, refreshes shownTitle_. paint
// calls it for that second effect, so it must run before shownTitle_ is drawn. The key is the
// title's width, not the row's.
QString SearchHitRow::shownTitle(int width) const
{
    const int titleWidth = partsAt(width).title.width();
    if (elidedWidth_ != titleWidth) {
        // A title well inside its line is shown whole without shaping it to find out; only one
        // near or over the edge is measured exactly and cut.
        elided_ = titleAdvance_ * 1.02f + 2 <= titleWidth
            ? hit_.title
            : QFontMetrics(look_->title).elidedText(hit_.title, Qt::ElideRight, titleWidth);
        elidedWidth_ = titleWidth;
        shownTitle_ = QStaticText(elided_);
        shownTitle_.setTextFormat(Qt::PlainText);
    }
    return elided_;
}

// Draws the row inside `box`, which must have the height heightForWidth gives for its width. The
// ink overlay lies under the content and the focus ring over it.
void SearchHitRow::paint(QPainter& painter, const QRect& box, Qt::LayoutDirection direction, components::InkState ink,
                         bool ring) const
{
    const Parts parts = partsAt(box.width());
    // Moves a part from row coordinates into the box, then mirrors it inside the box when the
    // layout runs right to left.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(direction, box, r.translated(box.topLeft())); };
    // The row's outline only for the states that draw it: hovered, pressed or focused.
    QPainterPath shape;
    // The ring is part of this test because paintFocusRing at the end draws along the same path,
    // which would otherwise be empty for a focused row that is neither hovered nor pressed.
    if (ink.hovered || ink.down || ring) {
        shape.addRoundedRect(QRectF(box).adjusted(4, 1.5, -4, -1.5), 12, 12);
        components::paintInkOverlay(painter, shape, ink, look_->ink);
    }
    painter.setPen(look_->iconColor);
    // The choice of font must match the one in searchHitLook, where each glyph was prepared; the
    // sizes read for centring below belong to that font.
    painter.setFont(hit_.kind == SearchHitKind::pdf || hit_.kind == SearchHitKind::handwriting ? look_->outlinedIcon
                                                                                               : look_->icon);
    const QRect icon = place(parts.icon);
    const QStaticText& glyph = look_->icons[std::size_t(hit_.kind)];
    painter.drawStaticText(QPointF(icon.left() + (icon.width() - glyph.size().width()) / 2,
                                   icon.top() + (icon.height() - glyph.size().height()) / 2),
                           glyph);
    // Title and place keep their shaped text between paints (a hover paints the row again).
    shownTitle(box.width());
    painter.setPen(look_->titleColor);
    painter.setFont(look_->title);
    drawLine(painter, place(parts.title), shownTitle_, look_->titleHeight);
    if (showsSnippet()) {
        const QRect snippet = place(parts.snippet);
        snippet_.paint(painter, snippet.topLeft(), snippet.width(), look_->snippetColor);
    }
    if (!trailing_.isEmpty()) {
        painter.setPen(look_->trailingColor);
        painter.setFont(look_->trailing);
        drawLine(painter, place(parts.trailing), shownTrailing_, look_->trailingHeight);
    }
    if (ring)
        components::paintFocusRing(painter, shape, look_->focus);
}

namespace {

// What assistive technology sees of one painted hit: a button named by the hit's title,
// described by its place and passage, that a press opens.
class SearchHitAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SearchHitAccessible(SearchHitList* list, int index)
        : list_(list)
        , index_(index)
    {
    }

    // Each call checks the list through a QPointer and the index against the count, since a client
    // may hold this object after the list has gone.
    bool isValid() const override { return list_ && index_ < list_->count(); }
    // No QObject stands behind a painted hit, so the interface is registered by id and not found
    // through an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return list_->row(index_).hit().title;
        if (t == QAccessible::Description)
            return list_->row(index_).description();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = list_->hitRect(index_);
        return QRect(list_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->currentHit() == index_;
        state.invisible = !list_->isVisible();
        // Scrolled-away hits lie outside the visible region. They count as off screen but remain
        // children that can be reached.
        state.offscreen = !list_->visibleRegion().intersects(list_->hitRect(index_));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes, the action interface lies at another address
        // than `this`, and a bare `this` turned into void* would point at the wrong base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (!isValid())
            return;
        if (action == pressAction()) {
            list_->open(index_);
        } else if (action == setFocusAction()) {
            // Focus comes first, since focusInEvent may pick the first hit when none is current;
            // setting the hit afterwards makes the requested one win.
            list_->setFocus(Qt::OtherFocusReason);
            list_->setCurrentHit(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SearchHitList> list_;
    int index_;
};

// The list as a list of its hits, each made when first asked for and kept while the list is.
class SearchHitListAccessible : public QAccessibleWidget {
public:
    explicit SearchHitListAccessible(SearchHitList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    ~SearchHitListAccessible() override
    {
        // Interfaces registered by hand belong to the accessibility cache and are not freed with a
        // QObject, so each id handed out must be deleted here.
        for (const QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    // Creates the interface of a hit on the first request and registers it, then finds it again by
    // its id. The index is the hit's index in the list, headings not counted; tellFocus sends the
    // same number.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (const auto known = children_.constFind(index); known != children_.cend())
            return QAccessible::accessibleInterface(*known);
        auto* made = new SearchHitAccessible(list(), index);
        children_.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches only the children already made. One that was never handed out cannot be passed
        // in, so nothing needs creating here.
        for (auto it = children_.cbegin(); it != children_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // hitAt gives -1 over a heading or outside the list, and child turns that into null.
        return child(list()->hitAt(list()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->currentHit()) : nullptr;
    }

private:
    SearchHitList* list() const { return static_cast<SearchHitList*>(widget()); }

    mutable QHash<int, QAccessible::Id> children_;
};

// Factory for Qt's accessibility. Null for an object of another class lets Qt go on to its other
// factories.
QAccessibleInterface* searchHitListAccessible(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<SearchHitList*>(object))
        return new SearchHitListAccessible(list);
    return nullptr;
}

void installSearchHitListAccessible()
{
    // The static local runs its initialiser once in the process, so building many lists installs
    // the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(searchHitListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

// Sorts the hits into lectures, notes and study sheets, keeping their given order within each
// group, then flattens them into items_, where headings and rows alternate. Rows, items and their
// order stay fixed from then on; only look, texts and positions change.
SearchHitList::SearchHitList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , look_(std::make_shared<const SearchHitLook>(searchHitLook(parent)))
    , advances_(std::make_shared<TextAdvances>())
{
    setObjectName(QStringLiteral("searchHitList"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    installSearchHitListAccessible();
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    headingFont_ = labelTextStyle(palette).font();
    headingColor_ = palette.primary;
    headingHeight_ = QFontMetrics(headingFont_).height();
    QList<SearchHit> lectures;
    QList<SearchHit> notes;
    QList<SearchHit> sheets;
    for (const SearchHit& hit : hits)
        (hit.kind == SearchHitKind::lecture          ? lectures
             : hit.kind == SearchHitKind::studySheet ? sheets
                                                     : notes)
            .append(hit);
    rows_.reserve(std::size_t(hits.size()));
    const auto section = [&](const QString& heading, const QList<SearchHit>& sectionHits) {
        // An empty group gets no heading.
        if (sectionHits.isEmpty())
            return;
        QStaticText shown(heading);
        shown.setTextFormat(Qt::PlainText);
        items_.push_back({true, int(headings_.size())});
        headings_.push_back({heading, std::move(shown)});
        for (const SearchHit& hit : sectionHits) {
            // Records where the hit stands among all items before the item is added. With two
            // lectures and one note the items are heading, 0, 1, heading, 2, and itemOfRow_ holds
            // 1, 2, 4.
            itemOfRow_.push_back(int(items_.size()));
            items_.push_back({false, int(rows_.size())});
            rows_.push_back(std::make_unique<SearchHitRow>(hit, look_, advances_, texts));
        }
    };
    section(texts.librarySearchLecturesHeader(int(lectures.size())), lectures);
    section(texts.librarySearchNotebooksHeader(int(notes.size())), notes);
    section(texts.librarySearchStudySheetsHeader(int(sheets.size())), sheets);
}

SearchHitList::~SearchHitList() = default;

QStringList SearchHitList::headings() const
{
    QStringList texts;
    for (const Heading& heading : headings_)
        texts.append(heading.text);
    return texts;
}

int SearchHitList::itemHeight(int item, int width) const
{
    const Item& it = items_[std::size_t(item)];
    return it.heading ? kHeadingTop + headingHeight_ + kHeadingBottom
                      : rows_[std::size_t(it.index)]->heightForWidth(width);
}

// Tops of all items at one width, plus a last entry with the total height, so that item i spans
// tops[i] to tops[i + 1]. A heading of 48 and two rows of 76 give 0, 48, 124, 200. The result is
// kept for one width; whatever changes a row's height must set placed_.width to -1.
const SearchHitList::Placement& SearchHitList::placedAt(int width) const
{
    if (placed_.width == width)
        return placed_;
    placed_.width = width;
    placed_.tops.resize(items_.size() + 1);
    int y = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        placed_.tops[i] = y;
        y += itemHeight(int(i), width);
    }
    placed_.tops.back() = y;
    return placed_;
}

int SearchHitList::heightForWidth(int width) const
{
    return placedAt(width).tops.back();
}

// Prefers room for about 60 average characters of title in the row that needs most: the minimum
// title width is taken out of the row's minimum and the 60 characters put in its place.
QSize SearchHitList::sizeHint() const
{
    int wide = 0;
    const int characters = QFontMetrics(look_->title).averageCharWidth() * 60;
    for (const std::unique_ptr<SearchHitRow>& row : rows_)
        wide = std::max(wide, row->minimumWidth() - kMinimumTitle + characters);
    return {wide, heightForWidth(wide)};
}

QSize SearchHitList::minimumSizeHint() const
{
    int narrow = 0;
    for (const std::unique_ptr<SearchHitRow>& row : rows_)
        narrow = std::max(narrow, row->minimumWidth());
    return {narrow, heightForWidth(std::max(narrow, width()))};
}

// The full-width box of a hit in the widget's coordinates, or a null rectangle for an index out of
// range. The functions below rely on that null instead of checking the index themselves.
QRect SearchHitList::hitRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const Placement& placed = placedAt(width());
    const std::size_t item = std::size_t(itemOfRow_[std::size_t(index)]);
    return QRect(0, placed.tops[item], width(), placed.tops[item + 1] - placed.tops[item]);
}

QRect SearchHitList::titleRect(int index) const
{
    const QRect box = hitRect(index);
    return box.isNull()
        ? QRect()
        : QStyle::visualRect(layoutDirection(), box, row(index).partsAt(box.width()).title.translated(box.topLeft()));
}

QRect SearchHitList::snippetRect(int index) const
{
    const QRect box = hitRect(index);
    return box.isNull()
        ? QRect()
        : QStyle::visualRect(layoutDirection(), box, row(index).partsAt(box.width()).snippet.translated(box.topLeft()));
}

QRect SearchHitList::trailingRect(int index) const
{
    const QRect box = hitRect(index);
    return box.isNull() ? QRect()
                        : QStyle::visualRect(layoutDirection(), box,
                                             row(index).partsAt(box.width()).trailing.translated(box.topLeft()));
}

// Index of the hit at a point, or -1 over a heading, below the last item or outside the widget.
int SearchHitList::hitAt(const QPoint& position) const
{
    if (!rect().contains(position))
        return -1;
    const Placement& placed = placedAt(width());
    // Finds the first top beyond the point; the item before it holds the point. With tops 0, 48,
    // 124, a y of 48 finds 124 and so item 1: a row owns its top pixel. Below the last item the
    // result equals items_.size() and is refused.
    const auto after = std::upper_bound(placed.tops.begin(), placed.tops.end(), position.y());
    const std::ptrdiff_t item = std::distance(placed.tops.begin(), after) - 1;
    if (item < 0 || std::size_t(item) >= items_.size() || items_[std::size_t(item)].heading)
        return -1;
    return items_[std::size_t(item)].index;
}

void SearchHitList::setCurrentHit(int index)
{
    moveCurrent(index, true);
}

// Sets the hit that keys act on; -1 means none. Both the old and the new hit are repainted.
// `reveal` scrolls to it, which mouse presses turn off.
void SearchHitList::moveCurrent(int index, bool reveal)
{
    if (index < -1 || index >= count() || index == current_)
        return;
    const int was = current_;
    current_ = index;
    updateHit(was);
    updateHit(current_);
    if (reveal)
        revealHit(current_);
    tellFocus();
}

void SearchHitList::revealHit(int index) const
{
    // As a scroll area shows the widget the focus moves to: the whole hit comes into view.
    const QRect box = hitRect(index);
    if (box.isNull())
        return;
    // Climbs to the nearest scroll area whose content contains this list. Areas that hold the list
    // in some other way are passed over, as mapTo needs an ancestor.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(above);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(this))
            continue;
        const QPoint centre = mapTo(scroll->widget(), box.center());
        // The margins reach half the hit's size to each side of its centre. A height of 76 gives
        // 77 / 2 + 1 = 39 above and below, which covers the row despite the rounding.
        scroll->ensureVisible(centre.x(), centre.y(), box.width() / 2, (box.height() + 1) / 2 + 1);
        return;
    }
}

// Reports the focus of a hit as a focus event of the list with a child index, because a hit is no
// widget and Qt would otherwise announce only the list. Silent without focus, without a current
// hit, or when no assistive technology is active.
void SearchHitList::tellFocus() const
{
    if (!hasFocus() || current_ < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent event(const_cast<SearchHitList*>(this), QAccessible::Focus);
    event.setChild(current_);
    QAccessible::updateAccessibility(&event);
}

void SearchHitList::open(int index)
{
    if (index < 0 || index >= count())
        return;
    // The opener may take the screen away, and this list with it: nothing of it is read after.
    const SearchHit hit = row(index).hit();
    if (const SearchHitOpener opener = container_.read(openSearchHitProvider))
        opener(this, hit);
}

// Repaints one hit. An index of -1 is accepted and ignored, so callers can pass "none" for an old
// or new hit without testing it.
void SearchHitList::updateHit(int index)
{
    if (index >= 0 && index < count())
        update(hitRect(index));
}

void SearchHitList::setHovered(int index)
{
    if (index == hovered_)
        return;
    const int was = hovered_;
    hovered_ = index;
    updateHit(was);
    updateHit(hovered_);
    // The hand shows over hits only; over headings and the space around them the inherited cursor
    // returns.
    if (hovered_ >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// pressed_ keeps the hit the press began on, while down_ tells whether the pointer is still over
// it. Dragging off clears only down_, so coming back shows the hit pressed again.
void SearchHitList::setPressed(int index, bool down)
{
    if (index == pressed_ && down == down_)
        return;
    const int was = pressed_;
    pressed_ = index;
    down_ = down;
    updateHit(was);
    updateHit(pressed_);
}

bool SearchHitList::event(QEvent* event)
{
    // The full title shows over the title alone, where it may be cut.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int hit = hitAt(help->pos());
        if (hit >= 0 && titleRect(hit).contains(help->pos()))
            QToolTip::showText(help->globalPos(), row(hit).hit().title, this, titleRect(hit));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SearchHitList::paintEvent(QPaintEvent* event)
{
    const Placement& placed = placedAt(width());
    const QRect dirty = event->rect();
    QPainter painter(this);
    // The ring appears only when the window's focus was last moved by keyboard; a click makes a
    // hit current without one.
    const bool ring = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // Only the rows the paint reaches: a scrolled list paints what comes into view.
    const auto after = std::upper_bound(placed.tops.begin(), placed.tops.end() - 1, dirty.top());
    // Starts at the item holding the first dirty pixel. With tops 0, 48, 124, 200 and a dirty top
    // of 130, the search finds 200 and the loop starts at 124. The total height is left out of the
    // search, as no item starts there.
    for (std::size_t i = std::size_t(std::max<std::ptrdiff_t>(0, std::distance(placed.tops.begin(), after) - 1));
         i < items_.size() && placed.tops[i] <= dirty.bottom(); ++i) {
        const QRect box(0, placed.tops[i], width(), placed.tops[i + 1] - placed.tops[i]);
        const Item& item = items_[i];
        if (item.heading) {
            const QRect text(kSideMargin, box.top() + kHeadingTop, box.width() - 2 * kSideMargin, headingHeight_);
            painter.setPen(headingColor_);
            painter.setFont(headingFont_);
            drawLine(painter, QStyle::visualRect(layoutDirection(), box, text),
                     headings_[std::size_t(item.index)].shown, headingHeight_);
            continue;
        }
        // A hit looks pressed either by the mouse, while the pointer is over it, or by Space held
        // on the current hit.
        const components::InkState ink{
            hovered_ == item.index && isEnabled(),
            isEnabled() && ((down_ && pressed_ == item.index) || (spaceDown_ && current_ == item.index))};
        rows_[std::size_t(item.index)]->paint(painter, box, layoutDirection(), ink, ring && current_ == item.index);
    }
}

void SearchHitList::mousePressEvent(QMouseEvent* event)
{
    const int hit = hitAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || hit < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Not scrolled into view: the hit under the pointer stays there until it is let go.
    moveCurrent(hit, false);
    setPressed(hit, true);
}

void SearchHitList::mouseMoveEvent(QMouseEvent* event)
{
    const int hit = hitAt(event->position().toPoint());
    setHovered(hit);
    // Follows the pointer during a press: leaving the pressed hit lifts its look, returning to it
    // restores it.
    if (pressed_ >= 0)
        setPressed(pressed_, hit == pressed_);
    QWidget::mouseMoveEvent(event);
}

void SearchHitList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int hit = pressed_;
    const bool inside = hitAt(event->position().toPoint()) == hit;
    // The press is cleared before open, since opening may delete this list and no member may be
    // touched after it.
    setPressed(-1, false);
    if (inside)
        open(hit);
}

void SearchHitList::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void SearchHitList::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so arrows and Space from the number pad count as unmodified.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Past the first or the last hit the key goes on to the scroll area.
        const int next = current_ + (event->key() == Qt::Key_Down ? 1 : -1);
        // With no current hit, current_ is -1: Down leads to 0 and is taken, Up leads to -2 and is
        // passed on.
        if (plain && next >= 0 && next < count()) {
            setCurrentHit(next);
            return;
        }
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ >= 0) {
            open(current_);
            return;
        }
        break;
    case Qt::Key_Space:
        if (plain && current_ >= 0) {
            // Repeats of a held Space are swallowed without effect, so they neither scroll the
            // page nor start a second press.
            if (!event->isAutoRepeat()) {
                spaceDown_ = true;
                updateHit(current_);
            }
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SearchHitList::keyReleaseEvent(QKeyEvent* event)
{
    // As a button does: Space opens the hit once it is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && spaceDown_) {
        spaceDown_ = false;
        updateHit(current_);
        open(current_);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SearchHitList::focusInEvent(QFocusEvent* event)
{
    // Tab enters at the first hit, Shift+Tab at the last; a click picks its own.
    if (event->reason() == Qt::TabFocusReason)
        setCurrentHit(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        setCurrentHit(count() - 1);
    else if (current_ < 0 && event->reason() != Qt::MouseFocusReason)
        setCurrentHit(0);
    // moveCurrent returns early when the hit is already current, so the repaint for the ring and
    // the announcement are asked for here as well.
    updateHit(current_);
    tellFocus();
    QWidget::focusInEvent(event);
}

void SearchHitList::focusOutEvent(QFocusEvent* event)
{
    // Leaving while Space is held gives up the press; its release then opens nothing.
    spaceDown_ = false;
    updateHit(current_);
    QWidget::focusOutEvent(event);
}

bool SearchHitList::focusNextPrevChild(bool next)
{
    // Each hit is a stop of its own; past the last (or before the first) the focus leaves.
    if (hasFocus()) {
        const int target = current_ + (next ? 1 : -1);
        if (target >= 0 && target < count()) {
            setCurrentHit(target);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void SearchHitList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        restyle();
    } else if (event->type() == QEvent::LanguageChange) {
        if (const AppLocalizations* texts = findAppTexts(this)) {
            for (const std::unique_ptr<SearchHitRow>& row : rows_)
                row->retranslate(*texts);
            // A new trailing text may have another width. That changes the column, then the number
            // of passage lines and so the row heights, which makes all cached tops void.
            placed_.width = -1;
            updateGeometry();
            update();
        }
    }
    QWidget::changeEvent(event);
}

void SearchHitList::restyle()
{
    // The hits share one look; a palette that changes it makes a new one for all of them.
    const AppPalette& palette = appPaletteOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    // Palette events can arrive without a change in the colours used here. Comparing them first
    // saves measuring the rows again, which setLook does.
    const bool current = look_->titleColor == palette.title && look_->iconColor == palette.secondaryText &&
        look_->trailingColor == palette.caption && look_->tint == theme.scheme.secondary &&
        look_->matchText == theme.scheme.onSurface && look_->focus == palette.control &&
        headingColor_ == palette.primary;
    if (current)
        return;
    // Rows take the new look one by one; the old one is freed when nothing holds it any more.
    // TextAdvances can stay, as its tables are kept per font.
    look_ = std::make_shared<const SearchHitLook>(searchHitLook(this));
    for (const std::unique_ptr<SearchHitRow>& row : rows_)
        row->setLook(look_);
    headingFont_ = labelTextStyle(palette).font();
    headingColor_ = palette.primary;
    headingHeight_ = QFontMetrics(headingFont_).height();
    placed_.width = -1;
    updateGeometry();
    update();
}

SearchResultsList::SearchResultsList(ProviderContainer& container, const QList<SearchHit>& hits, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchResults"));
    auto* page = new QWidget(this); // inside the window's scope while the content is built
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(0);
    hits_ = new SearchHitList(container, hits, page);
    column->addWidget(hits_);
    if (QWidget* footer = footerFor(container, page)) {
        column->addSpacing(16);
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(16, 0, 16, 0);
        inset->addWidget(footer);
        column->addLayout(inset);
    }
    // Takes up spare height, so a short list stays at the top of the viewport.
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
    // The title can contain the user's query, which must be shown letter by letter and not be read
    // as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    styleLabel(title_, components::cardTitleStyle(palette));
    column->addWidget(title_);
    // The footer takes the place of the general hint; the two are not shown together.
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
    // The text is set before the signals are connected below, so the opening query does not start
    // the timer; the constructor runs it directly at its end.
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
    // Each change starts the interval afresh, so the search waits for a pause in typing.
    connect(pill_, &SearchPill::searchTextChanged, this, [this] { debounce_.start(); });
    // The pill clears the field and reports the empty text first; this runs after it.
    connect(pill_->clearButton(), &QToolButton::clicked, this, [this] {
        // The empty text reported first has just started the timer. Stopping it avoids a second
        // run for the same empty query.
        debounce_.stop();
        runSearch(QString());
    });
    connect(pill_, &SearchPill::searchSubmitted, this, [this](const QString& text) { runSearch(text); });

    QPointer<SearchScreen> self(this);
    // The listener checks the QPointer, so a notice that comes after the screen has gone does
    // nothing.
    searchedTexts_ = container_.read(searchRepositoryProvider)->listenForChanges([self] {
        if (self)
            self->searchedTextsChanged();
    });

    retranslate();
    // If the window's texts cannot be found yet, rebuildBody returns without a body, but query and
    // results are kept. The body is then built from them by the first retranslate that finds the
    // texts.
    runSearch(initialQuery);
}

// Called when something searched may have changed. A hidden screen only notes it in stale_ and
// searches when shown again; a visible one waits for the timer, so a burst of writes causes one
// search.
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
    // Reads the flag and clears it in one step, so each hidden change leads to one new search.
    if (std::exchange(stale_, false))
        debounce_.start();
    if (holdFocus_) {
        holdFocus_ = false;
        setFocus(Qt::OtherFocusReason);
    }
}

void SearchScreen::changeEvent(QEvent* event)
{
    // A new parent can bring the window's texts within reach for the first time, so it is treated
    // like a change of language.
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
    // The body is rebuilt only when the texts are another object or no body exists yet; showing
    // the screen again otherwise keeps the list and its scroll position.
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
    // Counted up before the test for an empty query, so clearing the field also drops a search
    // still under way. If "ca" runs as 4 and "cat" as 5, the answer to 4 arrives, finds 5 and is
    // ignored.
    const int generation = ++generation_;
    // A text from which no search expression can be built asks nothing of the repository. It gives
    // no list at all, which rebuildBody shows as the start state, unlike an empty list, which
    // means nothing was found.
    if (!buildFtsQuery(query)) {
        applyResults(query, std::nullopt);
        return;
    }
    const std::shared_ptr<SearchRepository> repository = container_.read(searchRepositoryProvider);
    // The values are passed as parameters and not captured: parameters are stored in the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension. The QPointer tells after the wait whether the screen still exists.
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

// Records an answer and shows it. Without hits (nullopt) the body is rebuilt each time, as only
// two equal lists for the same query count as unchanged.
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

// Replaces what is shown under the search bar according to results_: no list gives the start
// state, an empty list the "no results" state with the query, and any hits the results list.
// Without texts in reach it changes nothing.
void SearchScreen::rebuildBody()
{
    if (!findAppTexts(this))
        return;
    if (body_) {
        // Out of sight at once: the new body takes its place in this frame, the old one goes
        // once the event loop comes back. A hit that had the focus lets it go here, as it did
        // when it went, rather than hand it on to the next widget while hiding.
        if (QWidget* focused = QApplication::focusWidget(); focused && body_->isAncestorOf(focused))
            focused->clearFocus();
        body_->hide();
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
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
    // Placed at its final size and shown now, not on later turns of the event loop: the scroll
    // area then finds its scroll bar before anything is painted, and the next frame paints the
    // hits once, laid out, instead of once at a passing size and again.
    layout_->activate();
    body->show();
}

} // namespace brivane
