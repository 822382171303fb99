#include "core/modules/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace modules {

std::string ownFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&ownFolder), &info) == 0 || !info.dli_fname) return ".";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void* openLibrary(const std::string& path, std::string& why) {
    // The program carries this code itself and lives apart from the modules (bin/ and lib/, or
    // runner/ and app/ in the build): its run path names their folder.
    const std::size_t slash = path.rfind('/');
    const std::string name = ::access(path.c_str(), F_OK) == 0 || slash == std::string::npos ? path : path.substr(slash + 1);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        why = error ? error : "cannot be opened";
    }
    return library;
}

void* findEntry(void* library, const char* symbol, std::string& why) {
    void* found = ::dlsym(library, symbol);
    if (!found) why = std::string("no entry ") + symbol;
    return found;
}

}  // namespace modules
