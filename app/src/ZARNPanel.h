// The framework's plain opaque panel: pages, header, footer and progress areas.
#pragma once

#include <QFrame>

namespace zeko::app {

class TZARNPanel : public QFrame {
public:
    explicit TZARNPanel(QWidget *parent = nullptr) : QFrame(parent) { setAutoFillBackground(true); }
};

}  // namespace zeko::app
