#include "toolkit/gui/russian_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace toolkit {

// Qt's own Russian texts: the copy built into the program where there is one (the Windows
// build carries it, as a Windows machine has none), else the system's.
bool installRussianTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder :
         {QStringLiteral(":/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

}  // namespace toolkit
