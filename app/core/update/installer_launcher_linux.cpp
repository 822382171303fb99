#include "core/update/installer_launcher.h"

#include "shared/l10n/l10n.h"

namespace installer {

bool canStart() { return false; }

// The update is a Windows installer; on Linux the package manager updates the program.
Result start(const std::string&, const std::vector<std::string>&) {
    return {false, l10n::tr(u"Установщик обновления запускается только в Windows",
                            u"Yangilanish o'rnatuvchisi faqat Windows'da ishga tushadi")
                       .toStdString()};
}

}  // namespace installer
