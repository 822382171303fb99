/*
 * Checks which name is chosen for a message, a quote and a service pill, and how that pill gives
 * way when it is too narrow. The tests build their own conversation widget, put names on it with
 * install and read them back through a child widget or through the holder, so no holder passes
 * from one test to the next. The language does carry over: servicePill expects Uzbek on entry, and
 * both pill tests set it back to Uzbek when they end.
 */
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"

#include "features/shop_chat/presentation/widgets/chat_kit_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/painted_text.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// The personal name defaults to a visible "Aziz", so a result of "Aziz" shows that both shop names
// were passed over.
ChatAuthor shopNamesAuthor(std::optional<QString> shopName, const QString& name = u"Aziz"_s) {
    ChatAuthor a;
    a.name = name;
    a.shopName = std::move(shopName);
    return a;
}
}  // namespace

class ChatShopNamesTest : public QObject {
    Q_OBJECT
private slots:
    void authorNaming() {
        QWidget conversation;
        // A plain child with no holder of its own, so the lookups below have to climb to the
        // conversation.
        QWidget* row = new QWidget(&conversation);
        QCOMPARE(ChatShopNames::maybeOf(row), nullptr);
        // Without a holder: the author's own shop, else the author's name.
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(u" Baraka "_s), false), u" Baraka "_s);
        // Blank means whitespace only: two spaces count as no shop name, while " Baraka " above is
        // used and comes back with its spaces untouched.
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(u"  "_s), false), u"Aziz"_s);

        ChatShopNames::install(&conversation, u"Mening do'konim"_s, u"Baraka savdo"_s);
        QVERIFY(ChatShopNames::maybeOf(row));
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(u"Nur"_s), true), u"Nur"_s);
        // The mine flag chooses the holder's side: true gives the first installed name, false the
        // second.
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(u" "_s), true), u"Mening do'konim"_s);
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(std::nullopt), false), u"Baraka savdo"_s);
        // A blank holder name falls through to the author's name.
        ChatShopNames::install(&conversation, u"Mening do'konim"_s, u" "_s);
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(std::nullopt), false), u"Aziz"_s);
        // With the shop name, the holder's name and the personal name all blank, the result is an
        // empty string and not some placeholder.
        QCOMPARE(ChatShopNames::author(row, shopNamesAuthor(std::nullopt, QString()), false), QString());
    }

    void quotedAuthorNeedsItsSide() {
        QWidget conversation;
        ChatShopNames* names = ChatShopNames::install(&conversation, u"Men"_s, u"Baraka"_s);
        ChatReplyRef quoted;
        quoted.authorName = u"Aziz"_s;
        // The holder has names for both sides here, yet an unknown side must not borrow either of
        // them.
        QCOMPARE(ChatShopNames::reply(names, quoted, std::nullopt), u"Aziz"_s);
        QCOMPARE(ChatShopNames::reply(names, quoted, true), u"Men"_s);
        QCOMPARE(ChatShopNames::reply(names, quoted, false), u"Baraka"_s);
        // The cast picks the overload that takes a holder; a bare nullptr would fit the QWidget
        // one just as well and not compile.
        QCOMPARE(ChatShopNames::reply(static_cast<const ChatShopNames*>(nullptr), quoted, true), u"Aziz"_s);
        quoted.authorShopName = u"Nur"_s;
        QCOMPARE(ChatShopNames::reply(names, quoted, true), u"Nur"_s);
    }

    void holderNotifiesOnlyOnChange() {
        QWidget conversation;
        ChatShopNames* names = ChatShopNames::install(&conversation, u"A"_s, u"B"_s);
        QSignalSpy changed(names, &ChatShopNames::changed);
        // Installing again updates the existing holder and returns the same pointer, so
        // connections made to it stay valid.
        QCOMPARE(ChatShopNames::install(&conversation, u"A"_s, u"B"_s), names);
        QCOMPARE(changed.count(), 0);
        names->setNames(u"A"_s, u"C"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names->partnerShopName(), u"C"_s);
    }

    void servicePill() {
        // A failing QCOMPARE returns from the function at once, so the language is restored by a
        // guard and not by a last statement.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QWidget conversation;
        ChatShopNames::install(&conversation, u"Men"_s, u"Baraka"_s);
        ChatMessage started = chatkittest::messageOf(Json{{"id", 1},
                                                          {"kind", "chat_started"},
                                                          {"side", "theirs"},
                                                          {"author", {{"name", "Aziz"}}},
                                                          {"created_at", "2026-03-05T09:07:00"}});
        auto* pill = new ServicePill(started, &conversation);
        // The message has a personal name but no shop name and comes from the other side, so the
        // pill shows the partner's shop, "Baraka".
        QCOMPARE(pill->text(), u"Chat boshlandi · Baraka · 09:07"_s);
        ChatMessage ended = started;
        ended.kind = u"chat_ended"_s;
        ended.mine = true;
        l10n::setLanguage(u"ru");
        // The same message gives "Aziz" without a holder and "Men" with one, because mine now
        // points at our own shop.
        QCOMPARE(servicePillText(ended, nullptr), u"Чат завершён · Aziz · 09:07"_s);
        QCOMPARE(servicePillText(ended, ChatShopNames::maybeOf(pill)), u"Чат завершён · Men · 09:07"_s);
        // Plain text: markup in a name stays as typed.
        ended.author.shopName = u"<b>X</b>"_s;
        QVERIFY(servicePillText(ended, nullptr).contains(u"<b>X</b>"_s));
    }

    // A pill narrower than its text cuts the shop's name: what happened and when stay whole.
    void narrowServicePill() {
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        l10n::setLanguage(u"uz");
        QWidget conversation;
        ChatShopNames::install(&conversation, u"Men"_s, u"Toshkent markaziy ulgurji savdo do'koni"_s);
        auto* pill = new ServicePill(chatkittest::messageOf(Json{{"id", 1},
                                                                 {"kind", "chat_started"},
                                                                 {"side", "theirs"},
                                                                 {"author", {{"name", "Aziz"}}},
                                                                 {"created_at", "2026-03-05T09:07:00"}}),
                                     &conversation);
        conversation.show();
        // The first width is exactly the size hint, where nothing may be cut; the long shop name
        // is there to make 260 and 200 fall below the hint.
        for (const int width : {pill->sizeHint().width(), 260, 200}) {
            pill->resize(width, pill->sizeHint().height());
            QStringList painted;
            for (const testkit::PaintedText& t : testkit::paintedTexts(pill)) painted << t.text;
            // The pieces are joined before checking, so the test does not depend on how many
            // separate draws the pill uses.
            const QString shown = painted.join(QString());
            QVERIFY2(shown.startsWith(u"Chat boshlandi · "_s), qPrintable(shown));
            QVERIFY2(shown.endsWith(u" · 09:07"_s), qPrintable(shown));
            // Checks both directions: an ellipsis appears below the hint and must be absent at the
            // hint itself.
            QCOMPARE(shown.contains(QChar(0x2026)), width < pill->sizeHint().width());
        }
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its moc output has to be included below the
// class.
BEXLORA_TEST(ChatShopNamesTest)
#include "chat_shop_names_test.moc"
