/*
 * Finds an entry point by name in a module's library, which it opens on the first request and
 * keeps for later ones.
 */
#include "core/modules/module_loader.h"

#include <QtCore/QtGlobal>

#include <map>
#include <mutex>

namespace modules {

std::string fileName(const std::string& module) {
    return std::string(BEXLORA_MODULE_PREFIX) + "bexlora_" + module + BEXLORA_MODULE_SUFFIX;
}

void* entry(const char* module, const char* symbol) {
    // Opened libraries stay open: their widgets and vtables live as long as the program.
    static std::mutex lock;
    static std::map<std::string, void*> opened;
    // Held during the opening as well, so a second thread asking for the same module waits and
    // then finds the handle already stored.
    const std::lock_guard<std::mutex> guard(lock);
    void*& library = opened[module];
    std::string why;
    const std::string path = ownFolder() + "/" + fileName(module);
    if (!library) library = openLibrary(path, why);
    void* found = library ? findEntry(library, symbol, why) : nullptr;
    if (!found) qFatal("module %s (%s): %s", module, path.c_str(), why.c_str());
    return found;
}

}  // namespace modules
