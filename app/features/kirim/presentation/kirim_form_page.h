#pragma once
// The page on which one goods receipt is entered, checked and posted ("/kirim/new"). The form's
// state is its controller; the page shows it and hands every edit to it: a header with the leave
// guard, the lines card taking the width left, and a right column of its own that scrolls (the
// supplier, the dollar rate when it applies, the payment unless opening stock, the summary). A
// USB scanner adds products wherever the focus is.
#include "core/state/subscription.h"
#include "features/kirim/kirim_controller.h"
#include "router/back_request.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class BarcodeScannerListener;
class EmptyState;
class IconWidget;
class KirimLineHeader;
class KirimLineRow;
class KirimLineRowList;
struct KirimLineRowInputs;
class NoteBox;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ScanKeystrokeHistory;
class StatusChip;

namespace kirim {

class KirimPaymentCard;
class KirimRateCard;
class KirimSummaryCard;
class KirimSupplierCard;

class KirimFormPage : public QWidget, public BackRequestHandler {
    Q_OBJECT
public:
    static constexpr int sideWidth = 340;

    KirimFormPage(ProviderContainer& container, KirimFormArgs args, QWidget* parent = nullptr);
    ~KirimFormPage() override;

    KirimFormController* form() const { return form_.get(); }

    // The back arrow's request: the page closes at once when there is nothing to lose, else it
    // asks first.
    void requestClose();
    // The shell's back arrow asks the same way.
    void handleBackRequest() override { requestClose(); }

    // The parts, for tests and the benchmark.
    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }
    StatusChip* draftChip() const { return draftChip_; }
    IconWidget* scannerIcon() const { return scannerIcon_; }
    QLabel* linesTitle() const { return linesTitle_; }
    AppButton* emptyLineButton() const { return emptyLine_; }
    AppButton* addProductButton() const { return addProduct_; }
    NoteBox* serviceNote() const { return serviceNote_; }
    KirimLineHeader* lineHeader() const { return lineHeader_; }
    KirimLineRowList* lineRows() const { return rows_; }
    KirimLineRow* rowFor(const QString& lineKey) const;
    QScrollArea* linesScroll() const { return linesScroll_; }
    EmptyState* emptyState() const { return empty_; }
    QScrollArea* sideScroll() const { return sideScroll_; }
    KirimSupplierCard* supplierCard() const { return supplier_; }
    KirimRateCard* rateCard() const { return rate_; }
    KirimPaymentCard* paymentCard() const { return payment_; }
    KirimSummaryCard* summaryCard() const { return summary_; }
    BarcodeScannerListener* scanner() const { return scanner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a row was last given, beside its line: a row is handed its inputs again only when
    // one of them or its line changed.
    struct RowLook {
        int index = 0;
        bool locked = false;
        bool costEditable = true;
        bool saleEditable = true;
        std::optional<double> fx;
        std::optional<double> saleFx;
        bool saleCurrencyAllowed = false;
        int costDecimals = 2;
        int saleDecimals = 2;
        bool operator==(const RowLook&) const = default;
    };
    struct ShownRow {
        QString key;
        RowLook look;
        KirimLine line;
    };

    QWidget* buildHeader();
    QWidget* buildLinesCard();
    QWidget* buildSide();
    void retranslate();
    void restyle();
    void render();
    void renderRows();
    RowLook lookOf(int index, const KirimLine& line) const;
    KirimLineRowInputs inputsOf(int index, const KirimFormController::LinePtr& line, const RowLook& look);
    void rowChanged(const QString& lineKey);
    void leave(bool posted = false);
    void onScan(const QString& code);
    QCoro::Task<> scanFlow(QString code);
    QCoro::Task<> addProductFlow();
    QCoro::Task<> bindFlow(QString lineKey);
    QCoro::Task<> leaveFlow();
    QCoro::Task<> submitFlow();
    QCoro::Task<> draftFlow();

    ProviderContainer& container_;
    std::shared_ptr<KirimFormController> form_;
    bool started_ = false;
    // The row whose own edit is being drawn: only it and the cards follow.
    std::optional<QString> editedRow_;
    QList<ShownRow> shownRows_;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    StatusChip* draftChip_ = nullptr;
    IconWidget* scannerIcon_ = nullptr;
    QLabel* linesTitle_ = nullptr;
    AppButton* emptyLine_ = nullptr;
    AppButton* addProduct_ = nullptr;
    NoteBox* serviceNote_ = nullptr;
    KirimLineHeader* lineHeader_ = nullptr;
    QStackedWidget* linesStack_ = nullptr;
    QScrollArea* linesScroll_ = nullptr;
    KirimLineRowList* rows_ = nullptr;
    EmptyState* empty_ = nullptr;
    QScrollArea* sideScroll_ = nullptr;
    KirimSupplierCard* supplier_ = nullptr;
    KirimRateCard* rate_ = nullptr;
    KirimPaymentCard* payment_ = nullptr;
    KirimSummaryCard* summary_ = nullptr;
    BarcodeScannerListener* scanner_ = nullptr;
    ScanKeystrokeHistory* history_ = nullptr;
};

}  // namespace kirim
