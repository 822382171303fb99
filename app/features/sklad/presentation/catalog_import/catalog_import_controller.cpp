/*
 * Runs the import of a catalog from a photo for one user and shop: scan a photo into a draft, edit
 * its lines, save and confirm. Starting up, refreshing, scanning, opening, saving and confirming
 * share one pattern: begin() claims busy_, the work ends in a StepEnd, and finish() turns that
 * into error state and frees busy_. After a wait, active() is asked again, because the user, the
 * shop or the page may have gone meanwhile. Records of a scan or confirmation in flight are stored
 * before the request goes out, so a restart can take them up. Edits go to the device through a
 * write queue of their own, which runs beside that pattern.
 */
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/one_shot.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace catalog_import {

// ---- Cache ----

CatalogImportCache::CatalogImportCache(LocalStorage& store, qint64 userId, qint64 shopId)
    : store_(store),
      userId_(userId),
      shopId_(shopId),
      prefix_(u"sklad.catalog_import_"_s + store.getServerUrl() + u'_' + QString::number(userId) + u'_' +
              QString::number(shopId)) {}

// Missing and non-object values both come back as null, so callers need just one check. The result
// is the caller's own copy and does not change with later writes.
JsonPtr CatalogImportCache::read(const QString& name) const {
    const std::optional<Json> v = store_.read<Json>(keyOf(name));
    if (!v || !v->is_object()) return nullptr;
    return std::make_shared<const Json>(*v);
}

// Name and value are taken by value so that they live in the coroutine while the store is awaited.
QCoro::Task<bool> CatalogImportCache::write(QString name, Json value) {
    co_return co_await store_.write<Json>(keyOf(name), std::move(value));
}

QCoro::Task<bool> CatalogImportCache::remove(QString name) { co_return co_await store_.remove(keyOf(name)); }

// ---- Controller ----

struct CatalogImportController::StepEnd {
    // done is the default, so an untouched StepEnd means success. dropped means the work stopped
    // because its view is no longer active: finish() sets no error for it but still returns false.
    enum Kind { done, failedCall, otherError, dropped } kind = done;
    ApiFailure failure;

    static StepEnd ok() { return {}; }
    static StepEnd drop() { return {dropped, {}}; }
    static StepEnd other() { return {otherError, {}}; }
    static StepEnd failed(ApiFailure f) { return {failedCall, std::move(f)}; }
};

// Device writes in edit order, one at a time; a null copy is the open draft as it is when its
// turn comes. drained is set each time the queue runs dry.
struct CatalogImportController::WriteQueue {
    // Each entry is a draft id and the copy to write, taken from the front and added at the back.
    QList<QPair<QString, JsonPtr>> pending;
    bool writing = false;
    OneShot<bool> drained;
};

CatalogImportController::CatalogImportController(std::shared_ptr<CatalogImportCache> cache,
                                                 std::function<bool()> isActive, QString language,
                                                 CatalogImportRepository& repository, qint64 shopId)
    : cache_(std::move(cache)),
      isActive_(std::move(isActive)),
      language_(std::move(language)),
      repository_(repository),
      shopId_(shopId),
      writes_(std::make_unique<WriteQueue>()) {}

// Defined here because the unique_ptr needs the complete WriteQueue type to delete it, and the
// header just declares it.
CatalogImportController::~CatalogImportController() = default;

// User 7 and shop 3 with extension jpg give "catalog-7-3-<new id>.jpg". isPhotoCopy() and
// sweepPhotoCopies() recognise copies by this same prefix, so the three must change together.
QString CatalogImportController::photoCopyName(const QString& extension) const {
    return u"catalog-"_s + QString::number(cache_->userId()) + u'-' + QString::number(cache_->shopId()) + u'-' +
           newRequestId() + u'.' + extension;
}

// The fallback object is static because a reference is returned. The reference into options_ or
// draft_ holds only until that member is replaced, so don't keep it across a wait.
const Json& CatalogImportController::billing() const {
    static const Json empty = Json::object();
    if (options_) return *options_->billing;
    if (draft_) return *draft_->billing;
    return empty;
}

// A missing or unreadable count is taken as 0, which makes scanCharge() fall back to the rate.
int CatalogImportController::freeRemaining() const {
    const Json* v = jsonread::field(billing(), "free_remaining");
    return v ? int(jsonread::toInt(*v).value_or(0)) : 0;
}

// The order matters: without a rate there is no price even if free scans remain. With a rate of 5
// and 2 free scans left the result is 0.0; with none left it is 5.
std::optional<double> CatalogImportController::scanCharge() const {
    const Json* rate = jsonread::field(billing(), "rate");
    if (!rate) return std::nullopt;
    if (freeRemaining() > 0) return 0.0;
    const std::optional<QString> text = jsonread::toText(*rate);
    if (!text) return std::nullopt;
    return format::parseNumberLiteral(*text);
}

QString CatalogImportController::currencyCode() const {
    return jsonread::readOptText(billing(), "currency_code").value_or(QString());
}

QString CatalogImportController::errorText() const {
    if (!errorKind_) return {};
    return catalog_import::errorText(*errorKind_, errorMessage_.value_or(QString()));
}

void CatalogImportController::emitUpdated() {
    if (!disposed_) emit updated();
}

// The four values describe one request and are cleared together. The stored scan record is not
// touched here, so callers also forget scanName; otherwise initializeStep() would bring the
// request back.
void CatalogImportController::clearRequest() {
    requestId_.reset();
    requestPath_.reset();
    requestDraftId_.reset();
    requestLanguage_.reset();
}

namespace {
// Keeps the cache alive until the store is done, whatever becomes of the controller.
QCoro::Task<void> removeFrom(std::shared_ptr<CatalogImportCache> cache, QString name) {
    co_await cache->remove(std::move(name));
}
}  // namespace

// The store changes its memory at once; the disk write is not waited for.
void CatalogImportController::forget(const QString& name) { spawn(removeFrom(cache_, name)); }

// The prefix ends in a hyphen so that shop 3 does not claim the files of shop 31:
// "catalog-7-31-..." does not start with "catalog-7-3-".
bool CatalogImportController::isPhotoCopy(const QString& path) const {
    if (photoFolder_.isEmpty()) return false;
    const QFileInfo info(path);
    return QDir(info.absolutePath()) == QDir(photoFolder_) &&
           info.fileName().startsWith(u"catalog-"_s + QString::number(cache_->userId()) + u'-' +
                                      QString::number(cache_->shopId()) + u'-');
}

// Copies of this user and shop that neither the pending scan nor the chosen photo name.
void CatalogImportController::sweepPhotoCopies() {
    // An empty path would make QDir mean the current directory, and matching files there would be
    // deleted.
    if (photoFolder_.isEmpty()) return;
    QString kept;
    // The stored record is asked as well as photo_, because at start photo_ has not been restored
    // yet.
    if (const JsonPtr scan = cache_->read(QString::fromLatin1(CatalogImportCache::scanName)))
        kept = jsonread::readOptText(*scan, "path").value_or(QString());
    const QString prefix =
        u"catalog-"_s + QString::number(cache_->userId()) + u'-' + QString::number(cache_->shopId()) + u'-';
    const QDir dir(photoFolder_);
    for (const QFileInfo& f : dir.entryInfoList({prefix + u'*'}, QDir::Files)) {
        const QString path = f.absoluteFilePath();
        if ((!kept.isEmpty() && QFileInfo(kept).absoluteFilePath() == path) ||
            (photo_ && QFileInfo(*photo_).absoluteFilePath() == path))
            continue;
        QFile::remove(path);
    }
}

// The check and the claim of busy_ have no wait between them, so of two operations started close
// together just one gets through. After true, the caller must reach finish(), or busy_ stays set.
bool CatalogImportController::begin() {
    if (busy_ || disposed_ || !isActive_()) return false;
    busy_ = true;
    errorKind_.reset();
    errorMessage_.reset();
    emitUpdated();
    return true;
}

// Must follow each successful begin(). busy_ stays set while classify() may still be waiting for
// fresh options, so nothing else starts before the error state is complete. Once disposed, no more
// state changes and no signal is sent.
QCoro::Task<bool> CatalogImportController::finish(StepEnd end) {
    // Holds the controller alive while this coroutine is suspended; the other coroutines here do
    // the same. It requires that a shared_ptr already owns the controller.
    auto self = shared_from_this();
    if (end.kind == StepEnd::failedCall && active()) co_await classify(end.failure);
    if (end.kind == StepEnd::otherError && active()) {
        errorKind_ = CatalogImportErrorKind::request;
        errorMessage_.reset();
    }
    if (disposed_) co_return false;
    busy_ = false;
    emitUpdated();
    co_return end.kind == StepEnd::done&& active();
}

// Turns a failed call into the error the page shows and decides which pending records survive. An
// unreadable photo returns early and leaves the request and confirmation state as it is.
QCoro::Task<void> CatalogImportController::classify(ApiFailure failure) {
    auto self = shared_from_this();
    if (isUnreadablePhoto(failure)) {
        errorKind_ = CatalogImportErrorKind::request;
        errorMessage_.reset();
        co_return;
    }
    const QString code = failureCode(failure);
    const std::optional<int> status = failure.statusCode;
    // A definite refusal ends the confirmation: 409 clears it. With 503, 408 or no status at all
    // the service may have confirmed anyway, so the flag and the stored record stay and confirm()
    // can repeat the call.
    if (confirming_ && status && *status < 500 && *status != 408) {
        confirming_ = false;
        forget(QString::fromLatin1(CatalogImportCache::confirmName));
    }
    conflict_ = code == u"draft_version_changed";
    errorMessage_ = failure.message;
    errorKind_ = errorKindOf(failure);
    // For these codes the request id is finished, so the next scan() must make a new one.
    if (endsRequestId(code)) {
        clearRequest();
        forget(QString::fromLatin1(CatalogImportCache::scanName));
    }
    // 402 means payment is required, so the billing shown may be out of date and is fetched again.
    // If that fails, the old options stay and the first error is still the one reported.
    if (status == 402) {
        ApiResult<JsonPtr> fresh = co_await repository_.options(shopId_);
        if (!active()) co_return;
        if (fresh.isSuccess())
            if (std::optional<CatalogImportOptions> o = CatalogImportOptions::fromJson(*fresh.data())) options_ = o;
    }
}

// ---- Start ----

QCoro::Task<bool> CatalogImportController::initialize() {
    auto self = shared_from_this();
    if (!begin()) co_return false;
    StepEnd end = co_await initializeStep();
    co_return co_await finish(std::move(end));
}

QCoro::Task<CatalogImportController::StepEnd> CatalogImportController::initializeStep() {
    auto self = shared_from_this();
    // Runs before photo_ is restored below; the stored scan record protects the photo that is
    // still needed.
    sweepPhotoCopies();
    ApiResult<JsonPtr> options = co_await repository_.options(shopId_);
    if (!active()) co_return StepEnd::drop();
    if (options.isFailure()) co_return StepEnd::failed(options.failure());
    ApiResult<QList<CatalogDraftSummary>> drafts = co_await repository_.drafts(shopId_);
    if (!active()) co_return StepEnd::drop();
    if (drafts.isFailure()) co_return StepEnd::failed(drafts.failure());
    // Options and drafts are stored after both calls have succeeded, so a failed start does not
    // leave one new and the other old.
    std::optional<CatalogImportOptions> read = CatalogImportOptions::fromJson(*options.data());
    if (!read) co_return StepEnd::other();
    options_ = std::move(read);
    drafts_ = drafts.takeData();

    const QString confirmName = QString::fromLatin1(CatalogImportCache::confirmName);
    // A record here means an earlier confirmation had no known outcome. The service is asked for
    // the draft's real state instead of confirming again blindly.
    if (const JsonPtr pending = cache_->read(confirmName)) {
        const QString id = jsonread::readOptText(*pending, "id").value_or(QString());
        ApiResult<CatalogImportDraft> got = co_await repository_.get(shopId_, id);
        if (!active()) co_return StepEnd::drop();
        if (got.isFailure()) {
            // 404 drops the record and the start goes on. 503, 408 or no status fails the start
            // and keeps the record for the next try.
            const std::optional<int> status = got.failure().statusCode;
            // The draft is gone or refused for good: nothing is left to confirm.
            if (!(status && *status < 500 && *status != 408)) co_return StepEnd::failed(got.failure());
            co_await cache_->remove(confirmName);
            if (!active()) co_return StepEnd::drop();
        } else {
            setDraft(got.takeData());
            // For a draft not yet confirmed this blocks edits, scans and startNew(), and lets
            // confirm() go straight to repeating the call.
            confirming_ = !draft_->isConfirmed();
            if (draft_->isConfirmed()) {
                co_await cache_->remove(confirmName);
                if (!active()) co_return StepEnd::drop();
            }
        }
    }

    if (const JsonPtr scan = cache_->read(QString::fromLatin1(CatalogImportCache::scanName))) {
        const QString path = jsonread::readOptText(*scan, "path").value_or(QString());
        // Without its photo file the scan cannot be repeated, so nothing is restored.
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            photo_ = path;
            requestId_ = jsonread::readOptText(*scan, "request_id");
            requestPath_ = path;
            requestDraftId_ = jsonread::readOptText(*scan, "draft_id");
            requestLanguage_ = jsonread::readOptText(*scan, "language");
            // scan() compares language_ with requestLanguage_. Without this the restored request
            // would look like a different one and get a new id.
            if (requestLanguage_ && !requestLanguage_->isEmpty()) language_ = *requestLanguage_;
        }
    }
    co_return StepEnd::ok();
}

QCoro::Task<bool> CatalogImportController::refreshOptions() {
    auto self = shared_from_this();
    if (!begin()) co_return false;
    ApiResult<JsonPtr> options = co_await repository_.options(shopId_);
    StepEnd end;
    if (!active())
        end = StepEnd::drop();
    else if (options.isFailure())
        end = StepEnd::failed(options.failure());
    else if (std::optional<CatalogImportOptions> read = CatalogImportOptions::fromJson(*options.data()))
        options_ = std::move(read);
    else
        end = StepEnd::other();
    co_return co_await finish(std::move(end));
}

// ---- Photo and language ----

void CatalogImportController::chooseImage(QString path) {
    if (busy_ || disposed_) return;
    // A new photo is a new request, so the old id and its stored record are dropped below;
    // otherwise a restart would bring back the earlier photo.
    photo_ = std::move(path);
    // What the last scan failed with was about the photo it sent.
    if (errorKind_ == CatalogImportErrorKind::request) {
        errorKind_.reset();
        errorMessage_.reset();
    }
    clearRequest();
    forget(QString::fromLatin1(CatalogImportCache::scanName));
    emitUpdated();
}

void CatalogImportController::changeLanguage(QString code) {
    if (busy_ || disposed_) return;
    language_ = std::move(code);
    clearRequest();
    forget(QString::fromLatin1(CatalogImportCache::scanName));
    emitUpdated();
}

// ---- Scan ----

QCoro::Task<bool> CatalogImportController::scan(double charge) {
    auto self = shared_from_this();
    if (!photo_ || !options_ || !active() || conflict_ || confirming_) co_return false;
    if (dirty_) {
        const bool saved = co_await save();
        if (!saved) co_return false;
    }
    std::optional<QString> target;
    // A repeated request keeps its first target even when that was no draft. With request id A
    // made for no draft, a retry again sends no draft, whatever is open by now.
    if (requestId_)
        target = requestDraftId_;
    else if (draft_ && !draft_->isConfirmed())
        target = draft_->id;
    // The same photo in the same language repeats the request the service may already have
    // charged; anything else is a new request.
    if (!(requestId_ && *photo_ == requestPath_ && language_ == requestLanguage_)) {
        requestId_ = newRequestId();
        requestPath_ = *photo_;
        requestDraftId_ = target;
        requestLanguage_ = language_;
    }
    if (!begin()) co_return false;
    StepEnd end = co_await scanStep(*photo_, format::plainNumberText(charge), target);
    co_return co_await finish(std::move(end));
}

QCoro::Task<CatalogImportController::StepEnd> CatalogImportController::scanStep(QString photo, QString chargeText,
                                                                                std::optional<QString> target) {
    auto self = shared_from_this();
    const QString scanName = QString::fromLatin1(CatalogImportCache::scanName);
    // Stored before the call, so that after a crash or restart initializeStep() finds the same
    // request id. The scan goes ahead even if this write reports failure.
    Json record = Json::object();
    record["path"] = requestPath_.value_or(QString()).toStdString();
    record["request_id"] = requestId_.value_or(QString()).toStdString();
    record["draft_id"] = requestDraftId_ ? Json(requestDraftId_->toStdString()) : Json(nullptr);
    record["language"] = requestLanguage_.value_or(QString()).toStdString();
    co_await cache_->write(scanName, std::move(record));
    if (!active()) co_return StepEnd::drop();
    ApiResult<CatalogImportDraft> scanned =
        co_await repository_.scan(shopId_, photo, *requestId_, language_, chargeText, target);
    if (!active()) co_return StepEnd::drop();
    if (scanned.isFailure()) co_return StepEnd::failed(scanned.failure());
    setDraft(scanned.takeData());
    // The photo is read into memory first, since its file may be removed a few lines below.
    QFile file(photo);
    if (file.open(QIODevice::ReadOnly)) imageBytes_ = file.readAll();
    file.close();
    photo_.reset();
    dirty_ = false;
    conflict_ = false;
    clearRequest();
    forget(draft_->id);
    forget(scanName);
    // Removes just the page's own copy; a photo chosen from elsewhere on the device is left alone.
    if (isPhotoCopy(photo)) QFile::remove(photo);
    ApiResult<JsonPtr> options = co_await repository_.options(shopId_);
    if (!active()) co_return StepEnd::drop();
    // Old options are not kept, as their billing dates from before the scan. If the fetch fails
    // options_ is empty: billing() falls back to the draft, and scan() refuses until
    // refreshOptions() succeeds.
    options_ = options.isSuccess() ? CatalogImportOptions::fromJson(*options.data()) : std::nullopt;
    co_return StepEnd::ok();
}

// ---- Drafts ----

QCoro::Task<bool> CatalogImportController::openDraft(QString id, bool discardLocal) {
    auto self = shared_from_this();
    if (dirty_ && !discardLocal) {
        const bool saved = co_await save();
        if (!saved) co_return false;
    }
    if (!begin()) co_return false;
    StepEnd end = co_await openStep(std::move(id), discardLocal);
    co_return co_await finish(std::move(end));
}

QCoro::Task<CatalogImportController::StepEnd> CatalogImportController::openStep(QString id, bool discardLocal) {
    auto self = shared_from_this();
    ApiResult<CatalogImportDraft> got = co_await repository_.get(shopId_, id);
    if (!active()) co_return StepEnd::drop();
    if (got.isFailure()) co_return StepEnd::failed(got.failure());
    const JsonPtr local = discardLocal ? nullptr : cache_->read(id);
    CatalogImportDraft service = got.takeData();
    const bool confirmed = service.isConfirmed();
    // The service's draft is set first, and an unsaved device copy then takes its place. A
    // confirmed draft ignores the copy, since it can no longer be edited.
    setDraft(service);
    dirty_ = false;
    conflict_ = false;
    imageBytes_.reset();
    photo_.reset();
    if (local && !confirmed) {
        setDraft(CatalogImportDraft::fromJson(*local, true));
        dirty_ = true;
        // The copy was edited from another version: local 4 against service 6 is a conflict. The
        // edits stay visible, but save(), scan() and confirm() refuse while conflict_ is set.
        if (draft_->version != service.version) {
            conflict_ = true;
            errorKind_ = CatalogImportErrorKind::conflict;
        }
    }
    if (discardLocal || confirmed) {
        // An older queued write must not bring the copy back.
        co_await writesSettled();
        if (!active()) co_return StepEnd::drop();
        co_await cache_->remove(id);
        if (!active()) co_return StepEnd::drop();
    }
    language_ = draft_->language;
    if (service.hasImage) {
        // A failed image call is not an error; the draft opens without its picture.
        ApiResult<QByteArray> image = co_await repository_.image(shopId_, id);
        if (!active()) co_return StepEnd::drop();
        if (image.isSuccess()) imageBytes_ = image.takeData();
    }
    co_return StepEnd::ok();
}

// Marks the draft as edited and queues a device copy. The page calls it after changing lines
// through editableDraft(). Edits are ignored while an operation runs or a confirmation is open.
void CatalogImportController::changed() {
    if (busy_ || confirming_ || disposed_ || !active() || !draft_) return;
    dirty_ = true;
    errorKind_.reset();
    // A copy still waiting for its turn stands for this edit too: only the newest state of a
    // draft needs to reach the disk, so a burst of keys costs one more write, not one per key.
    // The waiting copy is taken from the open draft when its turn comes.
    if (writes_->pending.isEmpty() || writes_->pending.back().first != draft_->id || writes_->pending.back().second)
        writes_->pending.push_back({draft_->id, nullptr});
    if (!writes_->writing) spawn(drainWrites());
    emitUpdated();
}

// Runs the queue until it is empty. An entry is taken out before its write starts, so an edit made
// during the write adds a new entry, which this same loop then picks up.
QCoro::Task<void> CatalogImportController::drainWrites() {
    auto self = shared_from_this();
    writes_->writing = true;
    while (!writes_->pending.isEmpty()) {
        QPair<QString, JsonPtr> next = writes_->pending.takeFirst();
        if (!next.second) {
            // An unfilled entry can be filled only from its own draft. For any other open draft it
            // is skipped, or one draft's lines would be stored under another's id.
            if (!draft_ || draft_->id != next.first) continue;
            next.second = std::make_shared<const Json>(draft_->toLocal());
        }
        const bool ok = co_await cache_->write(next.first, *next.second);
        // A failed write shows an error but does not stop the queue; dirty_ stays set, so the
        // edits can still be saved to the service.
        if (!ok && active()) {
            errorKind_ = CatalogImportErrorKind::cache;
            emitUpdated();
        }
    }
    writes_->writing = false;
    // A fresh signal is put in place before the old one is set, so a waiter that resumes and finds
    // a new run waits on that run's signal and not on one already used.
    OneShot<bool> done = writes_->drained;
    writes_->drained = OneShot<bool>();
    done.set(true);
}

// Replace draft_ only through this method. A direct assignment would lose the last edits of the
// closing draft, because drainWrites() skips entries whose draft is no longer open.
void CatalogImportController::setDraft(std::optional<CatalogImportDraft> draft) {
    // A waiting copy of the draft being closed is taken now, before its lines are gone.
    if (draft_ && !writes_->pending.isEmpty() && !writes_->pending.back().second &&
        writes_->pending.back().first == draft_->id)
        writes_->pending.back().second = std::make_shared<const Json>(draft_->toLocal());
    draft_ = std::move(draft);
}

QCoro::Task<void> CatalogImportController::writesSettled() {
    auto self = shared_from_this();
    // A loop, because a new run may have started before this waiter resumes. The signal is copied,
    // since drainWrites() replaces the member while this waits.
    while (writes_->writing) {
        const OneShot<bool> done = writes_->drained;
        co_await done;
    }
}

void CatalogImportController::selectAll(bool value) {
    if (busy_ || !draft_) return;
    // A selection counts as an edit, so changed() marks the draft dirty and queues a copy.
    for (CatalogImportLine& l : draft_->lines) l.select(value);
    changed();
}

// True means nothing is left unsaved, so callers may replace the draft. A conflict or a single
// invalid line returns false without calling the service and without setting an error.
QCoro::Task<bool> CatalogImportController::save() {
    auto self = shared_from_this();
    if (!dirty_) co_return true;
    if (conflict_ || !draft_) co_return false;
    for (const CatalogImportLine& l : draft_->lines)
        if (!l.valid()) co_return false;
    if (!begin()) co_return false;
    StepEnd end = co_await saveStep();
    co_return co_await finish(std::move(end));
}

QCoro::Task<CatalogImportController::StepEnd> CatalogImportController::saveStep() {
    auto self = shared_from_this();
    // A queued write that ran after the remove below would bring the device copy back, and the
    // next opening would take it for unsaved edits.
    co_await writesSettled();
    if (!active() || !draft_) co_return StepEnd::drop();
    Json patches = Json::array();
    // Patches for all lines are sent, not just for the changed ones, together with the version
    // they were based on.
    for (const CatalogImportLine& l : draft_->lines) patches.push_back(l.toPatch());
    ApiResult<CatalogImportDraft> saved =
        co_await repository_.save(shopId_, draft_->id, draft_->version, std::move(patches));
    if (!active()) co_return StepEnd::drop();
    if (saved.isFailure()) co_return StepEnd::failed(saved.failure());
    // The answer replaces the draft, so the next save or confirmation uses the version it carries.
    setDraft(saved.takeData());
    dirty_ = false;
    co_await cache_->remove(draft_->id);
    if (!active()) co_return StepEnd::drop();
    co_return StepEnd::ok();
}

// A first confirmation settles the lines and saves them before the call. When confirming_ is
// already set that part is skipped, because an earlier attempt did it and its outcome is still
// open.
QCoro::Task<bool> CatalogImportController::confirm() {
    auto self = shared_from_this();
    if (!draft_ || !draft_->canConfirm() || conflict_ || busy_) co_return false;
    if (!confirming_) {
        // Lines without a decision are skipped. changed() then marks the draft dirty, so save()
        // really sends these actions instead of returning at once.
        for (CatalogImportLine& l : draft_->lines)
            if (l.action == u"pending") l.action = u"skip"_s;
        changed();
        const bool saved = co_await save();
        if (!saved) co_return false;
    }
    if (!begin()) co_return false;
    StepEnd end = co_await confirmStep();
    co_return co_await finish(std::move(end));
}

QCoro::Task<CatalogImportController::StepEnd> CatalogImportController::confirmStep() {
    auto self = shared_from_this();
    if (!draft_) co_return StepEnd::drop();
    // Set before the first wait, so the draft cannot be edited between the saved version and its
    // confirmation. On failure it stays set unless classify() sees a definite refusal.
    confirming_ = true;
    const QString id = draft_->id;
    const qint64 version = draft_->version;
    const QString confirmName = QString::fromLatin1(CatalogImportCache::confirmName);
    Json record = Json::object();
    record["id"] = id.toStdString();
    record["version"] = version;
    // Stored before the call, so that a restart in the middle makes initializeStep() check how it
    // ended.
    co_await cache_->write(confirmName, std::move(record));
    if (!active()) co_return StepEnd::drop();
    ApiResult<CatalogImportDraft> done = co_await repository_.confirm(shopId_, id, version);
    if (!active()) co_return StepEnd::drop();
    if (done.isFailure()) co_return StepEnd::failed(done.failure());
    setDraft(done.takeData());
    confirming_ = false;
    dirty_ = false;
    // The outcome is known now, so neither the record nor the device copy is needed.
    forget(confirmName);
    forget(id);
    co_return StepEnd::ok();
}

// Closes the open draft and clears the photo and request for a fresh import. It is refused while a
// confirmation is open, since its draft is needed for the repeat.
QCoro::Task<bool> CatalogImportController::startNew() {
    auto self = shared_from_this();
    if (busy_ || confirming_) co_return false;
    if (dirty_) {
        const bool saved = co_await save();
        if (!saved) co_return false;
    }
    setDraft(std::nullopt);
    photo_.reset();
    imageBytes_.reset();
    conflict_ = false;
    clearRequest();
    forget(QString::fromLatin1(CatalogImportCache::scanName));
    errorKind_.reset();
    // The empty page is shown at once, before the list of drafts arrives. If that call fails the
    // old list stays and the result is still true.
    emitUpdated();
    ApiResult<QList<CatalogDraftSummary>> drafts = co_await repository_.drafts(shopId_);
    if (!active()) co_return false;
    if (drafts.isSuccess()) drafts_ = drafts.takeData();
    emitUpdated();
    co_return true;
}

// Running coroutines are not cancelled; they stop at their next active() check. Device writes
// already queued still go to the store, so the last edits are kept.
void CatalogImportController::dispose() {
    disposed_ = true;
    this->disconnect();
}

}  // namespace catalog_import
