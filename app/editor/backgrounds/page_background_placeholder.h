#pragma once

// What a page shows in place of its background picture: while the file opens or the photo's
// first decode runs, a turning 28 x 28 progress ring (stroke 3) centred in the widget; when the
// file cannot be used, "File not available" centred in the theme's muted text colour; otherwise
// nothing. It lets every mouse event through to the canvas below, and follows its layer's
// status until the layer goes.
//
//   auto* placeholder = new PageBackgroundPlaceholder(&layer, canvas);
//   placeholder->setGeometry(pageRectOnScreen);

#include "app/editor/backgrounds/page_background_layer.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace brivane {

class PageBackgroundPlaceholder : public QWidget {
public:
    static constexpr int kSpinnerSize = 28;
    static constexpr int kSpinnerStroke = 3;

    PageBackgroundPlaceholder(PageBackgroundLayer* layer, QWidget* parent = nullptr);
    ~PageBackgroundPlaceholder() override;

    // What is drawn now: the layer's status, none once the layer is gone.
    PageBackgroundLayer::Status shownStatus() const;
    bool spinning() const { return spinTimer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PageBackgroundLayer* liveLayer() const;
    void follow();

    PageBackgroundLayer* layer_;
    std::weak_ptr<const void> layerLifetime_;
    int listener_ = 0;
    int angle_ = 0;
    QTimer spinTimer_;
};

} // namespace brivane
