/*
 * Loads Qt's Japanese catalogue and decides between Qt's and the platform's file dialogs.
 */
#include "app/qtlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtJapanese(QCoreApplication& app)
{
    // Parented to the application because installTranslator does not take ownership, and the
    // translator must outlive its use.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool UseQtFileDialogs(const QLocale& system, bool catalogueInstalled)
{
    return catalogueInstalled && system.language() != QLocale::Japanese;
}
