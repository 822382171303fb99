/*
 * Builds a small workbook with a header row and one sample client and returns its bytes. The
 * library is reached through a table of function pointers that is filled once, on first use, from
 * a library opened at run time or from the linked one. The builder checks that table, writes into
 * a temporary folder, closes the workbook and only then reads the file back.
 */
#include "features/clients/data/client_import_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

#ifdef BEXLORA_XLSXWRITER_SONAME
#include <dlfcn.h>
#endif

#include <type_traits>

namespace {
// The writer's functions. Where the build names its library (Linux), it is opened at the first
// template rather than with the program: it brings the whole of libcrypto along.
struct TemplateWriter {
    // The types come from the library's own header, so calls through the pointers keep their
    // checked signatures; null marks a function that was not found.
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    bool complete() const { return workbook_new && workbook_add_worksheet && worksheet_write_string && workbook_close; }
};

const TemplateWriter& templateWriter() {
#ifdef BEXLORA_XLSXWRITER_SONAME
    // Initialised once, so a failed load is remembered and not tried again. The handle stays open
    // because the pointers are used for the rest of the run.
    static const TemplateWriter w = [] {
        TemplateWriter found;
        void* lib = ::dlopen(BEXLORA_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) return found;
        auto resolve = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        resolve(found.workbook_new, "workbook_new");
        resolve(found.workbook_add_worksheet, "workbook_add_worksheet");
        resolve(found.worksheet_write_string, "worksheet_write_string");
        resolve(found.workbook_close, "workbook_close");
        return found;
    }();
#else
    static const TemplateWriter w{&::workbook_new, &::workbook_add_worksheet, &::worksheet_write_string,
                                  &::workbook_close};
#endif
    return w;
}
}  // namespace

namespace ClientImportFile {

std::optional<QByteArray> buildTemplate() {
    // This writer only writes to a file: it is made in a folder of its own and read back.
    QTemporaryDir dir;
    const TemplateWriter& x = templateWriter();
    if (!dir.isValid() || !x.complete()) return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("template.xlsx")));
    lxw_workbook* book = x.workbook_new(path.constData());
    if (!book) return std::nullopt;
    lxw_worksheet* sheet = x.workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        // The close also frees the workbook, so this early exit needs it too.
        x.workbook_close(book);
        return std::nullopt;
    }
    const char* header[] = {"name", "phone_number", "debt_amount", "due_date"};
    for (lxw_col_t col = 0; col < 4; ++col) x.worksheet_write_string(sheet, 0, col, header[col], nullptr);
    x.worksheet_write_string(sheet, 1, 0, "Namuna Mijoz", nullptr);
    x.worksheet_write_string(sheet, 1, 1, "+998901234567", nullptr);
    // The library puts the file together at the close, so its result decides whether there is
    // anything to read back.
    if (x.workbook_close(book) != LXW_NO_ERROR) return std::nullopt;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace ClientImportFile
