/*
 * Wraps Qt's file dialogs in coroutines that give local paths. The functions for opening files
 * build a name filter and go through run, pickAudio by way of pickFile, while both forms of
 * pickSavePath end in a SaveFileDialog. Either way the dialog is prepared, opened without blocking
 * and awaited through Finished. A cancelled dialog gives an empty list, which the functions for a
 * single path turn into nullopt.
 */
#include "core/uploads/file_pickers.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <coroutine>

using namespace Qt::StringLiterals;

namespace uploads {
namespace {

// Builds Qt's filter syntax from extensions without their dot: "Fayllar" with m4a and mp3 gives
// "Fayllar (*.m4a *.mp3)".
QString filterFor(const QString& label, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions) patterns.append(u"*."_s + e);
    return label + u" ("_s + patterns.join(u' ') + u")"_s;
}

// Resumes once the dialog has finished, with the local paths chosen (empty when cancelled). The
// answer is taken inside finished(): a dialog deleted on close is gone by the next turn.
class Finished {
public:
    explicit Finished(QFileDialog* dialog) : dialog_(dialog) {}
    // Without a dialog no finished() would ever come, so the coroutine goes on at once with no
    // paths.
    bool await_ready() const noexcept { return dialog_.isNull(); }
    void await_suspend(std::coroutine_handle<> h) {
        // The handler may use this because the awaiter lives in the suspended coroutine's frame
        // until h is resumed.
        QObject::connect(
            dialog_.data(), &QDialog::finished, qApp,
            [this, h, dialog = dialog_](int result) {
                if (result == QDialog::Accepted && dialog)
                    for (const QUrl& url : dialog->selectedUrls())
                        if (url.isLocalFile()) paths_.append(url.toLocalFile());
                // Resuming through the event queue lets the dialog finish its signal first; the
                // caller's code does not run inside it.
                QMetaObject::invokeMethod(
                    qApp, [h] { h.resume(); }, Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
    }
    QStringList await_resume() { return paths_; }

private:
    QPointer<QFileDialog> dialog_;
    QStringList paths_;
};

// Window-modal, deleted once closed.
void prepare(QFileDialog* dialog, QWidget* window) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing to be modal to, so the whole application is blocked
    // instead.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
}

// Opens the dialog window-modal and gives the local paths chosen; empty when cancelled.
QCoro::Task<QStringList> run(QWidget* parent, QFileDialog::FileMode mode, QString filter) {
    // parent is read only here, before the wait, so it may be destroyed while the dialog is open.
    QWidget* window = parent ? parent->window() : nullptr;
    QPointer<QFileDialog> dialog = new QFileDialog(window);
    prepare(dialog, window);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filter);
    dialog->open();
    // The dialog deletes itself on closing, so nothing may touch it after this line.
    QStringList paths = co_await Finished(dialog.data());
    co_return paths;
}

// Gives the typed name its extension before the dialog's own accept, which then asks about
// replacing a file under that final name (adding it after the dialog would skip the question).
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, QString extension) : QFileDialog(parent), extension_(std::move(extension)) {}

    void accept() override {
        const QStringList files = selectedFiles();
        // With "xlsx", "report.txt" becomes "report.txt.xlsx", while "report.XLSX" stays as typed
        // because case is ignored. A folder gets no ending, so it can still be opened from the
        // dialog.
        if (!files.isEmpty() && !files.first().isEmpty() && !QFileInfo(files.first()).isDir() &&
            !files.first().toLower().endsWith(u'.' + extension_.toLower()))
            selectFile(files.first() + u'.' + extension_);
        QFileDialog::accept();
    }

private:
    QString extension_;
};

}  // namespace

QCoro::Task<QStringList> pickImages(QWidget* parent, bool multiple) {
    const QString filter = filterFor(l10n::tr(u"Изображения", u"Rasmlar"),
                                     {u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"gif"_s, u"bmp"_s, u"heic"_s});
    QStringList paths = co_await run(parent, multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, filter);
    co_return paths;
}

QCoro::Task<std::optional<QString>> pickAudio(QWidget* parent) {
    std::optional<QString> path = co_await pickFile(parent, audioExtensions);
    co_return path;
}

QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString suggestedName, QString extension) {
    auto picking = pickSavePath(parent, QString(), std::move(suggestedName), std::move(extension));
    std::optional<QString> path = co_await std::move(picking);
    co_return path;
}

QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString title, QString suggestedName,
                                                 QString extension) {
    QWidget* window = parent ? parent->window() : nullptr;
    QPointer<QFileDialog> dialog = new SaveFileDialog(window, extension);
    prepare(dialog, window);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!title.isEmpty()) dialog->setWindowTitle(title);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Covers only names without a suffix; one like "report.txt" is left to SaveFileDialog::accept.
    dialog->setDefaultSuffix(extension);
    dialog->setNameFilter(filterFor(l10n::tr(u"Файлы", u"Fayllar"), {extension}));
    dialog->selectFile(suggestedName);
    dialog->open();
    const QStringList paths = co_await Finished(dialog.data());
    // Also empty when the chosen place was not a local file, since Finished drops such URLs.
    if (paths.isEmpty()) co_return std::nullopt;
    co_return paths.first();
}

QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QStringList extensions) {
    const QString filter = filterFor(l10n::tr(u"Файлы", u"Fayllar"), extensions);
    const QStringList paths = co_await run(parent, QFileDialog::ExistingFile, filter);
    if (paths.isEmpty()) co_return std::nullopt;
    co_return paths.first();
}

}  // namespace uploads
