// The signed-in start: the program started with a kept session against the demo service's seeded
// shop, timed from its exec to the first paint of the debtors' rows on the home ("Home painted"),
// against an empty Qt Widgets window's exec to its first paint ("Window painted") in the same
// run. The session is kept as a sign-in leaves it: this process writes it into the copies' home
// through the program's own store, with the key in a file (no session bus), then serves the demo
// shop on a local port. One run's debug lines, stamped from the copy's start, say where the time
// goes; the demo service's log says when each first request arrived.
// Built, not run by CTest: `bench_signed_in_start` (medians of 5; add a number of runs). BENCH_WRAP runs
// the program under a command of its own (a profiler).
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"
#include "features/onboarding/onboarding_gate.h"
#include "testkit/bench_demo.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Restarted as each copy is started: the demo service's log is stamped with it.
QElapsedTimer launched;

struct Started {
    bool ok = false;
    double ms = 0;
    QByteArray err;
};

// Runs exe in the home until it writes line on stderr (or 60 s pass), while this process's
// event loop serves the demo.
Started timeStart(const QString& exe, const QStringList& arguments, const QProcessEnvironment& env,
                  const QByteArray& line) {
    QProcess process;
    process.setProcessEnvironment(env);
    Started out;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        out.err += process.readAllStandardError();
        if (!out.ok && out.err.contains(line)) {
            out.ms = double(launched.nsecsElapsed()) / 1e6;
            out.ok = true;
        }
    });
    launched.start();
    process.start(exe, arguments);
    QEventLoop loop;
    while (!out.ok && process.state() != QProcess::NotRunning && launched.elapsed() < 60000)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 100);
    // A profiler around the program writes its data when asked to end.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    out.err += process.readAllStandardError();
    return out;
}

// A user who has been signed in before has answered the onboarding quiz.
bool answerQuiz(const QString& base, const QString& token) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(base + u"api/mobile/onboarding/quiz"_s)};
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, R"({"account_type":"biznes"})");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

template <class T>
T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

}  // namespace

int main(int argc, char** argv) {
    // The copies' home, also this process's: the store written here is the one they read.
    QTemporaryDir home;
    const QByteArray h = QFile::encodeName(home.path());
    QDir(home.path()).mkdir(u"run"_s);
    QFile::setPermissions(home.filePath(u"run"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    // The program's name: its store lives under it.
    QCoreApplication::setApplicationName(u"Bexlora"_s);
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench demo;
    if (!demo.start("signed_in_start")) return 1;
    const QString base = demo.server.baseUrl();
    qputenv("BEXLORA_DEV_URL", base.toUtf8());
    const QString token = demo.demo.tokenFor(devserver::demoUserId);
    if (!answerQuiz(base, token)) std::fprintf(stderr, "signed_in_start: the quiz was not answered\n");
    {
        ProviderContainer container(Clock::system());
        LocalStorage& store = container.read(localStorageProvider);
        await(store.init());
        await(store.setToken(token));
        await(store.setID(devserver::demoUserId));
        await(store.setUserType(u"OWNER"_s));
        await(store.setSelectedShopId(devserver::demoOwnedShopId));
        await(markLanguageSelected(container));
        await(markPreAuthQuizSeen(container));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"BEXLORA_MAP_TILE_URL"_s, u"http://127.0.0.1:9/tiles/{z}/{x}/{y}"_s);
    // Each debug line stamped with the seconds since the copy started.
    env.insert(u"QT_MESSAGE_PATTERN"_s, u"%{time process} %{message}"_s);
    QList<double> homes, floors;
    QStringList asked;
    QObject::connect(&demo.server, &devserver::FakeServer::requestArrived, [&asked](const devserver::Request& r) {
        asked << u"%1 %2 %3"_s.arg(double(launched.nsecsElapsed()) / 1e9, 0, 'f', 3)
                     .arg(QString::fromLatin1(r.method), r.path.section(u'?', 0, 0));
    });
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        env.insert(u"BEXLORA_INSTANCE_KEY"_s,
                   u"signed-in-start-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
        asked.clear();
        // BENCH_WRAP="perf record -g -o start.data --": the program runs under that command.
        QStringList wrap = QString::fromLocal8Bit(qgetenv("BENCH_WRAP")).split(u' ', Qt::SkipEmptyParts);
        const QString exe = wrap.isEmpty() ? QStringLiteral(BEXLORA_EXE) : wrap.takeFirst();
        if (!wrap.isEmpty() || exe != QStringLiteral(BEXLORA_EXE)) wrap << QStringLiteral(BEXLORA_EXE);
        const Started program = timeStart(exe, wrap, env, "Home painted");
        const QStringList requests = asked;
        const Started window = timeStart(QStringLiteral(BEXLORA_EMPTY_WINDOW), {}, env, "Window painted");
        ok = ok && program.ok && window.ok;
        if (!program.ok) {
            std::fprintf(stderr, "signed_in_start: no home painted:\n%s\n", program.err.constData());
            break;
        }
        homes << program.ms;
        floors << window.ms;
        std::printf("run %d: home_ms=%.0f floor_ms=%.0f (%lld requests)\n", i + 1, program.ms, window.ms,
                    qlonglong(requests.size()));
        if (i == 0)
            std::printf(
                "the first run's debug lines, seconds since its start:\n%s\nits requests as they arrived:\n%s\n",
                program.err.constData(), qPrintable(requests.join(u'\n')));
    }
    const double home_ms = bench::median(homes);
    const double floor_ms = bench::median(floors);
    std::printf("signed_in_start: home_ms=%.0f floor_ms=%.0f ratio=%.2f\n", home_ms, floor_ms,
                floor_ms > 0 ? home_ms / floor_ms : 0);
    return ok ? 0 : 1;
}
