#pragma once

// The row of covers a notebook can take: no cover (its first page shows), a photo, and the 19
// presets. The picker shows a choice; its owner holds it and answers the taps.
//
//   auto* covers = new CoverPicker(texts);
//   covers->onPreset = [&](std::optional<QString> name) { state.cover = name; state.photo.reset(); ... };
//   covers->onPhoto = [&] { pickAPhoto(); };
//   covers->setSelection(state.cover, state.photo);

#include <QAbstractButton>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace brivane {

class AppLocalizations;
class CoverArt;

namespace components {
class ColorTransition;
}

// One tile of the row: a 64 x 86 preview box (its border marks the selection) with the label
// under it.
class CoverPickerTile : public QAbstractButton {
    Q_OBJECT
public:
    // `key`: the preset's name, or "none" / "photo" for the two first tiles (for tests and tools).
    CoverPickerTile(QString key, const QString& label, QWidget* preview, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    QWidget* preview() const { return preview_; }
    // Takes the new preview in place of the old, which goes.
    void setPreview(QWidget* preview);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followSelection();
    void placePreview();
    // Where the box starts: a tile wider than its box for a long name centres the box.
    int boxLeft() const;

    QString key_;
    QWidget* preview_;
    components::ColorTransition* border_;
};

class CoverPicker : public QScrollArea {
    Q_OBJECT
public:
    explicit CoverPicker(const AppLocalizations& texts, QWidget* parent = nullptr);

    // A preset name (or none) and a photo path (or none); the photo wins.
    void setSelection(std::optional<QString> selectedPreset, std::optional<QString> photoPath);

    const std::vector<CoverPickerTile*>& tiles() const { return tiles_; }
    CoverPickerTile* tile(const QString& key) const;
    // The tiles marked as selected (none, or one).
    std::vector<CoverPickerTile*> selectedTiles() const;

    std::function<void(std::optional<QString>)> onPreset; // a preset's name; none for no cover
    std::function<void()> onPhoto;

private:
    void showPhoto(const std::optional<QString>& photoPath);

    std::vector<CoverPickerTile*> tiles_;
    CoverPickerTile* photoTile_ = nullptr;
    std::optional<QString> shownPhoto_;
};

} // namespace brivane
