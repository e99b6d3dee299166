// Reading every text of the program from one language file: the framework's texts, the
// standard texts of the dialogs, then the product's.
#pragma once

#include <QString>

namespace zeko::app {

// A missing file is no error: every text then keeps its English default.
void LoadLangStrings(const QString &languageFile);

}  // namespace zeko::app
