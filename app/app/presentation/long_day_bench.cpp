// A long day in the program: its main window signed in to the demo service's seeded shop, every
// route of the table opened and every dialog its pages open brought up the way the dialog sweep
// walks them, then back home; that many rounds. After each return home: the resident memory and
// the live QObjects, counted by Qt's own object hooks (qtHookData: every QObject constructed and
// destroyed, on any thread, from before the application). What the 2nd round leaves that the
// last does not is printed by class, so that a leak names itself.
// Built, not run by CTest: `bench_long_day` (20 rounds; add a number to change). Under a heap
// profiler, LONG_DAY_HOLD=1 ends it without tearing anything down.
#include "app/presentation/dialog_walk_test_support.h"

#include "testkit/screens.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_set>

using namespace Qt::StringLiterals;

// Qt's hook table (qhooks_p.h): slots 3 and 4 are called from every QObject's constructor and
// destructor.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

enum HookIndex { hookAddQObject = 3, hookRemoveQObject = 4 };

std::mutex liveLock;
std::unordered_set<QObject*>& live() {
    static auto* objects = new std::unordered_set<QObject*>;
    return *objects;
}
void added(QObject* o) {
    std::lock_guard lock(liveLock);
    live().insert(o);
}
void removed(QObject* o) {
    std::lock_guard lock(liveLock);
    live().erase(o);
}

using ByClass = std::map<QString, int>;

// The live objects by class; only those of the UI thread are read (a worker's may go meanwhile).
ByClass liveByClass(int* total) {
    std::lock_guard lock(liveLock);
    ByClass out;
    *total = int(live().size());
    for (QObject* o : live())
        if (o->thread() == qApp->thread()) ++out[QString::fromLatin1(o->metaObject()->className())];
    return out;
}

double residentMb() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Every route of the table: the pages walked for their dialogs, the routes that only act opened.
void oneDay(sweep::DemoWindow& app) {
    sweep::DialogWalker walker;
    const QStringList pages = sweep::pageLocations();
    for (const QString& location : sweep::allLocations()) {
        if (pages.contains(location)) {
            walker.sweepPage(app, location);
        } else {
            walker.open(app, location);
        }
    }
    walker.closeAll(app);
    app.router().go(AppRoutes::home.toString());
    app.settle();
    app.rig.tc->settle();
    // The fake service's log of requests lives in this process too: not the program's memory.
    app.rig.service.clearRequests();
}

// What the heap holds in use, apart from the pages the allocator keeps for later.
double heapInUseMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

void printGrowth(const ByClass& from, const ByClass& to, size_t lines) {
    std::vector<std::pair<int, QString>> grown;
    for (const auto& [name, n] : to) {
        const auto it = from.find(name);
        const int before = it == from.end() ? 0 : it->second;
        if (n != before) grown.emplace_back(n - before, name);
    }
    for (const auto& [name, n] : from)
        if (!to.contains(name)) grown.emplace_back(-n, name);
    std::sort(grown.begin(), grown.end(),
              [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
    for (size_t i = 0; i < grown.size() && i < lines; ++i)
        std::printf("  %+d %s\n", grown[i].first, qPrintable(grown[i].second));
}

}  // namespace

BEXLORA_TEST_SCREENS({{u"main"_s, 0, 0, 1920, 1080}})

int main(int argc, char** argv) {
    qtHookData[hookAddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[hookRemoveQObject] = reinterpret_cast<quintptr>(&removed);
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Tashkent");
    qputenv("LC_ALL", "C.UTF-8");
    tzset();
    qputenv("BEXLORA_MAP_TILE_URL", "http://127.0.0.1:9/tiles/{z}/{x}/{y}");
    QTemporaryDir home;
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", testkit::platformForRegisteredScreens(home.path()));
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"bexlora-bench"_s);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    widgettest::prepareApplication();
    // The walk's own messages (a page's debug lines) would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Each settle waits for a quiet loop; the optimized build's answers come well within 5 ms.
    if (qEnvironmentVariableIsEmpty("BEXLORA_TEST_IDLE_MS")) qputenv("BEXLORA_TEST_IDLE_MS", "5");
    const int rounds = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    sweep::DemoWindow app(u"uz"_s, false);
    double rssFirst = 0, rssLast = 0;
    int objectsFirst = 0, objectsLast = 0, objectsSecond = 0;
    ByClass second, previous;
    int objectsPrevious = 0;
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer took;
        took.start();
        oneDay(app);
        int total = 0;
        const ByClass now = liveByClass(&total);
        const double rss = residentMb();
        std::printf("round %d: %lld ms, rss_mb=%.1f heap_in_use_mb=%.1f objects=%d\n", round, qlonglong(took.elapsed()),
                    rss, heapInUseMb(), total);
        std::fflush(stdout);
        if (round == 1) {
            rssFirst = rss;
            objectsFirst = total;
        }
        if (round == 2) {
            second = now;
            objectsSecond = total;
        }
        rssLast = rss;
        objectsLast = total;
        if (round > 2 && total != objectsPrevious) {
            std::printf("live objects by class, against the round before:\n");
            printGrowth(previous, now, 10);
        }
        if (round == rounds && total != objectsSecond) {
            std::printf("live objects by class, the last round against the 2nd:\n");
            printGrowth(second, now, 30);
        }
        previous = now;
        objectsPrevious = total;
    }
    std::printf("long_day: rss_first_mb=%.1f rss_last_mb=%.1f growth=%.3f objects_first=%d objects_last=%d\n", rssFirst,
                rssLast, rssFirst > 0 ? rssLast / rssFirst : 0, objectsFirst, objectsLast);
    // LONG_DAY_HOLD=1: the process ends holding all it held, so that a heap profiler's "leaked"
    // is what the day left alive; two runs of different lengths then differ by the growth.
    if (qEnvironmentVariableIsSet("LONG_DAY_HOLD")) {
        std::fflush(stdout);
        _exit(0);
    }
    return 0;
}
