// An edit box that takes a file dropped on it from the file manager: the first of the
// dropped files, the others are ignored.
#pragma once

#include <QLineEdit>
#include <functional>

class QMimeData;

namespace zeko::app {

class TDragEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    std::function<void(const QString &file)> OnDropFile;
    void DragAccept(bool accept) { setAcceptDrops(accept); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Hands the first local file of a drop to OnDropFile; returns whether there was one.
    bool DropFiles(const QMimeData *data);
};

}  // namespace zeko::app
