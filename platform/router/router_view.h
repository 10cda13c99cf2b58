#pragma once

// Shows a Router: the page on top of the root stack, and for a shell page the shell frame with
// one stack per branch inside. Page widgets are built when their page appears, kept while it
// stays in the router's configuration (pages under the top and other branches stay alive),
// and deleted once it leaves. A page kept across a navigation keeps its widget; a screen that
// must be rebuilt when its query changes asks for PageIdentity::location.

#include "router.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QStackedWidget;

namespace brivane {

class RouterView : public QWidget {
    Q_OBJECT
public:
    // The router must outlive the view.
    explicit RouterView(Router& router, QWidget* parent = nullptr);
    ~RouterView() override;

    // The widget of the page the user sees (for a shell, the page inside it), or null.
    QWidget* currentPage() const;
    // The widget shown for a page entry, or null when it has none (yet).
    QWidget* widgetFor(quint64 pageId) const;

private:
    struct Shown {
        QPointer<QWidget> widget;
        QPointer<QStackedWidget> container; // the stack it sits in
        QPointer<QStackedWidget> content;   // shell pages: the branch switcher
        std::vector<QPointer<QStackedWidget>> branches;
    };

    void sync();
    QWidget* ensure(const PageEntry& page, QStackedWidget* into);
    QWidget* build(const PageEntry& page, Shown& shown);

    Router& router_;
    QStackedWidget* root_;
    std::map<quint64, Shown> shown_;
};

} // namespace brivane
