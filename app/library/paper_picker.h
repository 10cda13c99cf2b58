#pragma once

// The paper of a new notebook's first page: the basic papers, then the planner papers, each a
// tile with the template's preview and its name. Backgrounds that come from a file (pdf,
// image) are never offered.
//
//   auto* paper = new PaperPicker(PageBackground::ruled, texts);
//   paper->onChanged = [&](PageBackground chosen) { paper->setSelected(chosen); };

#include "app/notebook/page_background.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

namespace brivane {

class AppLocalizations;

// The name of each background in the student's language; pdf is "PDF" in every language.
QString paperLabel(PageBackground background, const AppLocalizations& texts);

// The two groups, in the order the picker shows them.
std::span<const PageBackground> basicPapers();
std::span<const PageBackground> plannerPapers();

class PaperTile : public QAbstractButton {
    Q_OBJECT
public:
    PaperTile(PageBackground background, const AppLocalizations& texts, QWidget* parent = nullptr);

    PageBackground background() const { return background_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageBackground background_;
};

class PaperPicker : public QWidget {
    Q_OBJECT
public:
    PaperPicker(PageBackground selected, const AppLocalizations& texts, QWidget* parent = nullptr);

    PageBackground selected() const { return selected_; }
    void setSelected(PageBackground background);
    const std::vector<PaperTile*>& tiles() const { return tiles_; }

    // Called with the tapped tile's background; the owner decides what is selected.
    std::function<void(PageBackground)> onChanged;

private:
    PageBackground selected_;
    std::vector<PaperTile*> tiles_;
};

} // namespace brivane
