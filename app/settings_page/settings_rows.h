#pragma once

// The pieces the settings page is made of, which contributed sections use too: the small
// heading above a section, the tappable row (icon, title, optional subtitle, trailing icon),
// and the two rows the page contributes itself ("Your data" and the intro guide).

#include <QAbstractButton>
#include <QLabel>
#include <QString>

class QHBoxLayout;

namespace brivane {

class ProviderContainer;

class SettingsSectionHeader : public QLabel {
    Q_OBJECT
public:
    explicit SettingsSectionHeader(const QString& text, QWidget* parent = nullptr);
};

// A full-width tappable row. Icons are Material ligature names ("language", "chevron_right").
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setIcon(const QString& icon);
    void setSubtitle(const QString& subtitle); // empty: none
    void setTrailingIcon(const QString& icon); // empty: none
    // A control at the end of the row (a menu button) in place of the trailing icon.
    void setTrailingWidget(QWidget* widget);

    QString title() const { return text(); }
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* trailing_;
    QHBoxLayout* row_;
};

// "Your data": pushes the data page ("/settings/data").
QWidget* buildYourDataTile(QWidget* parent, ProviderContainer& container);
// "See the intro guide again": pushes the welcome pages again.
QWidget* buildIntroGuideTile(QWidget* parent, ProviderContainer& container);

} // namespace brivane
