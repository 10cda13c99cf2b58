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

#include <QWidget>

#include <memory>

namespace brivane::testing {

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
