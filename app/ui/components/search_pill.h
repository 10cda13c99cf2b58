#pragma once

// The search pill of the screen headers, 42 high, in two forms. As a button (no field) it
// shows the search glyph and a hint and reports taps; as a field it holds a borderless line
// edit, reports each change the student makes, and offers a clear button while it holds text
// (clearing reports one empty text).

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace brivane {

class SearchPill : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { button, field };

    SearchPill(Form form, const QString& hint, QWidget* parent = nullptr);

    Form form() const { return form_; }
    void setHint(const QString& hint);
    QString hint() const { return hint_; }
    // A fixed width; 0 lets the layout decide.
    void setPillWidth(int width);
    // Field form: focus the field as soon as the pill is shown.
    void setAutofocus(bool autofocus) { autofocus_ = autofocus; }

    // Field form only (null in the button form).
    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void searchTextChanged(const QString& text);
    void searchSubmitted(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void place();

    Form form_;
    QString hint_;
    QLineEdit* field_ = nullptr;
    QToolButton* clear_ = nullptr;
    bool autofocus_ = false;
    int width_ = 0;
};

} // namespace brivane
