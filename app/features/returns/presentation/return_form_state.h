#pragma once
// What the return form holds and does: the rows to choose from, the chosen source (or write-off
// product) with a quantity, unit and condition per line, the reason, the service's preview and
// the body it was made from, and the write. The page only shows this state; every operation
// first asks canAct(), so a page opened for one shop, user or server never sends for another.
#include "features/returns/data/return_form_request.h"
#include "features/returns/returns_routes.h"
#include "shared/models/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ProviderContainer;
class ReturnsService;

struct ReturnFormProduct {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> unit;
    bool operator==(const ReturnFormProduct&) const = default;
};

// The messages under the fields after the last preview asked for a check.
struct ReturnFormFieldErrors {
    QString writeOffQuantity;
    QString reason;
    QString invoice;
    QHash<qint64, QString> lines;
    bool any() const;
};

enum class ReturnFormStage { choosing, editing, previewed };

class ReturnFormState : public QObject {
    Q_OBJECT
public:
    // kind: "customer_return", "supplier_return" or "write_off", as the route gave it.
    ReturnFormState(ProviderContainer& container, QString kind, ReturnFormArgs args, QObject* parent = nullptr);
    ~ReturnFormState() override;

    const QString& kind() const { return kind_; }
    const ReturnFormArgs& args() const { return args_; }
    bool isWriteOff() const;
    // Whether the write-off was opened for one product (it is then never changed).
    bool productFixed() const;
    // The chosen source goes to a business that also uses the service.
    bool linkedSource() const;
    // The source's linked entries ({"invoice_id", "destination_shop_name", ...}), in order.
    QList<Json> linkedSources() const;
    // Whether the user picks the invoice (two or more linked entries).
    bool choosesInvoice() const;
    // Whether a line offers a sellable/damaged choice.
    bool offersCondition() const;

    // The service read when the page opened is still the shop's, still current, and the user
    // may do this kind.
    bool canAct() const;
    ReturnFormStage stage() const;

    const QList<Json>& rows() const;
    int page() const { return page_; }
    int lastPage() const { return lastPage_; }
    bool hasMore() const { return page_ < lastPage_; }
    const Json* source() const;
    const std::optional<ReturnFormProduct>& product() const { return product_; }
    std::optional<qint64> invoiceId() const { return invoiceId_; }
    const QList<ReturnFormLineInput>& lines() const { return lines_; }
    const Json* preview() const;
    const Json* request() const;
    const QString& reason() const { return reason_; }
    const QString& search() const { return search_; }
    const QString& writeOffQuantity() const { return writeOffQuantity_; }
    bool busy() const { return busy_; }
    bool locked() const { return locked_; }
    const std::optional<QString>& error() const { return error_; }
    const ReturnFormFieldErrors& fieldErrors() const { return fieldErrors_; }
    // Grows each time the chosen source or product changes: the editor is built anew.
    int sourceGeneration() const { return generation_; }

    void setReason(const QString& text);
    void setSearch(const QString& text);
    void setWriteOffQuantity(const QString& text);
    void setLineQuantity(qint64 lineId, const QString& text);
    void setLineUnitMode(qint64 lineId, const QString& mode);
    void setLineCondition(qint64 lineId, const QString& condition);
    void setInvoiceId(std::optional<qint64> id);

    // One page of rows: the next one with more, else the first.
    void load(bool more = false);
    // The first page, once: at once when the user may act, else as soon as they may (the
    // rights may still be on their way when the page opens).
    void loadFirst();
    // Runs that first load now if it still waits and the user may act.
    void resumeFirstLoad();
    // A row of the chooser: a source document, or a write-off product.
    void choose(int row);
    void select(const Json& source);
    void chooseProduct(const Json& row);
    // Back to the list, which stays as it was loaded.
    void backToChooser();
    // Checks the fields and asks the service what the return would do.
    void calculate();
    // Leaves the preview for the lines, with everything typed kept.
    void edit();
    // Sends the previewed body for real.
    void submit();

signals:
    void changed();
    // The rows were replaced (from 0) or grew (from the first new one).
    void rowsChanged(int from);
    void sourceChanged();
    // The write took effect: the page closes with true.
    void posted();

private:
    struct Data;
    static QCoro::Task<void> runLoad(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service, bool more,
                                     int page);
    static QCoro::Task<void> runPreview(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service,
                                        QString suffix, Json body);
    static QCoro::Task<void> runSubmit(QPointer<ReturnFormState> self, std::shared_ptr<ReturnsService> service,
                                       QString suffix, Json body, Json shown);
    ReturnFormFieldErrors validate() const;
    void setBusy(bool busy);

    ProviderContainer& container_;
    QString kind_;
    ReturnFormArgs args_;
    std::shared_ptr<ReturnsService> service_;
    std::unique_ptr<Data> d_;
    std::optional<ReturnFormProduct> product_;
    std::optional<qint64> invoiceId_;
    QList<ReturnFormLineInput> lines_;
    QString reason_;
    QString search_;
    QString writeOffQuantity_;
    bool busy_ = false;
    bool locked_ = false;
    std::optional<QString> error_;
    ReturnFormFieldErrors fieldErrors_;
    int page_ = 1;
    int lastPage_ = 1;
    int generation_ = 0;
    bool firstLoadWaits_ = false;
};
