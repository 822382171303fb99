/*
 * Reaches libzint through a table of four functions, filled once either from the library opened at
 * run time or from the linked symbols. Both public functions go through that table and give null
 * or false when it is incomplete, so a caller tests the symbol from newZintSymbol before encoding
 * with it.
 */
#include "core/printer/zint_symbol.h"

#include <QtCore/QDebug>

#include <type_traits>

#ifdef BEXLORA_ZINT_SONAME
#include <dlfcn.h>
#endif

namespace {

struct ZintApi {
    decltype(&::ZBarcode_Create) create = nullptr;
    decltype(&::ZBarcode_Delete) destroy = nullptr;
    decltype(&::ZBarcode_Encode) encode = nullptr;
    decltype(&::ZBarcode_Buffer_Vector) bufferVector = nullptr;
    bool complete() const { return create && destroy && encode && bufferVector; }
};

// The static is filled on the first call only, so a library that failed to open is not tried again
// in this run. It is not closed either, which keeps the stored pointers valid.
const ZintApi& zintApi() {
#ifdef BEXLORA_ZINT_SONAME
    static const ZintApi api = [] {
        ZintApi found;
        void* lib = ::dlopen(BEXLORA_ZINT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            qDebug().noquote() << "barcodes:" << (why ? why : BEXLORA_ZINT_SONAME " cannot be opened");
            return found;
        }
        // decltype(fn) is a reference here, and the cast needs the plain function pointer type.
        auto resolve = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        resolve(found.create, "ZBarcode_Create");
        resolve(found.destroy, "ZBarcode_Delete");
        resolve(found.encode, "ZBarcode_Encode");
        resolve(found.bufferVector, "ZBarcode_Buffer_Vector");
        if (!found.complete()) qDebug().noquote() << "barcodes:" << BEXLORA_ZINT_SONAME " lacks a function";
        return found;
    }();
#else
    static const ZintApi api{&::ZBarcode_Create, &::ZBarcode_Delete, &::ZBarcode_Encode, &::ZBarcode_Buffer_Vector};
#endif
    return api;
}

// Fills the deleter slot of a null symbol, for which unique_ptr calls no deleter.
void noDelete(zint_symbol*) {}

}  // namespace

ZintSymbolPtr newZintSymbol() {
    const ZintApi& api = zintApi();
    if (!api.complete()) return ZintSymbolPtr(nullptr, noDelete);
    return ZintSymbolPtr(api.create(), api.destroy);
}

bool encodeZintVector(zint_symbol* symbol, const QByteArray& utf8) {
    const ZintApi& api = zintApi();
    if (!api.complete()) return false;
    // Zint's codes below ZINT_ERROR are warnings, which still leave a usable symbol.
    if (api.encode(symbol, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size())) >= ZINT_ERROR)
        return false;
    return api.bufferVector(symbol, 0) < ZINT_ERROR;
}
