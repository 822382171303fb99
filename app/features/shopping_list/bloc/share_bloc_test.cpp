/*
 * Drives the share bloc against a scripted service and checks the states it publishes. Each test
 * sets its replies by method and route, adds an event, and waits for the status that ends it
 * before looking at the fields. The cases cover how long the error code and message last, which
 * route a quote's detail takes, and what an acceptance changes.
 */
#include "features/shopping_list/bloc/share_bloc.h"

#include "features/shopping_list/shopping_list_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;
using shoppinglisttest::listsRoute;
using shoppinglisttest::Published;
using shoppinglisttest::Reply;
using shoppinglisttest::Rig;

class ShareBlocTest : public QObject {
    Q_OBJECT
private slots:
    // The reply's status belongs to the failure state alone; the message stays until the next.
    void failureStatusAndMessage() {
        Rig rig;
        rig.signIn();
        const QString lookup = listsRoute + u"/bexlora-supplier-lookup"_s;
        rig.service.reply("GET", lookup, Reply::json(404, Json{{"message", "Do'kon topilmadi"}}));
        rig.service.reply("GET", listsRoute + u"/5/quotes"_s,
                          Reply::json(200, Json{{"data", {{{"id", 6}, {"total_amount", "100"}}}}}));
        sl::ShoppingListShareBloc bloc(rig.repo(), 3);
        Published published(bloc);
        bloc.add(sl::SearchUserShops{u"+998901234567"_s});
        // The handler finishes asynchronously, so the test has to wait for the closing status
        // before it reads the state.
        rig.until([&] { return bloc.state().status == sl::ShareStatus::error; });
        QCOMPARE(bloc.state().errorStatusCode, 404);
        QCOMPARE(bloc.state().message, u"Do'kon topilmadi"_s);

        bloc.add(sl::LoadQuotes{5});
        rig.until([&] { return bloc.state().status == sl::ShareStatus::success; });
        // Four states are out by now: loading, error, loading, success. The last but one is the
        // second event's loading state, the first that must have dropped the 404.
        const auto& loading = published.states[published.states.size() - 2];
        QCOMPARE(loading.status, sl::ShareStatus::loading);
        QVERIFY(!loading.errorStatusCode);
        QCOMPARE(bloc.state().quotes.size(), 1);
        QCOMPARE(bloc.state().message, u"Do'kon topilmadi"_s);

        // A failed reload keeps the quotes; a lost connection carries no status.
        rig.service.reply("GET", listsRoute + u"/5/quotes"_s, Reply::disconnect());
        // The status is still success from the load before, so the wait for error cannot end early
        // on an old state.
        bloc.add(sl::LoadQuotes{5});
        rig.until([&] { return bloc.state().status == sl::ShareStatus::error; });
        QCOMPARE(bloc.state().quotes.size(), 1);
        QVERIFY(!bloc.state().errorStatusCode);
    }

    // The recipient's path with a share id; accepting sets only the selected quote.
    void quoteDetailAndAcceptance() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", listsRoute + u"/5/shares/4/quotes/6"_s, Reply::json(200, Json{{"data", {{"id", 6}}}}));
        rig.service.reply("POST", listsRoute + u"/5/quotes/6/accept"_s,
                          Reply::json(200, Json{{"data", {{"id", 6}, {"status", "accepted"}}}}));
        sl::ShoppingListShareBloc bloc(rig.repo(), 3);
        // The values are list 5, quote 6 and share 4, in the order of the event's fields; the
        // share id selects the route scripted above.
        bloc.add(sl::LoadQuoteDetail{5, 6, 4});
        rig.until([&] { return bloc.state().status == sl::ShareStatus::success; });
        // The scripted detail has no status at all, and such a quote counts as pending.
        QVERIFY(bloc.state().selectedQuote->isPending());
        bloc.add(sl::AcceptQuoteEvent{5, 6});
        rig.until([&] { return bloc.state().status == sl::ShareStatus::quoteAccepted; });
        QCOMPARE(bloc.state().selectedQuote->status, u"accepted"_s);
        // No LoadQuotes ran here, so a quote in this list could only have come from the detail or
        // the acceptance.
        QVERIFY(bloc.state().quotes.isEmpty());
    }
};

BEXLORA_TEST(ShareBlocTest)
#include "share_bloc_test.moc"
