#pragma once

// Choosing a page's template: PageTemplatePicker shows the eleven drawn templates as A4 tiles
// with their names, the selected one marked; showPageTemplateSheet puts it in a modal bottom
// sheet under a title and gives the tapped template, or none when the sheet is dismissed.
//
//   auto choosing = showPageTemplateSheet(screen, texts.pagesNewPage(), page.background);
//   if (const std::optional<PageBackground> chosen = co_await choosing) ...

#include "app/l10n/app_localizations.h"
#include "app/notebook/page_background.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace brivane {

// Every template with a drawing of its own (blank included, pdf and image left out), in order.
const std::array<PageBackground, 11>& drawnPageTemplates();

// One template tile: the A4 preview and the name under it; checked while selected.
class PageTemplateTile : public QAbstractButton {
    Q_OBJECT
public:
    PageTemplateTile(PageBackground background, QWidget* parent = nullptr);

    PageBackground background() const { return background_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kPreviewWidth = 92;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void nextCheckState() override { } // the picker decides what is selected

private:
    PageBackground background_;
};

class PageTemplatePicker : public QWidget {
    Q_OBJECT
public:
    explicit PageTemplatePicker(std::optional<PageBackground> selected = std::nullopt, QWidget* parent = nullptr);

    void setSelected(std::optional<PageBackground> selected);
    std::optional<PageBackground> selected() const { return selected_; }
    // The tile of a drawn template; null for pdf and image.
    PageTemplateTile* tile(PageBackground background) const;

    // Runs when a tile is tapped (after it became the selected one).
    std::function<void(PageBackground)> onChosen;

private:
    std::optional<PageBackground> selected_;
    std::vector<PageTemplateTile*> tiles_;
};

// The sheet over `screen`'s window; none when dismissed, when the screen is gone or when the
// window closes with the sheet open.
QCoro::Task<std::optional<PageBackground>> showPageTemplateSheet(QWidget* screen, QString title,
                                                                 std::optional<PageBackground> selected);

} // namespace brivane
