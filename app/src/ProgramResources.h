// The pictures and style sheets compiled into the program.
#pragma once

#include <QIcon>
#include <QString>

namespace zeko::app {

// Makes the compiled-in resources readable; any number of calls.
void UseProgramResources();

// A picture of the program by its resource name ("zeko.svg").
QIcon ProgramPicture(const QString &name);
// A style sheet of the program by its resource name; empty when there is none.
QString ProgramStyleSheet(const QString &name);

}  // namespace zeko::app
