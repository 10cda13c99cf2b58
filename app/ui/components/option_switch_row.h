#pragma once

// A full-width row with a title, an optional subtitle and a switch, shared by the tool option
// sheets and the settings page. A tap anywhere toggles it and reports the new state; the owner
// sets the shown state, so a row never shows a value nobody holds.

#include <QAbstractButton>
#include <QString>

#include <functional>

class QLabel;

namespace brivane {

// The side insets of a switch row in a settings list, so that its icon and texts line up with
// the list's tiles.
inline constexpr int kSettingsSwitchRowInset = 16;

class OptionSwitchRow : public QAbstractButton {
    Q_OBJECT
public:
    OptionSwitchRow(const QString& title, const QString& subtitle, bool on, std::function<void(bool)> onToggle,
                    QWidget* parent = nullptr);

    void setOn(bool on) { setChecked(on); }
    bool isOn() const { return isChecked(); }
    QString title() const { return text(); }
    QString subtitle() const;
    // A Material icon before the texts, by its ligature name ("dark_mode"; 24 px, muted);
    // empty for none.
    void setLeadingIcon(const QString& materialName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override { }

private:
    std::function<void(bool)> onToggle_;
    QLabel* icon_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

} // namespace brivane
