/*
 * Builds the dashboard page: a header with date, greeting and controls, a quote card, and four
 * cards that lead to features. The constructor creates the widgets once and connects clicks to
 * routes; retranslate() fills in texts and colours and ends in arrange(), which places the widgets
 * by hand from the screen's size. A resize runs arrange() directly and goes back through
 * retranslate() only when the layout form has changed. The two share form_ and dateCandidates_:
 * arrange() sets the first and reads the second, retranslate() does the reverse. The cards and
 * header controls paint themselves and look up the theme palette at each paint.
 */
#include "home_screen.h"

#include "app/l10n/app_texts_scope.h"
#include "app/shell/app_clock.h"
#include "app/shell/art/decoration_views.h"
#include "app/shell/art/landscape_painter.h"
#include "app/shell/home_texts.h"
#include "app/shell/routes.h"
#include "app/shell/section_scaffold.h"
#include "app/shell/theme/app_fonts.h"
#include "app/shell/theme/app_theme.h"
#include "app/shell/theme/text_styles.h"
#include "platform/async/task_chain.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Turns one icon code point into a string. The length of 1 is required, because the code is a
// single value with no terminator after it. The codes used here are in Unicode's private use area,
// so they show the intended icon only when drawn with the icon font.
QString glyph(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

void styleLabel(QLabel* label, const TextStyle& style)
{
    // Only the text colour is replaced in a copy of the label's palette, so its other roles stay
    // as they were.
    label->setFont(style.font());
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, style.color);
    label->setPalette(colors);
}

void pushDetached(ProviderContainer& container, const QString& location)
{
    // The lambda captures nothing on purpose: a capture would live in the temporary closure, which
    // is gone once this statement ends, while the coroutine may still be suspended. Parameters
    // taken by value are kept in the coroutine frame, so the router and the target last until the
    // push completes.
    runDetached([](std::shared_ptr<Router> router, QString target) -> QCoro::Task<> {
        co_await router->push(target);
    }(container.read(appRouterProvider), location));
}

// A dashboard card: a tinted icon tile, a serif title, a line of text and a link at the
// bottom; a tap goes to the card's feature.
class HomeCard : public QAbstractButton {
public:
    HomeCard(QString objectName, char32_t icon, AppTint tint, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , icon_(glyph(icon))
        , tint_(tint)
    {
        setObjectName(std::move(objectName));
        setCursor(Qt::PointingHandCursor);
    }
    // The strings exist only for paintEvent() to draw, so nothing changes on screen without the
    // update() at the end.
    void setTexts(QString title, QString body, QString link)
    {
        title_ = std::move(title);
        body_ = std::move(body);
        link_ = std::move(link);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = appPaletteOf(this);
        const TintSwatch& tint = palette.tint(tint_);
        // Half a pixel is taken off each side so that the 1 wide outline falls on whole pixels. On
        // a card 100 wide the box runs from 0.5 to 99.5, and the line covers exactly the first and
        // last pixel column.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette.line, 1));
        painter.setBrush(palette.cardSurface);
        painter.drawRoundedRect(box, 22, 22);

        const QRectF tile(22, 22, 44, 44);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint.tile);
        painter.drawRoundedRect(tile, 14, 14);
        QFont iconFont(fonts::lucide);
        iconFont.setPixelSize(22);
        painter.setFont(iconFont);
        painter.setPen(tint.icon);
        painter.drawText(tile, Qt::AlignCenter, icon_);

        // The text area starts 16 below the icon tile, which ends at 66, since the box top is 0.5
        // and 82 is added. The numbers below divide it: 30 for the title and 6 of space, then the
        // body, then 10 of space and 24 for the link. For a card 220 high the area is 119 high,
        // which leaves 119 - 70 = 49 for the body.
        const QRectF inner = box.adjusted(22, 82, -22, -18);
        painter.setFont(serifTitleStyle(palette, 21).font());
        painter.setPen(palette.title);
        const QRectF titleBox(inner.left(), inner.top(), inner.width(), 30);
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title_);
        TextStyle body = bodyTextStyle(palette, true);
        painter.setFont(body.font());
        painter.setPen(palette.secondaryText);
        painter.drawText(QRectF(inner.left(), inner.top() + 36, inner.width(), inner.height() - 70),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, body_);
        TextStyle link = labelTextStyle(palette);
        painter.setFont(link.font());
        painter.setPen(palette.accent);
        painter.drawText(QRectF(inner.left(), inner.bottom() - 24, inner.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                         link_ + QStringLiteral("  →"));
    }

private:
    QString icon_;
    AppTint tint_;
    QString title_;
    QString body_;
    QString link_;
};

// A round or pill-shaped control of the header (search pill, bell, profile initial).
class HeaderControl : public QAbstractButton {
public:
    enum class Kind { search, icon, profile };
    HeaderControl(Kind kind, QString objectName, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , kind_(kind)
    {
        setObjectName(std::move(objectName));
        setCursor(Qt::PointingHandCursor);
        // These fixed sizes must agree with the 44 and 40 that arrange() passes to setGeometry(),
        // as a fixed size overrides the one requested there. The search pill keeps a free width
        // because arrange() gives it either 270 or the whole row.
        setFixedHeight(kind == Kind::search ? 44 : 40);
        if (kind != Kind::search)
            setFixedWidth(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = appPaletteOf(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QFont iconFont(fonts::lucide);
        iconFont.setPixelSize(kind_ == Kind::search ? 18 : 19);
        switch (kind_) {
        case Kind::search: {
            painter.setPen(QPen(palette.fieldLine, 1));
            painter.setBrush(palette.field);
            // A radius of half the height turns the ends into half circles, whatever the width.
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.setFont(iconFont);
            painter.setPen(palette.caption);
            painter.drawText(QRectF(16, 0, 22, height()), Qt::AlignCenter, glyph(0xE151));
            painter.setFont(bodyTextStyle(palette, true).font());
            painter.setPen(palette.hint);
            // The text starts at 46, after the icon's 16 to 38, and the width less 60 leaves 14
            // free at the right end.
            painter.drawText(QRectF(46, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
            break;
        }
        case Kind::icon:
            painter.setPen(QPen(palette.line, 1));
            painter.setBrush(palette.cardSurface);
            painter.drawEllipse(box);
            painter.setFont(iconFont);
            painter.setPen(palette.title);
            painter.drawText(box, Qt::AlignCenter, glyph(0xE059));
            break;
        case Kind::profile:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xA6, 0x9F, 0xD3));
            painter.drawEllipse(box);
            painter.setPen(Qt::white);
            // With no text set there is no initial to show, so an icon stands in; otherwise the
            // first character is drawn in upper case.
            if (text().isEmpty()) {
                painter.setFont(iconFont);
                painter.drawText(box, Qt::AlignCenter, glyph(0xE19F));
            } else {
                QFont initial(fonts::figtree);
                initial.setPixelSize(17);
                initial.setWeight(QFont::DemiBold);
                painter.setFont(initial);
                painter.drawText(box, Qt::AlignCenter, text().left(1).toUpper());
            }
            break;
        }
    }

private:
    Kind kind_;
};

} // namespace

// Each limit belongs to the larger form: 639 is narrow, 640 to 899 is medium and 900 is wide.
HomeLayout homeLayoutFor(int width)
{
    if (width < 640)
        return HomeLayout::narrow;
    return width < 900 ? HomeLayout::medium : HomeLayout::wide;
}

// Stacking puts the search pill on a row of its own, which costs height, so a low window keeps a
// single row: 800 by 600 stacks, 800 by 500 does not. The 900 matches the limit of the wide form,
// so a wide screen is not stacked.
bool homeHeaderStacked(QSize size)
{
    return size.width() < 900 && size.height() >= 560;
}

// Returns the first width that fits, not the largest, so the caller has to order the variants from
// longest to shortest. With widths 300, 220 and 140, a space of 250 gives index 1. A space of 100
// fits none and gives the last index, 2, so the caller must still check that the result fits. An
// empty list gives -1.
int pickFittingVariant(const std::vector<double>& widths, double available)
{
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] <= available)
            return static_cast<int>(i);
    return widths.empty() ? -1 : static_cast<int>(widths.size()) - 1;
}

HomeScreen::HomeScreen(ProviderContainer& container, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("homeScreen"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    content_ = new QWidget;
    scroll->setWidget(content_);
    // This has to come after setWidget(), which turns the background fill on.
    content_->setAutoFillBackground(false);

    date_ = new QLabel(content_);
    date_->setObjectName(QStringLiteral("home-date"));
    greeting_ = new QLabel(content_);
    greeting_->setObjectName(QStringLiteral("home-greeting"));
    sparkle_ = new SparkleMark(appPaletteOf(this).accent, 15, content_);

    // The click handlers keep this pointer and read the router only when clicked, so the container
    // has to outlive the screen.
    ProviderContainer* scope = &container_;
    auto* search = new HeaderControl(HeaderControl::Kind::search, QStringLiteral("home-search"), content_);
    connect(search, &QAbstractButton::clicked, this, [scope] { pushDetached(*scope, QStringLiteral("/search")); });
    search_ = search;
    auto* reminders = new HeaderControl(HeaderControl::Kind::icon, QStringLiteral("home-reminders"), content_);
    reminders_ = reminders;
    auto* profile = new HeaderControl(HeaderControl::Kind::profile, QStringLiteral("home-profile"), content_);
    connect(profile, &QAbstractButton::clicked, this, [scope] { pushDetached(*scope, QStringLiteral("/settings")); });
    profile_ = profile;

    quoteCard_ = new QWidget(content_);
    quoteCard_->setObjectName(QStringLiteral("home-quote"));
    // The backdrop is a child of the card but not part of its layout, so that the texts can lie
    // over it. That is why arrange() has to size it by hand and finds it by its object name.
    auto* backdrop = new LandscapeBackdrop(duskLandscape(), quoteCard_);
    backdrop->setObjectName(QStringLiteral("quoteBackdrop"));
    auto* quoteColumn = new QVBoxLayout(quoteCard_);
    quoteColumn->setContentsMargins(28, 22, 28, 20);
    quoteColumn->addStretch(1);
    // Created without a parent; adding it to the layout makes it a child of the quote card, which
    // then owns it.
    quote_ = new QLabel;
    quote_->setWordWrap(true);
    quote_->setMaximumWidth(290);
    quoteColumn->addWidget(quote_);
    quoteColumn->addStretch(1);
    quoteColumn->addWidget(new SproutMark(QColor(255, 255, 255, 230), 38), 0, Qt::AlignLeft);
    auto* textShadow = new QGraphicsDropShadowEffect(quote_);
    textShadow->setBlurRadius(6);
    textShadow->setOffset(0, 1);
    textShadow->setColor(QColor(0, 0, 0, 70));
    quote_->setGraphicsEffect(textShadow);

    // The cast is not checked at run time, so only widgets derived from QAbstractButton may be
    // passed here.
    const auto cardTo = [this, scope](QWidget* card, QString location) {
        connect(static_cast<QAbstractButton*>(card), &QAbstractButton::clicked, this,
                [scope, location] { scope->read(appRouterProvider)->go(location); });
    };
    plannerCard_ = new HomeCard(QStringLiteral("home-planner"), 0xE2B9, AppTint::sky, content_);
    cardTo(plannerCard_, QStringLiteral("/planner"));
    tasksCard_ = new HomeCard(QStringLiteral("home-tasks"), 0xE1D0, AppTint::mint, content_);
    cardTo(tasksCard_, QStringLiteral("/planner/tasks"));
    notebooks_ = new HomeCard(QStringLiteral("home-notebooks"), 0xE05F, AppTint::peach, content_);
    cardTo(notebooks_, QStringLiteral("/notebooks"));
    studyCard_ = new HomeCard(QStringLiteral("home-study"), 0xE412, AppTint::lavender, content_);
    cardTo(studyCard_, QStringLiteral("/ai"));
}

QString HomeScreen::greetingText() const
{
    return greeting_->text();
}

// Gives the variant that arrange() last picked, so the answer can differ with the width of the
// screen.
QString HomeScreen::dateText() const
{
    return date_->text();
}

QString HomeScreen::quoteText() const
{
    return quote_->text();
}

// Refreshes everything that depends on language, theme or time. Without texts in scope it returns
// before touching anything, and the labels keep what they had.
void HomeScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    // The clock is read once, so that date, greeting and quote belong to the same moment even
    // around midnight.
    const QDateTime now = container_.read(appClockProvider)();
    dateCandidates_ = homeDateCandidates(*texts, now);
    greeting_->setText(greetingFor(*texts, now.time().hour()));
    quote_->setText(pickDailyItem(dailyQuotes(*texts), now.date()));
    // form_ is the result of the last arrange(), which is why resizeEvent() calls this method
    // again after the form changes.
    const bool narrow = form_ == HomeLayout::narrow;
    TextStyle greeting = displayTitleStyle(palette, narrow);
    greeting.size = narrow ? 16 : 19;
    greeting.color = palette.accent;
    styleLabel(greeting_, greeting);
    QFont quoteFont(fonts::dmSerifText);
    quoteFont.setPixelSize(21);
    quote_->setFont(quoteFont);
    QPalette white = quote_->palette();
    // A fixed light colour instead of one from the palette, because the quote lies on the painted
    // landscape and not on a theme surface.
    white.setColor(QPalette::WindowText, QColor(0xFB, 0xF8, 0xF2));
    quote_->setPalette(white);

    static_cast<QAbstractButton*>(search_)->setText(texts->homeSearchHint());
    reminders_->setToolTip(texts->homeUpcomingReminders());
    profile_->setToolTip(texts->homeProfileAndSettings());
    // The members are cast back to the class they were created with in the constructor. HomeCard
    // has no Q_OBJECT macro, so qobject_cast cannot check this; a member given another type must
    // be changed here too.
    static_cast<HomeCard*>(plannerCard_)
        ->setTexts(texts->homeNextClass(), texts->homeAddClassesHint(), texts->homeSeeWholePlanner());
    static_cast<HomeCard*>(tasksCard_)
        ->setTexts(texts->homeToDoToday(), texts->homeNothingToDoToday(), texts->homeSeeAllTasks());
    static_cast<HomeCard*>(notebooks_)->setTexts(texts->navNotebooks(), texts->navNotebooksTagline(), texts->homeSeeAll());
    static_cast<HomeCard*>(studyCard_)->setTexts(texts->studyHubTitle(), texts->homeStudyCardText(), texts->homeStudyStart());
    arrange();
}

// Places all widgets from top to bottom, with y as the running edge. It relies on the greeting
// text and the date variants already being set, because it measures them; with no variants yet,
// the date label keeps its text.
void HomeScreen::arrange()
{
    const int w = std::max(width(), 320);
    form_ = homeLayoutFor(w);
    stacked_ = homeHeaderStacked(size());
    const bool narrow = form_ == HomeLayout::narrow;
    const int left = narrow ? 20 : 40;
    const int right = narrow ? 16 : 28;
    const int inner = w - left - right;
    const AppPalette& palette = appPaletteOf(this);

    // Header: the date heading is the longest candidate that fits on one line.
    int y = stacked_ && narrow ? 14 : 30;
    // The room the controls take from the headings: only the bell and profile when stacked, else
    // the search pill as well. Unstacked that is 384, so a screen 1000 wide has 1000 - 40 - 28 =
    // 932 inside and 548 for the text. Changing a control's size or gap below means changing this
    // sum as well.
    const int controlsWidth = stacked_ ? (40 + 8 + (narrow ? 0 : 8) + 40) : (16 + 270 + 10 + 40 + 8 + 40);
    const int textWidth = inner - controlsWidth;
    TextStyle heading = displayTitleStyle(palette, narrow);
    heading.size = narrow ? 21 : 25;
    QFont headingFont = heading.font();
    std::vector<double> widths;
    for (const QString& candidate : dateCandidates_)
        widths.push_back(QFontMetricsF(headingFont).horizontalAdvance(candidate));
    const int pick = pickFittingVariant(widths, textWidth);
    if (pick >= 0) {
        if (widths[static_cast<size_t>(pick)] > textWidth)
            headingFont.setPixelSize(std::max(10, static_cast<int>(headingFont.pixelSize() * textWidth /
                                                                   widths[static_cast<size_t>(pick)])));
        date_->setText(dateCandidates_[pick]);
    }
    date_->setFont(headingFont);
    QPalette titleColors = date_->palette();
    titleColors.setColor(QPalette::WindowText, palette.title);
    date_->setPalette(titleColors);
    const int dateHeight = QFontMetrics(headingFont).height();
    date_->setGeometry(left, y, textWidth, dateHeight);
    const int greetY = y + dateHeight + 2;
    // The greeting keeps its sparkle on the line: shrunk a little when that is enough, else wrapped.
    TextStyle greetingStyle = displayTitleStyle(palette, narrow);
    greetingStyle.size = narrow ? 16 : 19;
    QFont greetingFont = greetingStyle.font();
    const int sparkleRoom = 8 + (narrow ? 13 : 15);
    const double needed = QFontMetricsF(greetingFont).horizontalAdvance(greeting_->text());
    const auto scale = fittedTextScale(needed, std::max(1, textWidth - sparkleRoom));
    if (scale && *scale < 1.0)
        greetingFont.setPointSizeF(greetingFont.pointSizeF() * *scale);
    greeting_->setFont(greetingFont);
    greeting_->setWordWrap(!scale);
    // On one line the label is only as wide as its text plus 2 for rounding, so that the sparkle
    // follows the last word. When wrapped, it takes the full width next to the sparkle.
    const int greetWidth = scale ? std::min(textWidth - sparkleRoom,
                                            QFontMetrics(greetingFont).horizontalAdvance(greeting_->text()) + 2)
                                 : textWidth - sparkleRoom;
    // The font and the wrapping are set on the label before this, because heightForWidth()
    // measures with both.
    const int greetHeight = scale ? QFontMetrics(greetingFont).height() : greeting_->heightForWidth(greetWidth);
    greeting_->setGeometry(left, greetY, greetWidth, greetHeight);
    const int sparkleSide = narrow ? 13 : 15;
    sparkle_->setGeometry(left + greetWidth + 8, greetY + (greetHeight - sparkleSide) / 2, sparkleSide, sparkleSide);
    const int headerBottom = greetY + greetHeight;
    // Centres the 40 high controls on the date and greeting together.
    const int controlsY = y + (headerBottom - y - 40) / 2;
    int x = left + inner - 40;
    profile_->setGeometry(x, controlsY, 40, 40);
    x -= 8 + 40;
    reminders_->setGeometry(x, controlsY, 40, 40);
    if (stacked_) {
        y = headerBottom + (narrow ? 12 : 16);
        search_->setGeometry(left, y, inner, 44);
        y += 44;
    } else {
        // The pill is 4 higher than the round controls, so it starts 2 higher to share their
        // centre line.
        search_->setGeometry(x - 10 - 270, controlsY - 2, 270, 44);
        y = headerBottom;
    }
    y += narrow ? 14 : 18;

    const int gap = 18;
    switch (form_) {
    case HomeLayout::wide: {
        const int row = inner - 2 * gap;
        const int quoteWidth = static_cast<int>(row * 0.385);
        const int tasksWidth = static_cast<int>(row * 0.27);
        // The planner takes what the other two leave, including the fractions cut off by the
        // casts. At a width of 1000 the row is 896: 344 for the quote, 241 for the tasks and 311
        // for the planner.
        const int plannerWidth = row - quoteWidth - tasksWidth;
        quoteCard_->setGeometry(left, y, quoteWidth, 272);
        plannerCard_->setGeometry(left + quoteWidth + gap, y, plannerWidth, 272);
        tasksCard_->setGeometry(left + quoteWidth + plannerWidth + 2 * gap, y, tasksWidth, 272);
        y += 272 + 22;
        notebooks_->setGeometry(left, y, inner - tasksWidth - gap, 280);
        // Uses the tasks card's width and right edge, so the two line up as one column.
        studyCard_->setGeometry(left + inner - tasksWidth, y, tasksWidth, 280);
        y += 280;
        break;
    }
    case HomeLayout::medium: {
        quoteCard_->setGeometry(left, y, inner, 220);
        y += 220 + gap;
        const int half = (inner - gap) / 2;
        plannerCard_->setGeometry(left, y, half, 262);
        // The second card takes the remainder, so an odd pixel is not lost: 615 to share becomes
        // 307 and 308.
        tasksCard_->setGeometry(left + half + gap, y, inner - half - gap, 262);
        y += 262 + 22;
        notebooks_->setGeometry(left, y, inner, 290);
        y += 290 + gap;
        studyCard_->setGeometry(left, y, inner, 220);
        y += 220;
        break;
    }
    case HomeLayout::narrow:
        quoteCard_->setGeometry(left, y, inner, 190);
        y += 190 + 16;
        plannerCard_->setGeometry(left, y, inner, 220);
        y += 220 + 16;
        tasksCard_->setGeometry(left, y, inner, 220);
        y += 220 + 20;
        notebooks_->setGeometry(left, y, inner, 262);
        y += 262 + 16;
        studyCard_->setGeometry(left, y, inner, 220);
        y += 220;
        break;
    }
    if (auto* backdrop = quoteCard_->findChild<QWidget*>(QStringLiteral("quoteBackdrop"))) {
        backdrop->setGeometry(quoteCard_->rect());
        backdrop->lower();
        // The card's rounded corners.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(quoteCard_->rect()), 22, 22);
        // The mask also clips the backdrop, which would otherwise show square corners. It depends
        // on the card's size and so is rebuilt at each arrangement.
        quoteCard_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // The children are placed by hand and give the scroll area no height of their own; this
    // minimum is what makes the page scroll when the window is lower than the cards.
    content_->setMinimumHeight(y + 28);
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The old form has to be kept before arrange() overwrites it. Most of the layout needs only
    // arrange(); a new form also changes the greeting's style, which retranslate() sets.
    const HomeLayout before = form_;
    arrange();
    if (before != form_)
        retranslate();
}

} // namespace brivane
