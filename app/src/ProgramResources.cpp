#include "ProgramResources.h"

#include <QFile>

// The resources live in a static library, whose initializer the linker may drop; outside any
// namespace, as Qt's resource initialisation asks.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace zeko::app {

void UseProgramResources() {
    static const bool initialized = (InitAppResources(), true);
    (void)initialized;
}

QIcon ProgramPicture(const QString &name) {
    UseProgramResources();
    return QIcon(QStringLiteral(":/res/") + name);
}

QString ProgramStyleSheet(const QString &name) {
    UseProgramResources();
    QFile file(QStringLiteral(":/res/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace zeko::app
