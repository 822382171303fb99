#pragma once
// The warehouse toolbar's export: a format menu, a progress dialog while every matching product
// is fetched and the document built, the save step and the opening of the saved file. Saving
// and opening are providers, so that a test puts its own in their place.
#include "core/permissions/capabilities.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/sklad/export/products_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class AppButton;
class ProviderContainer;
class QMenu;

enum class ProductsExportFormat { xlsx, pdf };
QString productsExportExtension(ProductsExportFormat format);

// Saves bytes under a name the user picks over parent's window, starting from suggestedName:
// the path, or none when the user cancelled.
using ProductsExportSaver = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString suggestedName,
                                                                              QString extension, QByteArray bytes)>;
using ProductsExportOpener = std::function<QCoro::Task<void>(QString path)>;
// The system's save dialog (which adds the extension and asks before replacing), then the file
// written and flushed.
extern const Provider<ProductsExportSaver> productsExportSaverProvider;
// The system's opener for the file's type.
extern const Provider<ProductsExportOpener> productsExportOpenerProvider;

// The sheets' faces and, where the system has one, DejaVu Sans (Linux) or Segoe UI / Arial
// (Windows) for the letters they lack; the flag says whether one was found.
std::pair<ProductsPdfTheme, bool> loadProductsPdfTheme();

bool canExportProducts(const Capabilities& capabilities, bool inCartMode);

class ProductsExportButton : public QWidget {
public:
    explicit ProductsExportButton(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProductsExportButton() override;

    AppButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    bool isBusy() const { return busy_; }
    // What the menu's entries do; ignored while an export runs.
    void start(ProductsExportFormat format);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Run;
    static QCoro::Task<void> run(QPointer<ProductsExportButton> self, ProductsExportFormat format);
    void render();
    void toggleMenu();

    ProviderContainer& container_;
    AppButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    bool busy_ = false;
    Subscriptions subscriptions_;
};
