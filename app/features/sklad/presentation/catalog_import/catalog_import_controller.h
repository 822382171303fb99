#pragma once
// One shelf-photo import as its page runs it, for one signed-in user and one selected shop: the
// options and open drafts, the photo and language of the next scan, the scan's request id that
// survives failures and restarts, the open draft with its device copy, saving with the draft's
// version and confirming. Local copies of edited drafts and of the scan and confirmation in
// flight live in the main store, so neither edits nor a paid scan nor a confirmation is lost.
#include "features/sklad/data/catalog_import.h"
#include "features/sklad/data/catalog_import_repository.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class LocalStorage;

namespace catalog_import {

// The device copies under "sklad.catalog_import_" + server URL + "_" + user + "_" + shop + "/".
class CatalogImportCache {
public:
    CatalogImportCache(LocalStorage& store, qint64 userId, qint64 shopId);
    virtual ~CatalogImportCache() = default;

    static constexpr const char* scanName = "__scan";
    static constexpr const char* confirmName = "__confirm";

    QString keyOf(const QString& name) const { return prefix_ + u'/' + name; }
    qint64 userId() const { return userId_; }
    qint64 shopId() const { return shopId_; }

    // A copy of the stored object; null when nothing or no object is stored.
    virtual JsonPtr read(const QString& name) const;
    // Whether the store reached the disk.
    virtual QCoro::Task<bool> write(QString name, Json value);
    virtual QCoro::Task<bool> remove(QString name);

private:
    LocalStorage& store_;
    qint64 userId_ = 0;
    qint64 shopId_ = 0;
    QString prefix_;
};

class CatalogImportController : public QObject, public std::enable_shared_from_this<CatalogImportController> {
    Q_OBJECT
public:
    // isActive: whether the signed-in user and the selected shop are still the view's.
    CatalogImportController(std::shared_ptr<CatalogImportCache> cache, std::function<bool()> isActive, QString language,
                            CatalogImportRepository& repository, qint64 shopId);
    ~CatalogImportController() override;

    // Where the page keeps its photo copies; a copy is removed once scanned, and at start when
    // nothing refers to it.
    void setPhotoFolder(QString folder) { photoFolder_ = std::move(folder); }
    // The name of a new photo copy (without folder) for this user and shop.
    QString photoCopyName(const QString& extension) const;

    qint64 shopId() const { return shopId_; }
    const QString& language() const { return language_; }
    const std::optional<CatalogImportOptions>& options() const { return options_; }
    const QList<CatalogDraftSummary>& drafts() const { return drafts_; }
    const std::optional<CatalogImportDraft>& draft() const { return draft_; }
    // The open draft for the page's line edits; follow an edit with changed().
    CatalogImportDraft* editableDraft() { return draft_ ? &*draft_ : nullptr; }
    const std::optional<QByteArray>& imageBytes() const { return imageBytes_; }
    const std::optional<QString>& photo() const { return photo_; }
    bool busy() const { return busy_; }
    bool dirty() const { return dirty_; }
    bool conflict() const { return conflict_; }
    bool confirming() const { return confirming_; }
    bool disposed() const { return disposed_; }
    const std::optional<CatalogImportErrorKind>& errorKind() const { return errorKind_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QString errorText() const;
    const std::optional<QString>& requestId() const { return requestId_; }
    const std::optional<QString>& requestPath() const { return requestPath_; }
    const std::optional<QString>& requestDraftId() const { return requestDraftId_; }
    const std::optional<QString>& requestLanguage() const { return requestLanguage_; }

    bool active() const { return !disposed_ && isActive_(); }
    // The options' billing, else the open draft's, else empty.
    const Json& billing() const;
    int freeRemaining() const;
    // The price of the next scan; none without a rate.
    std::optional<double> scanCharge() const;
    QString currencyCode() const;

    QCoro::Task<bool> initialize();
    QCoro::Task<bool> refreshOptions();
    void chooseImage(QString path);
    void changeLanguage(QString code);
    QCoro::Task<bool> scan(double charge);
    QCoro::Task<bool> openDraft(QString id, bool discardLocal = false);
    void changed();
    void selectAll(bool value);
    QCoro::Task<bool> save();
    QCoro::Task<bool> confirm();
    QCoro::Task<bool> startNew();
    void dispose();

    // Until every queued device write has finished.
    QCoro::Task<void> writesSettled();

signals:
    void updated();

private:
    struct StepEnd;
    bool begin();
    QCoro::Task<bool> finish(StepEnd end);
    QCoro::Task<void> classify(ApiFailure failure);
    QCoro::Task<StepEnd> initializeStep();
    QCoro::Task<StepEnd> scanStep(QString photo, QString chargeText, std::optional<QString> target);
    QCoro::Task<StepEnd> openStep(QString id, bool discardLocal);
    QCoro::Task<StepEnd> saveStep();
    QCoro::Task<StepEnd> confirmStep();
    QCoro::Task<void> drainWrites();
    void setDraft(std::optional<CatalogImportDraft> draft);
    void clearRequest();
    void forget(const QString& name);
    void emitUpdated();
    void sweepPhotoCopies();
    bool isPhotoCopy(const QString& path) const;

    std::shared_ptr<CatalogImportCache> cache_;
    std::function<bool()> isActive_;
    QString language_;
    CatalogImportRepository& repository_;
    qint64 shopId_ = 0;
    QString photoFolder_;

    std::optional<CatalogImportOptions> options_;
    QList<CatalogDraftSummary> drafts_;
    std::optional<CatalogImportDraft> draft_;
    std::optional<QByteArray> imageBytes_;
    std::optional<QString> photo_;
    bool busy_ = false;
    bool dirty_ = false;
    bool conflict_ = false;
    bool confirming_ = false;
    bool disposed_ = false;
    std::optional<CatalogImportErrorKind> errorKind_;
    std::optional<QString> errorMessage_;
    std::optional<QString> requestId_;
    std::optional<QString> requestPath_;
    std::optional<QString> requestDraftId_;
    std::optional<QString> requestLanguage_;

    struct WriteQueue;
    std::unique_ptr<WriteQueue> writes_;
};

}  // namespace catalog_import
