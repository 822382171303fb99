// An owner opening a long draft and typing into it: the demo service's 200-line draft decoded
// alone (the floor), then opened on the import page until its first cards are painted, and
// keys typed into the first line's name, each timed until the page has done its work (the
// device copy's write included). The page runs over the demo service, as the page
// tests build it. The opening is timed from the draft's answer having arrived to the end of the
// window's first paint that draws the cards (decode, model, first paint: what the floor is
// compared with) and, apart, from the click (the round trip to the demo service on loopback
// included).
// Built, not run by CTest: `bench_catalog_import` (medians of 9 runs, the first of them on a page
// not yet warm; add a number of runs).
#include "core/storage/local_storage.h"
#include "devserver/demo/catalog_import.h"
#include "devserver/demo/world.h"
#include "features/sklad/data/catalog_import_repository.h"
#include "features/sklad/presentation/catalog_import/catalog_import_page.h"
#include "features/sklad/presentation/catalog_import/catalog_import_widgets.h"
#include "features/sklad/sklad_test_support.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace catalog_import;

namespace {

constexpr int benchLines = 200;
constexpr double keystrokeGoalMs = 16;
constexpr double openGoalFactor = 4;

// The end of the window's first paint that draws the cards: the list's paint starts inside one
// of the window's paints, and the time is taken once that paint is over.
struct CatalogBenchCardsPaint {
    std::function<QWidget*()> cards;
    const QElapsedTimer* clock = nullptr;
    bool inPaint = false;
    bool cardsPainted = false;
    qint64 doneNs = -1;
};
CatalogBenchCardsPaint* catalogBenchWatch = nullptr;

class CatalogBenchApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Only the window's own thread: the network's thread delivers its events here too.
        CatalogBenchCardsPaint* w = QThread::currentThread() == thread() ? catalogBenchWatch : nullptr;
        if (!w || w->doneNs >= 0) return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && w->cards && receiver == w->cards()) w->cardsPainted = true;
        if (event->type() != QEvent::UpdateRequest || w->inPaint) return QApplication::notify(receiver, event);
        w->inPaint = true;
        const bool done = QApplication::notify(receiver, event);
        w->inPaint = false;
        if (w->cardsPainted) w->doneNs = w->clock->nsecsElapsed();
        return done;
    }
};

QByteArray send(const QByteArray& method, const QString& url, const QString& token) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = nam.sendCustomRequest(request, method);
    testkit::pumpUntil([reply] { return reply->isFinished(); }, {}, 30'000);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

struct Bench {
    std::unique_ptr<skladtest::Rig> rig;
    std::unique_ptr<skladtest::Window> window;
    CatalogImportPage* page = nullptr;
    QString draftId;
    QByteArray draftBytes;

    bool start() {
        rig = std::make_unique<skladtest::Rig>(true);
        rig->signIn(devserver::demoUserId);
        rig->selectShop(devserver::demoOwnedShopId);
        const QString token = rig->service.demoToken(devserver::demoUserId);
        const QString base = rig->service.baseUrl();
        const QByteArray seeded = send(
            "POST",
            base + QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines="_s + QString::number(benchLines),
            token);
        const Json answer = Json::parse(seeded.toStdString(), nullptr, false);
        if (!answer.is_object() || !answer.contains("data")) return false;
        draftId = QString::fromStdString(answer["data"].value("id", std::string()));
        draftBytes = send("GET", base + u"api/mobile/shops/1/catalog-imports/"_s + draftId, token);
        window = std::make_unique<skladtest::Window>(*rig, QSize(1600, 1000));
        page = window->setContent(new CatalogImportPage(rig->container()));
        return testkit::pumpUntil(
            [this] {
                return page->view() && page->view()->controller().options() && rig->tc->clock().realWorkInFlight() == 0;
            },
            {&rig->tc->clock()}, 60'000);
    }

    double decode() const {
        QElapsedTimer t;
        t.start();
        const Json j = Json::parse(draftBytes.constData(), draftBytes.constData() + draftBytes.size());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!j.is_object()) std::fprintf(stderr, "catalog_import: the draft is no object\n");
        return ms;
    }

    struct Opening {
        double fromAnswer = 0;  // the answer arrived, undecoded, to the first cards painted
        double fromClick = 0;
    };

    // The draft opened until its first cards are painted.
    Opening open() {
        CatalogImportController& c = page->view()->controller();
        // The list of drafts is shown, and the last keys' device copy written, before the click:
        // an answer still on its way would be timed as part of the opening.
        QCoro::Task<bool> leaving = c.startNew();
        testkit::pumpUntil([&leaving] { return leaving.isReady(); }, {&rig->tc->clock()}, 30'000);
        QCoro::Task<void> settled = c.writesSettled();
        testkit::pumpUntil([&settled] { return settled.isReady(); }, {&rig->tc->clock()}, 30'000);
        testkit::pumpUntil([&c] { return !c.draft() && !c.busy(); }, {&rig->tc->clock()}, 30'000);
        CatalogImportRepository& repository = rig->container().read(catalogImportRepositoryProvider);
        QElapsedTimer t;
        qint64 arrivedNs = -1;
        repository.setOnDraftArrived([&t, &arrivedNs] {
            if (arrivedNs < 0) arrivedNs = t.nsecsElapsed();
        });
        // Until the end of the cards' first paint, Qt's own once the view shows the lines: one
        // paint, as the owner sees it (a repaint forced after it would be a second one).
        CatalogBenchCardsPaint watch;
        watch.clock = &t;
        watch.cards = [this]() -> QWidget* {
            CatalogImportView* view = page->view();
            if (!view || !view->lineList() || view->shownLines().isEmpty()) return nullptr;
            return view->lineList()->viewport();
        };
        catalogBenchWatch = &watch;
        t.start();
        QCoro::Task<bool> opening = c.openDraft(draftId, true);
        testkit::pumpUntil([&c, &watch] { return c.draft() && watch.doneNs >= 0; }, {&rig->tc->clock()}, 30'000);
        catalogBenchWatch = nullptr;
        const qint64 doneNs = watch.doneNs;
        // What the opening still does after the paint (the device copy, the busy mark) ends
        // before the next run.
        testkit::pumpUntil([&c] { return !c.busy(); }, {&rig->tc->clock()}, 30'000);
        repository.setOnDraftArrived({});
        if (arrivedNs < 0) std::fprintf(stderr, "catalog_import: the draft's answer was never seen\n");
        return {double(doneNs - std::max<qint64>(arrivedNs, 0)) / 1e6, double(doneNs) / 1e6};
    }

    QList<double> type() {
        QList<double> times;
        // Keys are timed on the settled page: every line listed, the first one open.
        CatalogImportController& c = page->view()->controller();
        testkit::pumpUntil([this, &c] { return page->view()->shownLines().size() == c.draft()->lines.size(); },
                           {&rig->tc->clock()}, 30'000);
        page->view()->openLine(0);
        QCoreApplication::processEvents();
        CatalogImportLineCard* card = page->view()->editor();
        if (!card) return times;
        QLineEdit* name = card->nameField();
        name->setFocus();
        for (QChar ch : u"Shokolad"_s) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(name, ch.toLatin1());
            QCoreApplication::processEvents();
            times << double(t.nsecsElapsed()) / 1e6;
        }
        return times;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CatalogBenchApp app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    Bench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "catalog_import: the page never settled\n");
        return 1;
    }
    QList<double> floors, opens, clicks, keys;
    for (int i = 0; i < runs; ++i) {
        floors << bench.decode();
        const Bench::Opening opening = bench.open();
        opens << opening.fromAnswer;
        clicks << opening.fromClick;
        const QList<double> typed = bench.type();
        keys << testkit::median(typed);
        std::printf(
            "run %d: json_floor_ms=%.2f open_ms=%.2f click_to_paint_ms=%.2f keystroke_median_ms=%.2f (%lld "
            "keys)\n",
            i + 1, floors.last(), opens.last(), clicks.last(), keys.last(), qlonglong(typed.size()));
    }
    const double floor = testkit::median(floors);
    const double open = testkit::median(opens);
    const double click = testkit::median(clicks);
    const double key = testkit::median(keys);
    std::printf("goals: open within %.0f x the decode (%s), a key within %.0f ms (%s)\n", openGoalFactor,
                open <= openGoalFactor * floor ? "met" : "missed", keystrokeGoalMs,
                key <= keystrokeGoalMs ? "met" : "missed");
    std::printf("from the click, the round trip to the demo service included: click_to_paint_ms=%.2f\n", click);
    std::printf("catalog_import: json_floor_ms=%.2f open_ms=%.2f keystroke_ms=%.2f\n", floor, open, key);
    return 0;
}
