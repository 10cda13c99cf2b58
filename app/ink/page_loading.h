#pragma once

// Fills a page's controller with what the content store holds for its page.

#include "app/notebook/page_content_store.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brivane {

class ErrorReporter;
class InkCanvasController;

// Reads strokes, then text boxes, then photos of the controller's page and hands them to it,
// unless it was disposed meanwhile (then nothing is set and nobody is notified). Rows that do
// not read are left out and, when a reporter is given, reported once for the whole load, so the
// rest of the page still shows and takes new edits. Query errors pass to the caller. The
// controller must be alive when this starts.
QCoro::Task<> loadPageIntoController(std::shared_ptr<const PageContentStore> store,
                                     std::weak_ptr<InkCanvasController> controller,
                                     std::shared_ptr<const ErrorReporter> reporter = {});

} // namespace brivane
