#pragma once

class QCoreApplication;

namespace toolkit {

// Installs Qt's own Russian texts (standard buttons, the file chooser, ...) into the
// application, from Qt's translations folder. False when they are not installed; the
// program then goes on with Qt's English texts.
bool installRussianTranslations(QCoreApplication& application);

}  // namespace toolkit
