// What a label shows a user: its text, or for markup the text the markup renders to.
#pragma once

#include <QLabel>
#include <QTextDocument>

namespace zeko::app::test {

inline QString ShownText(const QLabel *label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

}  // namespace zeko::app::test
