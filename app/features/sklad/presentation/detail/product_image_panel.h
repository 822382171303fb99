#pragma once
// The product's square picture with upload, paid generation from the description and paid
// enhancement of a photo (each priced first and confirmed in the charge dialog), and the strip
// of the product's earlier AI pictures to choose from.
#include "core/state/provider.h"
#include "features/sklad/data/sklad_repository.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Spinner;

// The file dialog the panel asks for a picture; a test binds its own.
struct ProductImagePicker {
    std::function<QCoro::Task<QStringList>(QWidget*)> pick;
};
extern const Provider<ProductImagePicker> productImagePickerProvider;

// One AI picture of a product.
struct ProductEnhancement {
    qint64 id = 0;
    std::optional<QString> url;
    std::optional<QString> status;
    qint64 priceUzs = 0;
    std::optional<QString> source;

    bool isGenerated() const { return source == u"generate"; }
    bool isFailed() const { return status == u"failed"; }
    // Throws ParseError when "id" is not a number (the whole list fails).
    static ProductEnhancement fromJson(const Json& o);
};

// True when the user confirmed; false when cancelled or dismissed.
QCoro::Task<bool> showAiChargeDialog(QWidget* context, AiChargePreview preview);

class ProductImagePanel : public QWidget {
    Q_OBJECT
public:
    using Update = std::function<void(const SkladProduct&)>;
    ProductImagePanel(ProviderContainer& container, SkladProduct product, bool readOnly, Update onUpdate,
                      QWidget* parent = nullptr);
    void setProduct(const SkladProduct& product);
    bool isBusy() const { return uploading_ || enhancing_ || generating_; }
    QToolButton* uploadButton() const { return upload_; }
    QToolButton* enhanceButton() const { return enhance_; }
    QToolButton* generateButton() const { return generate_; }
    int historyCounter() const { return historyCounter_; }

    QCoro::Task<> upload();
    QCoro::Task<> generate();
    QCoro::Task<> enhance();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showPicture();
    void updateButtons();
    void rebuildHistory();
    void placeButtons();

    ProviderContainer& container_;
    SkladProduct product_;
    bool readOnly_;
    Update onUpdate_;
    bool uploading_ = false;
    bool enhancing_ = false;
    bool generating_ = false;
    int historyCounter_ = 0;
    std::optional<QString> shownUrl_;
    QWidget* square_;
    QWidget* picture_ = nullptr;
    QWidget* veil_;
    QToolButton* upload_;
    QToolButton* enhance_;
    QToolButton* generate_;
    QLabel* lastEnhanced_;
    QVBoxLayout* column_;
    QWidget* history_ = nullptr;
};
