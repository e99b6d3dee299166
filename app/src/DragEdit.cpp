/*
 * Accepts a drag only while it carries at least one local file. On a drop, the first local file
 * goes to OnDropFile, and remote URLs are skipped.
 */
#include "DragEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace zeko::app {
namespace {

bool HasLocalFile(const QMimeData *data) {
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile()) return true;
    }
    return false;
}

}  // namespace

void TDragEdit::dragEnterEvent(QDragEnterEvent *event) {
    if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TDragEdit::dragMoveEvent(QDragMoveEvent *event) {
    if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TDragEdit::dropEvent(QDropEvent *event) {
    if (DropFiles(event->mimeData())) event->acceptProposedAction();
}

bool TDragEdit::DropFiles(const QMimeData *data) {
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile()) continue;
        if (OnDropFile) OnDropFile(url.toLocalFile());
        // The drop is accepted even when OnDropFile is unset.
        return true;
    }
    return false;
}

}  // namespace zeko::app
