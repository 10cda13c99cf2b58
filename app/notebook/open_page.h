#pragma once

// What flows outside the editor (export, import) may ask of the page open in it: to finish the
// text being typed, to wait until its edits are stored, and to place a photo on it. The editor's
// page controller answers; the flows never see the editor itself.

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

namespace brivane {

class OpenPage {
public:
    virtual ~OpenPage() = default;

    // Turns the text box being typed into an edit of the page (nothing when none is typed).
    virtual void commitPendingTextEdit() = 0;
    // Completes once every save queued so far has run.
    virtual QCoro::Task<> waitForSaves() = 0;
    // Places a photo centred at 0.6 of the page width (at most half its height) and selects it.
    virtual void addImageElement(QString assetId, QSizeF pageSize, double aspectRatio) = 0;
};

} // namespace brivane
