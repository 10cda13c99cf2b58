#pragma once

// The frame of the five main sections: a navy bottom bar below 600 of width, a compact rail
// from 600 and an expanded rail with labels and the section's description from 1000, beside a
// rounded content panel that shows the offline banner above the current branch's screen.
// The frame only shows the router's state; a destination calls switchSection.

#include "app/base/network_status.h"
#include "app/l10n/app_localizations.h"
#include "platform/async/stream.h"
#include "platform/providers/stream_provider.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brivane {

class CompactNavigationBar;
class SectionRail;
class SlantedText;
class ProviderContainer;
class Router;

struct AppSection {
    QString glyph; // Lucide icon font
    std::function<QString(const AppLocalizations&)> label;
    std::function<QString(const AppLocalizations&)> description; // lines split at "\n"
    QString path;
};
// Home, notebooks, planner, lectures, study; the index is the shell branch.
const std::array<AppSection, 5>& appSections();

enum class SectionFrameForm { bar, compactRail, expandedRail };
SectionFrameForm sectionFrameFormFor(int windowWidth);

// 0.155 of the window width, clamped to 180..216.
int expandedRailWidth(int windowWidth);
struct ExpandedRailLayout {
    int waveHeight = 0; // 0: no wave band (windows under 700 high)
    int bottomMargin = 18;
};
ExpandedRailLayout expandedRailLayout(int windowHeight);
struct CompactRailLayout {
    bool brandMark = false; // and labels under the icons; from 520 high
    bool sprout = false;    // from 640 high
};
CompactRailLayout compactRailLayout(int windowHeight);

// Selects a section: switches the shell to that branch, or resets the branch to its path when
// it is already shown.
void switchSection(Router& router, int index);

class SectionScaffold : public QWidget {
    Q_OBJECT
public:
    SectionScaffold(ProviderContainer& container, Router& router, QWidget* content, QWidget* parent = nullptr);

    SectionFrameForm form() const { return form_; }
    SectionRail* rail() const { return rail_; }
    CompactNavigationBar* bar() const { return bar_; }
    QWidget* panel() const { return panel_; }
    QWidget* offlineBanner() const { return banner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyForm(bool force = false);
    void placeParts(SectionFrameForm form);
    void retranslate();
    void syncCurrent();

    Router* router_;
    SectionFrameForm form_ = SectionFrameForm::expandedRail;
    void fitDescription();

    int layoutKey_ = -1;
    SlantedText* description_ = nullptr;
    QWidget* sprout_ = nullptr;
    QVBoxLayout* footerColumn_ = nullptr;
    SectionRail* rail_;
    CompactNavigationBar* bar_;
    QWidget* panel_;
    QWidget* banner_;
    QWidget* wave_ = nullptr;
};

} // namespace brivane
