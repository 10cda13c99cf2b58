#pragma once

// A shown window with the English texts, the editor's tool settings and one page controller
// over the recording fake store, for the toolbar and sheet tests.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/bottom_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <string>

namespace brivane::testing {

// Whether the widget is shown by scrolling a scroll area sideways (one whose horizontal bar
// shows): such content may lie past the area's edges.
inline bool insideSidewaysScroll(const QWidget* widget)
{
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
        if (area && area->viewport() == outer && area->horizontalScrollBar()->isVisible())
            return true;
    }
    return false;
}

// The visible widgets at or under `root` that stick out sideways: past the window's left or
// right edge, or past a widget they sit in, which cuts them off (a scroll area's viewport, the
// sheet). One line each: its class, text and left and right edges in window coordinates; empty
// when everything fits.
inline std::string cutOffSideways(QWidget* root, QWidget* window)
{
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    QStringList cut;
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisible() || insideSidewaysScroll(widget))
            continue;
        const QRect box(widget->mapTo(window, QPoint()), widget->size());
        for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
            const QRect area(outer->mapTo(window, QPoint()), outer->size());
            if (box.left() < area.left() || box.right() > area.right()) {
                QString text;
                if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    text = button->text();
                cut << QStringLiteral("%1 \"%2\" %3..%4 outside %5 %6..%7")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(24))
                           .arg(box.left())
                           .arg(box.right())
                           .arg(QString::fromLatin1(outer->metaObject()->className()))
                           .arg(area.left())
                           .arg(area.right());
                break;
            }
            if (outer == window)
                break;
        }
    }
    return cut.join(u'\n').toStdString();
}

class ToolbarFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    InkCanvasController controller{"page", store, settings, {}, {}};
    // Declared last: the widgets inside go first and let go of the settings and controller.
    QWidget window;

    void SetUp() override
    {
        installAppTexts(&window, lookupAppTexts(QStringLiteral("en")));
        window.resize(900, 800);
        window.show();
    }
    void TearDown() override
    {
        controller.dispose();
        brivane::testing::await(controller.waitForSaves());
    }

    // The sheets open over the window, the latest last; closed ones go on the next turn.
    QList<ModalBottomSheet*> openSheets() const
    {
        QList<ModalBottomSheet*> open;
        for (ModalBottomSheet* sheet : window.findChildren<ModalBottomSheet*>(Qt::FindDirectChildrenOnly))
            if (sheet->isOpen())
                open << sheet;
        return open;
    }
    template <class Content>
    Content* openSheetContent() const
    {
        const QList<ModalBottomSheet*> open = openSheets();
        return open.isEmpty() ? nullptr : dynamic_cast<Content*>(open.last()->content());
    }
    void closeSheets()
    {
        for (ModalBottomSheet* sheet : openSheets())
            sheet->done(0);
        spinUntil([this] { return window.findChildren<ModalBottomSheet*>().isEmpty(); });
    }
};

} // namespace brivane::testing
