// Timing of a long assistant history: 5,000 messages arrive while the thread holds 20 local turns
// asked since the last load. One run times the bare decode (the JSON and the history's reader),
// then the same decode followed by the merge that pairs the turns with their server copies.
// Built, not run by CTest: `bench_ai_history` (medians of 5; add a number of runs to change).
// Goal: decode plus merge within twice the bare decode.
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/data/ai_support_repository.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "shared/models/json_io.h"

using namespace ai_support;

namespace {
constexpr int benchMessages = 5000;
constexpr int localTurns = 20;
// The local turns' questions and answers close the history.
constexpr int anchor = benchMessages - 2 * localTurns;

std::string question(int turn) { return "Qarzni qanday yozaman? " + std::to_string(turn % 3); }

// Questions and Markdown answers in turn, an operator's note now and then, actions and charges
// on some answers, as the service writes them.
QByteArray historyBody() {
    Json messages = Json::array();
    for (int i = 1; i <= benchMessages; ++i) {
        const bool own = i > anchor;
        const bool user = own ? (i - anchor) % 2 == 1 : i % 2 == 1;
        Json m{{"id", i},
               {"role", user ? "user" : (!own && i % 50 == 0 ? "operator" : "assistant")},
               {"created_at", "2026-01-05T10:00:00Z"}};
        if (user) {
            m["content"] =
                own ? question((i - anchor) / 2) : "Savol " + std::to_string(i) + ": mahsulotni qanday qo'shaman?";
        } else {
            m["content"] = "## Javob\n\n- **Mijozlar** bo'limini oching\n- *Qarz* tugmasini bosing\n---\nSumma: " +
                           std::to_string(i * 1000) + " so'm";
            m["rating_token"] = "tok-" + std::to_string(i);
            m["is_fallback"] = false;
            if (i % 10 == 0)
                m["actions"] = Json::array({Json{{"type", "navigate"},
                                                 {"action", "add_debt"},
                                                 {"label", "Qarz yozish"},
                                                 {"params", {{"client_id", 7}, {"amount", "25 000"}}}}});
            if (i % 25 == 0)
                m["charges"] =
                    Json::array({Json{{"feature", "ai_scan"}, {"source", "quota"}, {"units", 1}, {"quota_left", 8}}});
        }
        messages.push_back(std::move(m));
    }
    const std::string text = Json{{"success", true},
                                  {"data",
                                   {{"channel", "private-ai-support.user.1"},
                                    {"capabilities", {{"files", true}, {"actions", true}}},
                                    {"awaiting_reply_to", nullptr},
                                    {"messages", std::move(messages)}}}}
                                 .dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The thread as the page shows it before the load: 20 questions with their answers, none of
// them known to the service yet.
void localThread(QList<ChatMessagePtr>& shown, QList<AiLocalTurnPtr>& turns) {
    for (int t = 0; t < localTurns; ++t) {
        auto turn = std::make_shared<AiLocalTurn>();
        turn->seq = t + 1;
        turn->completed = true;
        turn->user = ChatMessage::user(QString::fromStdString(question(t)));
        turn->reply = ChatMessage::assistant(QStringLiteral("Javob"));
        turn->anchorId = anchor;
        shown << turn->user << turn->reply;
        turns << turn;
    }
}

double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QByteArray body = historyBody();

    QList<double> decodes, merges, totals;
    qsizetype shownAfter = 0;
    qsizetype turnsLeft = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const AiSupportHistory bare =
            AiSupportRepository::historyOf(Json::parse(body.begin(), body.end(), nullptr, false));
        decodes << benchMs(t);
        if (bare.messages.size() != benchMessages) {
            std::fprintf(stderr, "ai_history: the history holds %lld messages\n", qlonglong(bare.messages.size()));
            return 1;
        }

        QList<ChatMessagePtr> shown;
        QList<AiLocalTurnPtr> turns;
        localThread(shown, turns);
        t.restart();
        const AiSupportHistory h =
            AiSupportRepository::historyOf(Json::parse(body.begin(), body.end(), nullptr, false));
        const double decoded = benchMs(t);
        QElapsedTimer m;
        m.start();
        const AiMergeResult merged = aiMergeHistory(shown, turns, h.messages, std::nullopt);
        merges << benchMs(m);
        totals << decoded + merges.last();
        shownAfter = merged.messages.size();
        turnsLeft = turns.size();
    }
    // Every turn found its copies: the thread is the history alone.
    if (shownAfter != benchMessages || turnsLeft != 0) {
        std::fprintf(stderr, "ai_history: %lld messages shown, %lld turns unpaired\n", qlonglong(shownAfter),
                     qlonglong(turnsLeft));
        return 1;
    }
    const double decode = median(decodes);
    const double merge = median(merges);
    const double ratio = median(totals) / decode;
    std::printf("ai_history: %lld bytes, %d messages, %d local turns; goal decode plus merge within 2 x the decode\n",
                qlonglong(body.size()), benchMessages, localTurns);
    std::printf("ai_history: decode_ms=%.1f merge_ms=%.2f ratio=%.2f\n", decode, merge, ratio);
    return 0;
}
