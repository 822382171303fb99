/*
 * Installs or removes Qt's own Russian texts, keeping the one translator in a function-local
 * static so that a repeated call changes nothing.
 */
#include "shared/l10n/qt_texts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace l10n {

bool useQtTexts(bool russian) {
    static QTranslator* installed = nullptr;
    if (!russian) {
        if (installed) QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
        return true;
    }
    if (installed) return true;
    auto translator = std::make_unique<QTranslator>();
    // "qt_ru" gathers the modules' catalogues (qtbase's among them).
    if (!translator->load(u"qt_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    // Ownership leaves the unique_ptr only after a successful load, so a failed load frees the
    // translator and a later call tries again.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

}  // namespace l10n
