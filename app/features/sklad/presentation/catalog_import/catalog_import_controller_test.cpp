/*
 * Checks how the catalog import controller scans, edits, saves and confirms drafts when answers
 * come late, are refused or never arrive. A Rig supplies the scripted service, the local cache and
 * a photo; a test queues replies first, then drives the controller's steps and looks at its state,
 * the requests sent and the records kept. Records outlive a controller, so disposing of one and
 * making another shows what is picked up again. Local writes and removals are queued, which is why
 * settle comes before checks that read the cache after an edit or a completed step.
 */
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"

#include "features/sklad/presentation/catalog_import/catalog_import_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace catalogtest;

namespace {
// The {id} in these routes is a pattern: replies and counts are looked up by it, while the
// recorded request's path carries the real id, such as /d1/rescan.
const QString scanRoute = base + u"/scan"_s;
const QString rescanRoute = base + u"/{id}/rescan"_s;
const QString draftRoute = base + u"/{id}"_s;
const QString confirmRoute = base + u"/{id}/confirm"_s;
}  // namespace

class CatalogImportControllerTest : public QObject {
    Q_OBJECT
private slots:
    void aTimedOutScanRepeatsAfterARestart() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        // The answer is delayed far past the request's time limit, so the scan ends without one
        // and the controller cannot know whether the service did the work.
        r.rig.service.reply("POST", rescanRoute, Reply::json(200, Json::object()).after(10'000'000));
        {
            auto c = r.make();
            QVERIFY(*r.run(c->initialize()));
            QVERIFY(*r.run(c->openDraft(u"d1"_s)));
            c->changeLanguage(u"ru"_s);
            c->chooseImage(r.photo);
            // The price shown is the one handed to scan below; here it is zero, so scan(0) agrees
            // with it.
            QCOMPARE(*c->scanCharge(), 0.0);
            QVERIFY(!*r.run(c->scan(0)));
            QCOMPARE(c->errorKind(), std::optional(CatalogImportErrorKind::request));
            QVERIFY(c->requestId());
            // This record is what lets the next controller repeat the request; without it a
            // restart would lose the request id.
            QVERIFY(r.stored("__scan"));
            c->dispose();
        }
        const QByteArray firstId = r.field(rescanRoute, "request_id");
        QVERIFY(!firstId.isEmpty());
        r.restart();
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QCOMPARE(c->photo(), std::optional(r.photo));
        QCOMPARE(c->language(), u"ru"_s);
        // No draft is open after the restart, yet the repeated scan must still go to d1: the
        // target comes from the stored record, not from an open draft.
        QVERIFY(!c->draft());
        r.rig.service.reply("POST", rescanRoute, Reply::json(200, Json{{"data", draftJson("d1", 3)}}));
        QVERIFY(*r.run(c->scan(0)));
        // The count includes the request sent before the restart, so two means exactly one repeat.
        QCOMPARE(r.rig.service.count("POST", rescanRoute), 2);
        // The same id on both requests marks the second as a repeat of the first rather than a new
        // scan.
        QCOMPARE(r.field(rescanRoute, "request_id"), firstId);
        QCOMPARE(r.field(rescanRoute, "language"), QByteArray("ru"));
        QVERIFY(r.rig.service.lastRequest("POST", rescanRoute)->path.endsWith(u"/d1/rescan"_s));
        QCOMPARE(c->draft()->version, 3);
        QCOMPARE(c->imageBytes(), std::optional(QByteArray("JPEGBYTES")));
        // Success ends the request, so its id and chosen photo go, while the image bytes stay so
        // that the photo can still be viewed.
        QVERIFY(!c->requestId() && !c->photo());
        r.settle();
        QVERIFY(!r.stored("__scan"));
    }

    void failuresThatEndTheRequestIdDrawANewOne() {
        Rig r;
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        c->chooseImage(r.photo);
        // The replies are used in this order: the 503 keeps the request id, the 422 ends it, and
        // the empty 503 answers the third scan, which therefore carries a new id.
        r.rig.service.sequence("POST", scanRoute,
                               {Reply::json(503, Json{{"message", "busy"}}),
                                Reply::json(422, Json{{"message", "no_products_found"}}), Reply::empty(503)});
        QVERIFY(!*r.run(c->scan(0)));
        const QByteArray first = r.field(scanRoute, "request_id");
        QVERIFY(!*r.run(c->scan(0)));
        QCOMPARE(r.field(scanRoute, "request_id"), first);  // a 503 keeps it
        QVERIFY(!c->requestId());
        QVERIFY(!*r.run(c->scan(0)));
        QVERIFY(r.field(scanRoute, "request_id") != first);
        // A new photo always means a new request.
        const QByteArray third = r.field(scanRoute, "request_id");
        // The path is the same as before: choosing a photo drops the request id even when the file
        // has not changed.
        c->chooseImage(r.photo);
        QVERIFY(!c->requestId());
        QVERIFY(!*r.run(c->scan(0)));
        QVERIFY(r.field(scanRoute, "request_id") != third);
    }

    // A scan that finds nothing says so in words, in both languages, until a new photo is chosen.
    void aScanThatFindsNothingSaysSoUntilANewPhoto() {
        Rig r;
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        c->chooseImage(r.photo);
        r.rig.service.reply("POST", scanRoute, Reply::json(422, Json{{"message", "no_products_found"}}));
        QVERIFY(!*r.run(c->scan(0)));
        // The text is made when it is asked for, so switching the language changes it without
        // another scan.
        l10n::setLanguage(u"ru");
        QCOMPARE(c->errorText(), u"На фото не найдено товаров. Снимите полку ближе и чётче."_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(c->errorText(), u"Rasmda mahsulot topilmadi. Peshtaxtani yaqinroqdan va aniqroq suratga oling."_s);
        // Another failure still shows the service's own words.
        r.rig.service.reply("POST", scanRoute, Reply::json(422, Json{{"message", "Rasm juda katta"}}));
        QVERIFY(!*r.run(c->scan(0)));
        QCOMPARE(c->errorText(), u"Rasm juda katta"_s);
        c->chooseImage(r.photo);
        QVERIFY(!c->errorKind());
        QCOMPARE(c->errorText(), QString());
    }

    void a402ShowsTheBillingTextAndReloadsThePrice() {
        Rig r;
        l10n::setLanguage(u"ru");
        // Two prices are queued in turn: 500 is loaded by initialize, and 700, set before the
        // scan, is what the controller finds when it reloads the options after the 402.
        r.rig.service.reply("GET", base + u"/options"_s, Reply::json(200, optionsJson(0, "500")));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QCOMPARE(*c->scanCharge(), 500.0);
        c->chooseImage(r.photo);
        r.rig.service.reply("GET", base + u"/options"_s, Reply::json(200, optionsJson(0, "700")));
        r.rig.service.reply("POST", scanRoute, Reply::json(402, Json{{"message", "Balance"}}));
        QVERIFY(!*r.run(c->scan(500)));
        // The price the caller agreed to travels as the upper limit, so the service can refuse
        // rather than charge more.
        QCOMPARE(r.field(scanRoute, "max_charge"), QByteArray("500"));
        QCOMPARE(c->errorText(), u"Стоимость или баланс изменились. Проверьте новую цену."_s);
        QCOMPARE(*c->scanCharge(), 700.0);
        QVERIFY(c->requestId());  // the same request, if the owner accepts the new price
        // The language is shared beyond this test, so it is put back for the tests that follow.
        l10n::setLanguage(u"uz");
    }

    void aFailedLocalWriteShowsAndKeepsTheEdits() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, Json{{"data", draftJson("d1", 3)}}));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(*r.run(c->openDraft(u"d1"_s)));
        r.cache->failWrites = true;
        c->editableDraft()->lines[0].name = u"Cola Zero"_s;
        c->changed();
        // Lets the queued write run and fail; the edit must then survive in memory as dirty
        // although nothing reached the cache.
        r.settle();
        QCOMPARE(c->errorKind(), std::optional(CatalogImportErrorKind::cache));
        QVERIFY(c->dirty());
        QVERIFY(!r.stored("d1"));

        // A save waits for the queued writes before it sends.
        r.cache->failWrites = false;
        // The gate holds the next write open, so the save below has something to wait for.
        r.cache->gate = OneShot<bool>();
        c->editableDraft()->lines[0].name = u"Cola Max"_s;
        c->changed();
        bool saved = false;
        // The controller and the result pointer are passed as arguments, which a coroutine copies
        // into its own frame, so the shared pointer keeps the controller alive while the save is
        // suspended.
        auto saving = [](std::shared_ptr<CatalogImportController> c, bool* out) -> QCoro::Task<void> {
            *out = co_await c->save();
        };
        QCoro::Task<void> running = saving(c, &saved);
        r.settle();
        QCOMPARE(r.rig.service.count("PATCH", draftRoute), 0);
        // Setting the gate frees the write that is waiting on it; resetting it lets later writes
        // through without waiting.
        r.cache->gate->set(true);
        r.cache->gate.reset();
        r.rig.tc->runUntil([&saved] { return saved; });
        QVERIFY(saved);
        QCOMPARE(r.rig.service.count("PATCH", draftRoute), 1);
        QVERIFY(r.rig.service.lastRequest("PATCH", draftRoute)->json().dump().find("Cola Max") != std::string::npos);
        QVERIFY(!c->dirty());
        r.settle();
        QVERIFY(!r.stored("d1"));  // not brought back by the older write
    }

    void keysWhileAWriteWaitsCostOneMoreWriteOfTheNewestCopy() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(*r.run(c->openDraft(u"d1"_s)));
        r.cache->gate = OneShot<bool>();
        // Opening the draft may already have written, so the calls are counted from here.
        const int before = r.cache->writeCalls;
        for (const QString& name : {u"C"_s, u"Co"_s, u"Col"_s, u"Cola Zero"_s}) {
            c->editableDraft()->lines[0].name = name;
            c->changed();
            r.settle();
        }
        QCOMPARE(r.cache->writeCalls, before + 1);  // the first waits, the rest queue as one
        // Opening the gate ends the first write, then one more follows for the three later names:
        // four edits cost two writes, and the last one stored is "Cola Zero".
        r.cache->gate->set(true);
        r.cache->gate.reset();
        r.settle();
        QCOMPARE(r.cache->writeCalls, before + 2);
        const JsonPtr stored = r.cache->read(u"d1"_s);
        QVERIFY(stored);
        QVERIFY(stored->dump().find("Cola Zero") != std::string::npos);
    }

    void aLocalCopyOfAnotherVersionOpensAsAConflict() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(*r.run(c->openDraft(u"d1"_s)));
        c->editableDraft()->lines[0].name = u"Mine"_s;
        c->changed();
        // The second argument discards the local edits; without it, an open draft with unsaved
        // edits is not replaced, as the conflict below shows.
        QVERIFY(*r.run(c->openDraft(u"d1"_s, true)));  // discarded: the service's lines
        QCOMPARE(c->draft()->lines[0].name, u"Cola"_s);
        QVERIFY(!c->dirty());
        c->editableDraft()->lines[0].name = u"Mine"_s;
        c->changed();
        r.settle();
        c->dispose();

        // The new controller finds the copy edited by the one before it. Both it and the service's
        // draft stand at version 2, so the edit is restored as unsaved work without a conflict.
        auto same = r.make();
        QVERIFY(*r.run(same->openDraft(u"d1"_s)));
        QCOMPARE(same->draft()->lines[0].name, u"Mine"_s);
        QVERIFY(same->dirty() && !same->conflict());
        same->dispose();

        // The local copy was made from version 2 and the service now has 5. Saving would overwrite
        // changes the owner has not seen, so save must fail before a PATCH is sent.
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 5)}}));
        auto other = r.make();
        QVERIFY(*r.run(other->openDraft(u"d1"_s)));
        QVERIFY(other->conflict());
        QCOMPARE(other->errorKind(), std::optional(CatalogImportErrorKind::conflict));
        QVERIFY(!*r.run(other->save()));
        QCOMPARE(r.rig.service.count("PATCH", draftRoute), 0);
        // With the edits unsaved, nothing else opens until the service's copy is taken.
        QVERIFY(!*r.run(other->openDraft(u"d1"_s)));
        other->dispose();
        // A confirmed draft drops its copy.
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 6, "confirmed")}}));
        auto done = r.make();
        QVERIFY(*r.run(done->openDraft(u"d1"_s)));
        QVERIFY(!done->dirty() && !done->conflict());
        r.settle();
        QVERIFY(!r.stored("d1"));
    }

    void aShopSwitchMidStepDropsItsResult() {
        Rig r;
        // The answer waits on the service's clock, so the open is still running after settle and
        // finishes only when the clock is advanced below.
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}).after(1000));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        bool done = false;
        auto opening = [](std::shared_ptr<CatalogImportController> c, bool* out) -> QCoro::Task<void> {
            co_await c->openDraft(u"d1"_s);
            *out = true;
        };
        QCoro::Task<void> running = opening(c, &done);
        r.settle();
        QVERIFY(c->busy());
        // From here the controller's check for the same shop and user fails, as it would after a
        // switch. The late answer must then leave neither a draft nor an error behind.
        r.active = false;
        r.rig.serviceClock.advance(1000);
        r.rig.tc->runUntil([&done] { return done; });
        QVERIFY(!c->draft());
        QVERIFY(!c->errorKind());
    }

    void aTimedOutConfirmationResumesAfterARestart() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        // Confirming first saves the draft, which raises the version from 2 to 3; the confirmation
        // then names version 3.
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, Json{{"data", draftJson("d1", 3)}}));
        r.rig.service.reply("POST", confirmRoute, Reply::json(200, Json::object()).after(10'000'000));
        {
            auto c = r.make();
            QVERIFY(*r.run(c->initialize()));
            QVERIFY(*r.run(c->openDraft(u"d1"_s)));
            QVERIFY(!*r.run(c->confirm()));
            QVERIFY(c->confirming());
            // The pending line was left out before the save.
            const std::string patch = r.rig.service.lastRequest("PATCH", draftRoute)->json().dump();
            QVERIFY(patch.find(R"("action":"skip")") != std::string::npos);
            QVERIFY(patch.find(R"("action":"pending")") == std::string::npos);
            c->dispose();
        }
        // The confirmation's outcome is unknown, so its record must outlive the controller for the
        // next start to resume it.
        QVERIFY(r.stored("__confirm"));
        r.restart();
        // The save went through before the confirmation timed out, so the service now answers with
        // version 3.
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 3)}}));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(c->confirming());
        QCOMPARE(c->draft()->id, u"d1"_s);
        r.rig.service.reply("POST", confirmRoute, Reply::json(200, Json{{"data", draftJson("d1", 3, "confirmed")}}));
        QVERIFY(*r.run(c->confirm()));
        // Still the one PATCH from before the restart: a resumed confirmation goes straight to the
        // POST and does not save again.
        QCOMPARE(r.rig.service.count("PATCH", draftRoute), 1);
        QCOMPARE(r.rig.service.lastRequest("POST", confirmRoute)->json().dump(), std::string(R"({"version":3})"));
        QVERIFY(c->draft()->isConfirmed() && !c->confirming());
        r.settle();
        QVERIFY(!r.stored("__confirm"));
    }

    void whichConfirmationFailuresAreFinal_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("final");
        // A 409 or 422 is a clear refusal, so the confirmation is over. After a 408, a 502 or a
        // lost connection the service may still have done the work, so it must stay open for a
        // repeat.
        QTest::newRow("409") << Reply::json(409, Json{{"message", "draft_version_changed"}}) << true;
        QTest::newRow("422") << Reply::json(422, Json{{"message", "nothing_selected"}}) << true;
        QTest::newRow("408") << Reply::empty(408) << false;
        QTest::newRow("502") << Reply::empty(502) << false;
        QTest::newRow("no answer") << Reply::disconnect() << false;
    }
    void whichConfirmationFailuresAreFinal() {
        QFETCH(Reply, reply);
        QFETCH(bool, final);
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        r.rig.service.reply("PATCH", draftRoute, Reply::json(200, Json{{"data", draftJson("d1", 3)}}));
        r.rig.service.reply("POST", confirmRoute, reply);
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(*r.run(c->openDraft(u"d1"_s)));
        QVERIFY(!*r.run(c->confirm()));
        r.settle();
        // The flag in memory and the stored record must agree, or a restart would show a different
        // state from the one on screen.
        QCOMPARE(c->confirming(), !final);
        QCOMPARE(r.stored("__confirm"), !final);
    }

    // A stale confirmation record whose draft is gone must not come back at every start.
    void aStaleConfirmationEndsWhenItsDraftIsGone_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("kept");
        QTest::newRow("404") << Reply::json(404, Json{{"message", "Not found"}}) << false;
        QTest::newRow("503") << Reply::empty(503) << true;
        QTest::newRow("408") << Reply::empty(408) << true;
    }
    void aStaleConfirmationEndsWhenItsDraftIsGone() {
        QFETCH(Reply, reply);
        QFETCH(bool, kept);
        Rig r;
        r.serveDraft(reply);
        {
            auto seed = r.make();
            // Plants the record an interrupted confirmation leaves behind. It names a draft whose
            // load is answered by the row's reply.
            QVERIFY(*r.run(r.cache->write(u"__confirm"_s, Json{{"id", "gone"}, {"version", 4}})));
        }
        auto c = r.make();
        const bool started = *r.run(c->initialize());
        r.settle();
        // A 404 proves that the draft is gone, so the record is dropped and the start counts as a
        // success. After a 503 or 408 the draft may still exist, so the record stays and
        // initialize reports failure.
        QCOMPARE(r.stored("__confirm"), kept);
        QVERIFY(!c->draft() && !c->confirming());
        QCOMPARE(started, !kept);
        QVERIFY(c->options());
    }

    void savingWithoutEditsOrWithInvalidLinesSendsNothing() {
        Rig r;
        r.serveDraft(Reply::json(200, Json{{"data", draftJson("d1", 2)}}));
        auto c = r.make();
        QVERIFY(*r.run(c->initialize()));
        QVERIFY(*r.run(c->openDraft(u"d1"_s)));
        // With nothing edited there is nothing to send, and save counts that as success.
        QVERIFY(*r.run(c->save()));
        // A name of spaces alone counts as missing. Save then returns false without setting an
        // error kind, and no request goes out.
        c->editableDraft()->lines[0].name = u"  "_s;
        c->changed();
        QVERIFY(!*r.run(c->save()));
        QVERIFY(!c->errorKind());
        QCOMPARE(r.rig.service.count("PATCH", draftRoute), 0);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file rather
// than in a header.
BEXLORA_TEST(CatalogImportControllerTest)
#include "catalog_import_controller_test.moc"
