#pragma once

// What handwriting search shows: the footer under the full-text search's results (a card that
// invites to switch on, or the status line while on) and the settings switch with the status
// line and how recognition works. The search screen reaches the footer through
// searchFooterBuilderProvider, which the shell fills while a recogniser is available.

#include "platform/providers/providers.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brivane {

class OptionSwitchRow;
class SurfaceCard;
class ProviderContainer;
struct HandwritingSearchState;

// Builds the view the search screen shows under its results or its empty state.
using SearchFooterBuilder = std::function<QWidget*(QWidget* parent, ProviderContainer& container)>;
inline const Provider<std::optional<SearchFooterBuilder>> searchFooterBuilderProvider{
    [](Ref&) { return std::optional<SearchFooterBuilder>(); }, KeepAlive::no, "searchFooterBuilder"};

// Nothing while unavailable; while on, the status line centred in the small text style (none
// when there is no status); while off, the card with the handwriting icon, its title, how
// recognition works and the button that switches it on.
class HandwritingSearchFooter : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingSearchFooter(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* statusLine() const { return status_; }
    SurfaceCard* invitation() const { return card_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    QLabel* status_;
    SurfaceCard* card_;
    QLabel* cardTitle_;
    QLabel* cardText_;
    QWidget* turnOn_;
};

// The settings switch: its value is whether handwriting search is on, its subtitle the status
// line followed by how recognition works. Nothing while unavailable.
class HandwritingSearchTile : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingSearchTile(ProviderContainer& container, QWidget* parent = nullptr);

    OptionSwitchRow* row() const { return row_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* layout_;
    OptionSwitchRow* row_ = nullptr;
    QString shownSubtitle_;
    bool shownOn_ = false;
};

QWidget* buildHandwritingSearchTile(QWidget* parent, ProviderContainer& container);
QWidget* buildHandwritingSearchFooter(QWidget* parent, ProviderContainer& container);

} // namespace brivane
