/*
 * Builds the welcome tour from a page list chosen once at construction: a pager in the middle, the
 * skip button above, the dots and the main button below. index_ records where the tour stands;
 * buttons and keys change it through setCurrentIndex(), swipes through the pager's signal, and
 * both then run refresh() to bring dots, skip button and texts in line. Page texts are functions
 * of the localizations, so retranslate() can fill the labels again after a change of language. The
 * tour ends in finishWelcome(), a coroutine that allows for the screen being destroyed while it
 * waits.
 */
#include "app/onboarding/welcome_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/components/label_style.h"
#include "app/ui/swipe_pager.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/themed_button.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>

namespace brivane {

namespace {

// One dot per page; the current one is wider and in the primary colour, and the change of
// page moves both over 200 ms.
class PageDots : public QWidget {
public:
    explicit PageDots(int count, QWidget* parent = nullptr)
        : QWidget(parent)
        , count_(count)
        , move_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("welcome-dots"));
        // The size can stay fixed during a move: the two changing dots get progress_ and 1 -
        // progress_ of the same extra width, which add up to 1.
        setFixedSize(sizeHint());
        move_->setDuration(200);
        move_->setStartValue(0.0);
        move_->setEndValue(1.0);
        move_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
    }
    void setCurrent(int index)
    {
        // The first refresh() asks for page 0, which is already current, so opening the tour moves
        // nothing.
        if (index == current_)
            return;
        previous_ = current_;
        current_ = index;
        move_->stop();
        // Nothing to animate: progress_ 1 gives the new dot its full width and the old one its
        // small size at once.
        if (animationsDisabled() || !isVisible()) {
            progress_ = 1;
            update();
            return;
        }
        // Reset before the start, so that a repaint ahead of the first step still shows the old
        // dot wide.
        progress_ = 0;
        move_->start();
    }
    // One wide dot of 8 + 14 = 22, and for each other dot its 8 plus a gap of 6: 9 pages give 22 +
    // 8 * 14 = 134.
    QSize sizeHint() const override { return {22 + (count_ - 1) * (8 + 6), 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const AppPalette& palette = appPaletteOf(this);
        const AppTheme* theme = appThemeOf(this);
        const QColor outline = theme ? theme->scheme.outline : palette.fieldLine;
        double x = 0;
        for (int i = 0; i < count_; ++i) {
            // How much this dot is the current one: 1 for the new one, fading for the old one.
            const double on = i == current_ ? progress_ : (i == previous_ ? 1 - progress_ : 0.0);
            // Halfway through a move both changing dots have 0.5 and are 15 wide.
            const double w = 8 + 14 * on;
            painter.setBrush(lerpColor(outline, palette.primary, on));
            painter.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
            // Summed up rather than computed from i, because the dots before this one can differ
            // in width.
            x += w + 6;
        }
    }

private:
    int count_;
    int current_ = 0;
    int previous_ = -1;
    double progress_ = 1;
    QVariantAnimation* move_;
};

} // namespace

// The texts are stored as functions, not strings, so the same list serves whichever language is
// installed when they are called. Every list starts with the opening page and is never empty,
// which the clamp in setCurrentIndex() relies on.
std::vector<WelcomePage> welcomePagesFor(InputSetup setup)
{
    using T = const AppLocalizations&;
    std::vector<WelcomePage> pages;
    pages.push_back({[](T t) { return t.welcomeTitle(); }, [](T t) { return t.welcomeSubtitle(); }, std::nullopt, {}});
    if (setup == InputSetup::keyboard) {
        pages.push_back({[](T t) { return t.welcomeKeyboardTitle(); },
                         [](T t) { return t.welcomeKeyboardBody(); },
                         OnboardingScene::keyboard,
                         {}});
    } else {
        pages.push_back({[](T t) { return t.welcomeWriteTitle(); },
                         [](T t) { return t.welcomeWriteBody(); },
                         OnboardingScene::write,
                         {}});
        pages.push_back(
            {[](T t) { return t.welcomeScribbleTitle(); },
             [](T t) { return t.welcomeScribbleBody(); },
             OnboardingScene::scribble,
             {[](T t) { return t.welcomeScribbleOverWriting(); }, [](T t) { return t.welcomeScribbleOnEmpty(); }}});
        pages.push_back({[](T t) { return t.onboardingTourRulerTitle(); },
                         [](T t) { return t.onboardingTourRulerMouse(); },
                         OnboardingScene::ruler,
                         {}});
    }
    pages.push_back({[](T t) { return t.onboardingTourHighlighterTitle(); },
                     [](T t) { return t.onboardingTourHighlighterBody(); },
                     OnboardingScene::highlight,
                     {}});
    pages.push_back({[](T t) { return t.welcomeMoveTitle(); },
                     [](T t) { return t.welcomeMoveBodyMouse(); },
                     OnboardingScene::move,
                     {}});
    pages.push_back({[](T t) { return t.welcomeSplitTitle(); },
                     [](T t) { return t.welcomeSplitBody(); },
                     OnboardingScene::split,
                     {}});
    pages.push_back({[](T t) { return t.welcomeSharedTitle(); },
                     [](T t) { return t.welcomeSharedBody(); },
                     OnboardingScene::shared,
                     {[](T t) { return t.welcomeSharedYou(); }, [](T t) { return t.welcomeSharedSampleName(); }}});
    pages.push_back({[](T t) { return t.welcomeRecordTitle(); },
                     [](T t) { return t.welcomeRecordBody(); },
                     OnboardingScene::record,
                     {}});
    pages.push_back({[](T t) { return t.welcomePlanTitle(); },
                     [](T t) { return t.welcomePlanBody(); },
                     OnboardingScene::planner,
                     {}});
    pages.push_back({[](T t) { return t.welcomeStudyTitle(); },
                     [](T t) { return t.welcomeStudyBody(); },
                     OnboardingScene::study,
                     {}});
    return pages;
}

// Both limits are strict: 900 x 500 is side by side (900 > 650), 640 x 500 is stacked (640 < 650),
// and so is 900 x 520. Callers pass the size of the pager, not of the whole screen.
bool welcomeSideBySide(QSize space)
{
    return space.width() > 1.3 * space.height() && space.height() < 520;
}

// The input setup is read once here, so a later change of it does not alter the pages of an open
// tour. The closing refresh() needs the pages, the skip button, the dots and the main button, so
// it comes after all of them.
WelcomeScreen::WelcomeScreen(ProviderContainer& container, bool again, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , again_(again)
    , pages_(welcomePagesFor(effectiveInputSetup(container.read(inputSetupProvider))))
{
    setObjectName(QStringLiteral("welcomeScreen"));
    // Lets the screen itself take the keyboard focus, which keyPressEvent() needs to turn pages.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 16, 0);
    top->addStretch(1);
    skip_ = new ThemedButton(QString(), ThemedButton::Kind::text);
    skip_->setObjectName(QStringLiteral("welcome-skip"));
    skip_->setMinimumHeight(48);
    // On the last page skip fades out (and takes no taps) but keeps its place in the bar.
    skipFade_ = new QGraphicsOpacityEffect(skip_);
    skipFade_->setOpacity(1.0);
    skip_->setGraphicsEffect(skipFade_);
    skipFading_ = new QPropertyAnimation(skipFade_, "opacity", this);
    skipFading_->setDuration(200);
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        runDetached(finishWelcome(), [](std::exception_ptr error) {
            LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("welcome"));
        });
    });
    top->addWidget(skip_);
    column->addLayout(top);

    pager_ = new SwipePager;
    for (int i = 0; i < pageCount(); ++i)
        pager_->addPage(buildPage(i));
    // Needed for swipes, where the pager moves first and index_ follows. setCurrentIndex() sets
    // index_ before it moves the pager, so the signal from that move finds them equal and does not
    // refresh a second time.
    connect(pager_, &SwipePager::currentChanged, this, [this](int index) {
        if (index == index_)
            return;
        index_ = index;
        refresh();
    });
    column->addWidget(pager_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(24, 12, 24, 0);
    dots_ = new PageDots(pageCount());
    bottom->addWidget(dots_, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    main_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    main_->setObjectName(QStringLiteral("welcome-next"));
    // With 9 pages, index 7 still goes on to 8; at index 8 the same button ends the tour.
    connect(main_, &QAbstractButton::clicked, this, [this] {
        if (index_ + 1 < pageCount())
            next();
        else
            runDetached(finishWelcome(), [](std::exception_ptr error) {
                LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("welcome"));
            });
    });
    bottom->addWidget(main_);
    column->addLayout(bottom);
    refresh();
}

// Must be called once per page in ascending order: it appends to the parallel lists of titles,
// bodies, text blocks and layouts, and retranslate() pairs entry i with pages_[i].
QWidget* WelcomeScreen::buildPage(int index)
{
    const WelcomePage& page = pages_[static_cast<size_t>(index)];
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("welcome-page-%1").arg(index));
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, view);
    layout->setContentsMargins(24, 0, 24, 16);
    layout->setSpacing(24);
    QWidget* demo = nullptr;
    if (page.scene) {
        QStringList labels;
        // Texts may not be installed yet while the constructor runs. The demo then starts without
        // labels, and retranslate() sets them once texts are found.
        try {
            for (const WelcomeText& label : page.labels)
                labels << label(appTextsOf(this));
        } catch (const AppTextsNotInstalled&) {
        }
        demo = new FeatureDemoView(*page.scene, labels);
    } else {
        auto* holder = new QWidget;
        auto* centre = new QVBoxLayout(holder);
        centre->addStretch(1);
        centre->addWidget(new AnimatedBrandBadge(120), 0, Qt::AlignCenter);
        centre->addStretch(1);
        demo = holder;
    }
    // Together with the stretch of 1 this gives the demo all the room that the text block, added
    // with stretch 0, leaves.
    demo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(demo, 1);

    auto* texts = new QWidget;
    texts->setMaximumWidth(520);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(8);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("welcome-title"));
    auto* body = new QLabel;
    for (QLabel* label : {title, body}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        textColumn->addWidget(label);
    }
    layout->addWidget(texts, 0, Qt::AlignHCenter);
    textBlocks_.push_back(texts);
    titles_.push_back(title);
    bodies_.push_back(body);
    pageLayouts_.push_back(layout);
    return view;
}

// The index is clamped, so stepping past either end does nothing: with 9 pages, 9 becomes 8, which
// is already current on the last page.
void WelcomeScreen::setCurrentIndex(int index)
{
    const int target = std::clamp(index, 0, pageCount() - 1);
    if (target == index_)
        return;
    index_ = target;
    pager_->setCurrentIndex(target);
    refresh();
}

void WelcomeScreen::next()
{
    setCurrentIndex(index_ + 1);
}

QCoro::Task<> WelcomeScreen::finishWelcome()
{
    // Skip and the main button can both start this, and a click can come while the write is still
    // running; only the first call gets through.
    if (finishing_)
        co_return;
    finishing_ = true;
    // The screen can be destroyed during the wait below, so whatever is needed afterwards is held
    // in locals and the screen itself is checked through this pointer.
    QPointer<WelcomeScreen> self(this);
    ProviderContainer* container = &container_; // outlives the screens it shows
    auto router = container->read(navigatorProvider);
    if (!router)
        co_return;
    if (again_) {
        router->pop();
        co_return;
    }
    // Marked ahead of the write, so that this does not have to wait for the store.
    container->readNotifier(welcomeSeenProvider)->markSeen();
    auto store = container->read(preferenceStoreProvider);
    if (store) {
        auto writing = store->writePreference(QStringLiteral("onboarding.seen"), QStringLiteral("true"));
        co_await std::move(writing);
    }
    // A screen that went away during the write no longer navigates, so it cannot pull the student
    // out of another place.
    if (self)
        router->go(QStringLiteral("/home"));
}

void WelcomeScreen::refresh()
{
    // dots_ is declared as a plain QWidget because PageDots is local to this source file; the
    // constructor assigns nothing else to it, so the cast holds.
    static_cast<PageDots*>(dots_)->setCurrent(index_);
    const bool last = index_ + 1 >= pageCount();
    skip_->setEnabled(!last);
    const double opacity = last ? 0.0 : 1.0;
    // A fade still running is stopped first, and the next one starts from the opacity reached so
    // far, so turning back quickly does not make the button jump.
    skipFading_->stop();
    if (animationsDisabled() || !isVisible()) {
        skipFade_->setOpacity(opacity);
    } else if (skipFade_->opacity() != opacity) {
        skipFading_->setStartValue(skipFade_->opacity());
        skipFading_->setEndValue(opacity);
        skipFading_->start();
    }
    retranslate();
}

// Does nothing until texts are installed, so it can run from the constructor. It depends on index_
// as well as on the language, since the main button and the page indicator change with the page;
// refresh() therefore ends with it.
void WelcomeScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    for (size_t i = 0; i < pages_.size(); ++i) {
        titles_[i]->setText(pages_[i].title(*texts));
        styleLabel(titles_[i], serifTitleStyle(palette, 28));
        bodies_[i]->setText(pages_[i].body(*texts));
        TextStyle body = bodyTextStyle(palette);
        body.color = palette.secondaryText;
        styleLabel(bodies_[i], body);
        // The opening page has a badge instead of a demo, so the search finds nothing there.
        if (auto* demo = pager_->page(static_cast<int>(i))->findChild<FeatureDemoView*>()) {
            QStringList labels;
            for (const WelcomeText& label : pages_[i].labels)
                labels << label(*texts);
            if (!labels.isEmpty())
                demo->setLabels(labels);
        }
    }
    skip_->setText(texts->welcomeSkip());
    const bool last = index_ + 1 >= pageCount();
    main_->setText(last ? texts->welcomeGetStarted() : texts->continueButton());
    // Counted from 1 for the reader: index 0 of 9 pages is passed as 1 and 9.
    dots_->setAccessibleName(texts->welcomePageIndicator(index_ + 1, pageCount()));
    // Comes last, because new texts or styles can wrap to a different number of lines.
    fitTexts();
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool side = welcomeSideBySide(pager_->size());
    for (QBoxLayout* layout : pageLayouts_)
        layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    fitTexts();
}

void WelcomeScreen::fitTexts()
{
    // Wrapped labels only get their height when their width is known; the demo takes the rest.
    const bool side = welcomeSideBySide(pager_->size());
    // Side by side, two margins of 24 and the spacing of 24 leave two halves of width / 2 - 36: a
    // 900 wide pager gives 414. Stacked, only the margins go off: 400 gives 352, and 600 gives
    // 552, cut to 520.
    const int width = std::max(120, std::min(520, side ? pager_->width() / 2 - 36 : pager_->width() - 48));
    for (QWidget* block : textBlocks_) {
        block->setFixedWidth(width);
        block->setMinimumHeight(std::max(0, block->layout()->totalHeightForWidth(width)));
    }
}

// Turning back on the first page and forward on the last are left to the clamp in
// setCurrentIndex(). Other keys go to the base class, so they can still reach a parent widget.
void WelcomeScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown)
        next();
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp)
        setCurrentIndex(index_ - 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace brivane
