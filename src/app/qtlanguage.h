#pragma once
// Qt's own texts (the file dialogs' labels and buttons, the standard buttons of the
// boxes, the edits' context menus) in the window's Japanese. The catalogue comes with
// the system's Qt translations (Debian: qt6-translations-l10n); without it they stay
// in Qt's English and the program runs as before.
#include <QLocale>

class QCoreApplication;

// Installs Qt's "qtbase" catalogue in Japanese from Qt's translations folder; false
// when there is none to install.
bool InstallQtJapanese(QCoreApplication& app);

// Whether file dialogs should be Qt's own rather than the platform's: the platform's
// dialog speaks the system's language and ignores Qt's catalogue, so on a system in
// another language only Qt's dialog follows the window, and only when the catalogue
// is there to translate it.
bool UseQtFileDialogs(const QLocale& system, bool catalogueInstalled);
