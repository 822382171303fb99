#pragma once
// Goods receipt's writes: posting a receipt from its form (the lost answer kept and sent again
// with the same key, the sold-cost confirmation, new products made once), saving and deleting a
// server draft, and the edits of a posted receipt from its dialogs.
#include "core/network/settled_write.h"
#include "core/network/write_outcome.h"
#include "core/permissions/capabilities.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_models.h"
#include "features/kirim/data/kirim_repository.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ProviderContainer;

namespace kirim {

// A posted receipt edited or a delivery cancelled from its dialog.
enum class KirimWriteResult {
    done,    // the service took it; the receipts and the suppliers reload
    failed,  // the failure says why
    closed,  // the screen went meanwhile: the answer is dropped and nothing reloads
};
using KirimWriteOutcome = WriteOutcome<KirimWriteResult>;

// Sends every line of the receipt with its new texts, in the selected shop. screen is the
// dialog that asked.
QCoro::Task<KirimWriteOutcome> saveKirimInvoice(ProviderContainer& container, qint64 invoiceId, bool confirmSoldEdit,
                                                qint64 currencyId, QList<SupplierInvoiceEdit> products,
                                                QPointer<QObject> screen);
// Cancels the delivery with all its receipts, in the selected shop.
QCoro::Task<KirimWriteOutcome> cancelKirimDelivery(ProviderContainer& container, qint64 groupId,
                                                   QPointer<QObject> screen);

enum class KirimSubmitResult {
    posted,    // the service took it: the screen says so and closes with true
    stopped,   // a check or the service refused it; error() holds why, every input stays
    lost,      // the answer was lost: what went into it stays locked, and the next press sends the
               // same receipt with the same key
    declined,  // the owner did not confirm a sold-cost edit: nothing posted, no error
    busy,      // a posting runs already
    closed,    // the form was closed meanwhile
};
struct KirimSubmitOutcome {
    KirimSubmitResult result = KirimSubmitResult::stopped;
    std::optional<QString> error;
};

enum class KirimDraftResult { saved, failed, busy, closed };
struct KirimDraftOutcome {
    KirimDraftResult result = KirimDraftResult::failed;
    // The draft's id once saved.
    std::optional<qint64> draftId;
    // Why it failed (the screen's error toast unless the save was silent).
    QString message;
};

// failed carries the service's failure.
enum class KirimDraftDeleteResult { deleted, failed };
using KirimDraftDeleteOutcome = WriteOutcome<KirimDraftDeleteResult>;

// Deletes one draft of the selected shop (shop 0 without one); the drafts reload once it is gone.
QCoro::Task<KirimDraftDeleteOutcome> deleteKirimDraft(ProviderContainer& container, qint64 draftId);

// A posting as it went out, kept while its answer is lost.
struct KirimSentPosting;

class KirimFormController;

// The writes of one goods-receipt form. It reads what it sends from the form's getters and
// writes back only through the form's posting hooks (the lines it binds, the draft id, the
// flags fetched on demand, leaving allowed); the form owns it and forwards its calls here.
class KirimPosting {
public:
    using LinePtr = std::shared_ptr<KirimLine>;
    // Asks the owner whether the profit of goods already sold may be counted anew; false or no
    // answer ends the posting without error.
    using SoldEditConfirm = std::function<QCoro::Task<bool>()>;

    KirimPosting(ProviderContainer& container, KirimFormController& form);
    ~KirimPosting();

    bool submitting() const { return submitting_; }
    bool settlingProduct() const { return settlingProduct_; }
    bool hasUnsettledProduct() const { return !unsettledProducts_.isEmpty(); }
    bool savingDraft() const { return savingDraft_; }
    bool unsettled() const { return unsettledPosting_ != nullptr; }
    const std::optional<QString>& error() const { return error_; }
    void setSoldEditConfirm(SoldEditConfirm confirm) { soldEditConfirm_ = std::move(confirm); }
    // A line removed from the form: a lost create of its product is no longer looked for.
    void forgetLine(const QString& lineKey) { unsettledProducts_.remove(lineKey); }

    QCoro::Task<KirimSubmitOutcome> submit();
    QCoro::Task<KirimDraftOutcome> saveDraft();

private:
    KirimRepository& repository() const;
    // The request key of what is about to go out: the same text keeps the key, any other one
    // makes a new key.
    QString keyFor(const QString& signature);
    QCoro::Task<KirimSubmitOutcome> post(Capabilities caps);
    QCoro::Task<KirimSubmitOutcome> postStructured(Capabilities caps);
    QCoro::Task<KirimSubmitOutcome> postLegacy(Capabilities caps);
    QCoro::Task<KirimSubmitOutcome> send(std::shared_ptr<const KirimSentPosting> posting);
    KirimSubmitOutcome handleResult(const ApiResult<Json>& result);
    // What a new product's create sent, and the ids the catalogue held under that code or name
    // just before: a match read back after a lost answer is the form's own only when it is new.
    struct SentProduct {
        QString name;
        QString code;
        QSet<qint64> before;
        QString searchText() const { return code.isEmpty() ? name : code; }
        bool matches(const KirimProduct& product) const;
    };
    QCoro::Task<SettledWrite<KirimProduct>> makeProduct(LinePtr line, std::optional<double> price, qint64 currencyId);
    FindWritten<KirimProduct> findMade(SentProduct sent);
    KirimSubmitOutcome stop(QString message);

    ProviderContainer& container_;
    KirimFormController& form_;
    bool submitting_ = false;
    bool settlingProduct_ = false;
    QHash<QString, SentProduct> unsettledProducts_;  // by line key
    bool savingDraft_ = false;
    std::optional<QString> error_;
    std::optional<QString> idempotencyKey_;
    std::optional<QString> keySignature_;
    std::shared_ptr<const KirimSentPosting> unsettledPosting_;
    SoldEditConfirm soldEditConfirm_;
};

}  // namespace kirim
