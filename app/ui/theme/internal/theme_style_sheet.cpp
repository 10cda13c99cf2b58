/*
 * Builds the style sheet for one palette by filling in a text template: the rules stay fixed,
 * while the colours and two image paths change. A single pass copies the text between placeholders
 * as it stands and swaps each placeholder for a colour from a name table or for an image path.
 * Template, pattern and table depend on one another, since a name has to be spelt alike in the
 * template and the table and be made of letters. A font rule for separate windows is appended
 * last. Nothing is kept between calls except the compiled pattern.
 */
#include "app/ui/theme/internal/theme_style_sheet.h"

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"

#include <QHash>
#include <QRegularExpression>

namespace brivane {

namespace {

// Writes a colour in the form the style sheet parser reads, with alpha as a whole number from 0 to
// 255 like the other channels. The light title colour 0xFF141C3E becomes "rgba(20, 28, 62, 255)".
// Keeping alpha is what lets the see-through slots such as disabledText work.
QString css(const QColor& color)
{
    // Each arg() fills the lowest numbered marker left, so the order of the calls has to be red,
    // green, blue, alpha.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Style sheet text with @slot placeholders; each is replaced by its colour.
constexpr char kTemplate[] = R"(
QCheckBox, QRadioButton { color: @title; spacing: 8px; }
QCheckBox:disabled, QRadioButton:disabled { color: @disabledText; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid @caption; border-radius: 4px;
  background: transparent; }
QCheckBox::indicator:hover { border-color: @control; }
QCheckBox::indicator:checked { background: @control; border-color: @control; image: url(@checkMark); }
QCheckBox::indicator:disabled { border-color: @disabledText; }
QCheckBox::indicator:checked:disabled { background: @disabledText; }
QToolTip { background: @tooltip; color: #ffffff; border: none; border-radius: 8px; padding: 4px 8px; }
QMenu { background: @cardSurface; color: @title; border: 1px solid @line; border-radius: 14px; padding: 6px; }
QMenu::item { padding: 8px 16px; border-radius: 8px; }
QMenu::item:selected { background: @secondarySoft; }
QMenu::separator { height: 1px; background: @line; margin: 4px 8px; }
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
  background: @field; color: @title; border: 1px solid @fieldLine; border-radius: 14px;
  padding: 13px 15px; selection-background-color: @selection; selection-color: @title; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus {
  border: 2px solid @control; padding: 12px 14px; }
QComboBox::drop-down { subcontrol-origin: content; subcontrol-position: center right; width: 16px; border: none;
  background: transparent; }
QComboBox::down-arrow { image: url(@comboArrow); width: 16px; height: 16px; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView { background: @cardSurface; border: 1px solid @line; border-radius: 0; padding: 4px; }
QPushButton { background: @cardSurface; color: @title; border: 1px solid @fieldLine; border-radius: 22px;
  padding: 10px 18px; min-width: 28px; min-height: 22px; font-weight: 600; }
QPushButton:hover { background: @hoverSurface; }
QPushButton:disabled { color: @disabledText; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; border: none; border-radius: 23px;
  padding: 12px 22px; }
QPushButton[variant="filled"]:hover { background: @hoverPrimary; }
QPushButton[variant="filled"]:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[variant="text"] { background: transparent; color: @accent; border: none; padding: 10px 14px; }
QPushButton[variant="text"]:hover { background: @hoverAccent; }
QToolButton { background: transparent; color: @title; border: none; border-radius: 18px; padding: 6px; }
QToolButton:hover { background: @hoverAccent; }
QToolButton:focus { border: 2px solid @control; border-radius: 16px; padding: 4px; }
QProgressBar { background: @track; border: none; border-radius: 2px; max-height: 4px; text-align: center; color: transparent; }
QProgressBar::chunk { background: @control; border-radius: 2px; }
QSlider::groove:horizontal { height: 4px; background: @track; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @control; border-radius: 2px; }
QSlider::handle:horizontal { background: @control; width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; }
QTabWidget::pane { border: none; border-top: 1px solid @line; }
QTabBar::tab { background: transparent; color: @caption; font-weight: 500; padding: 10px 16px; border: none;
  border-bottom: 3px solid transparent; }
QTabBar::tab:selected { color: @title; font-weight: 600; border-bottom: 3px solid @primary; }
QAbstractItemView { background: transparent; color: @title; border: 1px solid @line; border-radius: 14px;
  padding: 4px; outline: none; }
QAbstractItemView::item { padding: 10px 12px; border-radius: 10px; }
QAbstractItemView::item:hover { background: @hoverAccent; }
QAbstractItemView::item:selected { background: @secondarySoft; color: @title; }
QHeaderView { background: @cardSurface; border: none; border-radius: 0; padding: 0; }
QHeaderView::section { background: @cardSurface; color: @caption; border: none; border-bottom: 1px solid @line;
  padding: 6px 8px; font-weight: 600; }
QFileDialog QLabel { color: @title; }
QFileDialog QAbstractItemView { background: @cardSurface; border-radius: 8px; padding: 2px; }
QFileDialog QAbstractItemView::item { padding: 3px 6px; border-radius: 6px; }
QFileDialog QLineEdit, QFileDialog QComboBox { padding: 5px 9px; border-radius: 8px; }
QFileDialog QLineEdit:focus, QFileDialog QComboBox:focus { padding: 4px 8px; }
QFileDialog QPushButton { padding: 6px 14px; border-radius: 16px; }
QFrame[card="true"] { background: @cardSurface; border: 1px solid @line; border-radius: 18px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: @line; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @controlMuted; border-radius: 3px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: @controlMuted; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { background: none; border: none; width: 0; height: 0; }
)";

} // namespace

// The palette supplies the colours, while `dark` picks the two images and the strength of the
// filled button's hover. The two are not checked against each other, so a caller has to pass a
// matching pair, or a light arrow could land on a light field.
QString themeStyleSheet(const AppPalette& p, bool dark)
{
    // Keys are the placeholder names without the at sign. Slots made with withAlpha let what lies
    // beneath show through; those made with lerpColor are a mix of two palette colours. In the
    // light set hoverSurface moves 0xFCF9F6 six hundredths of the way to 0x141C3E, about rgb(238,
    // 236, 235). comboArrow and checkMark have no entry because the loop below turns them into
    // image paths. A new placeholder in the template needs an entry here.
    const QHash<QString, QColor> colors = {
        {QStringLiteral("tooltip"), withAlpha(p.railBackground, 0.94)},
        {QStringLiteral("cardSurface"), p.cardSurface},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("line"), p.line},
        {QStringLiteral("secondarySoft"), p.secondarySoft},
        {QStringLiteral("field"), p.field},
        {QStringLiteral("fieldLine"), p.fieldLine},
        {QStringLiteral("selection"), withAlpha(p.control, 0.35)},
        {QStringLiteral("control"), p.control},
        {QStringLiteral("hoverSurface"), lerpColor(p.cardSurface, p.title, 0.06)},
        {QStringLiteral("disabledText"), withAlpha(p.title, 0.38)},
        {QStringLiteral("disabledFill"), withAlpha(p.title, 0.12)},
        {QStringLiteral("primary"), p.primary},
        {QStringLiteral("onPrimary"), p.onPrimary},
        {QStringLiteral("hoverPrimary"), lerpColor(p.primary, p.onPrimary, dark ? 0.1 : 0.12)},
        {QStringLiteral("accent"), p.accent},
        {QStringLiteral("hoverAccent"), withAlpha(p.accent, 0.08)},
        {QStringLiteral("track"), p.track},
        {QStringLiteral("caption"), p.caption},
        {QStringLiteral("controlMuted"), p.controlMuted},
    };
    // Letters are matched greedily, so "@fieldLine" is taken whole and not as "@field" with "Line"
    // left over; the match ends at the semicolon or bracket. A digit, hyphen or underscore in a
    // name would cut it short. Being static, the pattern is compiled once.
    static const QRegularExpression slot(QStringLiteral("@([A-Za-z]+)"));
    // Several sizes in the template are tied together. A focused field trades 1px of padding for a
    // thicker border (1 + 13 = 2 + 12), and a tool button does the same (6 = 2 + 4), so the
    // content does not jump. Button radii are half the least height: 22 + 2*10 + 2*1 = 44 gives
    // 22, and the filled form, 22 + 2*12 = 46, gives 23. The slider handle's -7px margins let its
    // 18px overhang the 4px groove evenly.
    const QString text = QString::fromLatin1(kTemplate);
    QString out;
    // Where the text not yet copied begins. The first placeholder, "@title", spans positions 34 to
    // 40, so the first round copies 34 characters, the leading line break included, and then moves
    // this to 40.
    qsizetype last = 0;
    // Matches come from the template and not from `out`, so inserted text is not searched again. A
    // name missing from the table does not stop the build: it comes out as opaque magenta, which
    // makes a misspelling easy to see on screen.
    for (auto it = slot.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        // The drop-down arrow and a ticked box's mark are drawn only from an image once their
        // part is styled.
        if (match.captured(1) == u"comboArrow")
            out += dark ? QStringLiteral(":/brivane/theme/combo-arrow-dark.png")
                        : QStringLiteral(":/brivane/theme/combo-arrow-light.png");
        else if (match.captured(1) == u"checkMark")
            out += dark ? QStringLiteral(":/brivane/theme/check-dark.png")
                        : QStringLiteral(":/brivane/theme/check-light.png");
        else
            out += css(colors.value(match.captured(1), QColor(Qt::magenta)));
        last = match.capturedEnd();
    }
    // The rest after the last placeholder still holds whole rules, among them the one that hides
    // the scroll bar buttons, so leaving this out would lose them. With no placeholder at all,
    // `last` is 0 and the whole template is copied here.
    out += QStringView(text).mid(last);
    // Menus, tooltips and file dialogs are windows of their own, which take no font from the app's
    // window. What is inside a file dialog takes the dialog's: a rule for every widget inside one
    // would be tried against every widget of the app whenever it is polished.
    out +=
        QStringLiteral("QMenu, QToolTip, QFileDialog { font-family: \"%1\"; font-size: 14px; }\n").arg(fonts::figtree);
    return out;
}

} // namespace brivane
