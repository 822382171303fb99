/*
 * Checks the texts, colours and layout behaviour of a ledger card's agreement chip, the notes
 * under it, and the lines about who answered and what debt remains. Messages are built from small
 * JSON pieces through the chat test helpers, then go to the free functions and, for the chip, also
 * to the widget, so that the two can be compared. The expected strings are Russian, which makes
 * the language set before a test part of its input. Data-driven cases keep the inputs and the
 * expected text side by side in one row.
 */
#include "features/shop_chat/presentation/widgets/card_status.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/widgets/chat_kit_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;
using chatkittest::card;

namespace {

// One primary "mutate" action, the shape canAnswer() looks for. It is an array so that it can
// stand whole as a card's "actions", while element 0 can be parsed into a single ChatAction.
const Json cardStatusConfirm = Json::array({Json{{"key", "confirm"}, {"type", "mutate"}, {"style", "primary"}}});

// Turns a missing look into an empty string, so that "no chip" can be compared like any other
// text. The light palette is arbitrary here, since only the text is read.
QString cardStatusChip(const ChatMessage& m, bool client = true) {
    const auto look = agreementChipLook(m, client, ChatPalette(false));
    return look ? look->text : QString();
}

}  // namespace

// The slots share no widgets or messages; what they do share is process-wide, namely the language
// and the theme, and whoever changes one has to put it back.
class CardStatusTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and before each data row. The _data functions
    // run earlier, so their expected texts must be literals and not looked up in the current
    // language.
    void init() { l10n::setLanguage(u"ru"); }
    // Runs after a failed test too, so a failure here does not leave Russian switched on for test
    // classes that run later in the same process.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Columns are whether the card is the viewer's own, whether the counterparty is a client, the
    // extra message fields as JSON text, and the expected chip. An empty chip text means that none
    // is shown.
    void chipByAgreement_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("chip");
        QTest::newRow("nothing") << true << true << u"{}"_s << QString();
        QTest::newRow("agreed") << true << true << u"{\"agreement\": \"agreed\"}"_s << u"Подтверждено"_s;
        QTest::newRow("accepted") << false << true << u"{\"their_record_state\": \"accepted\"}"_s << u"Подтверждено"_s;
        QTest::newRow("disputed") << true << true << u"{\"agreement\": \"disputed\"}"_s << u"Отклонено"_s;
        // The books outweigh the agreed word: "agreed" alone gives «Подтверждено» above, but with
        // an active book on my side and none on theirs the chip says that the records differ.
        QTest::newRow("books differ")
            << true << true << u"{\"agreement\": \"agreed\", \"books\": {\"mine\": {\"status\": \"active\"}}}"_s
            << u"Записи расходятся"_s;
        // My own record waits for the other side, and the client flag picks the word for it: true
        // gives «клиента», false in the next row gives «поставщика».
        QTest::newRow("mine pending, client")
            << true << true << u"{\"their_record_state\": \"pending\"}"_s << u"Ждёт подтверждения клиента"_s;
        QTest::newRow("mine pending, supplier")
            << true << false << u"{\"their_record_state\": \"pending\"}"_s << u"Ждёт подтверждения поставщика"_s;
        // The partner's record is pending and a primary "mutate" action is offered, so the chip
        // asks the viewer to act instead of reporting a wait.
        QTest::newRow("theirs pending, can answer")
            << false << true
            << u"{\"their_record_state\": \"pending\", \"actions\": [{\"key\": \"confirm\", \"type\": \"mutate\", \"style\": \"primary\"}]}"_s
            << u"Подтвердите"_s;
        // The state is the same, but the one action has the "danger" style. Being able to reject
        // is not an offer to confirm, so the chip falls back to waiting for the viewer's side.
        QTest::newRow("theirs pending, danger only")
            << false << true
            << u"{\"their_record_state\": \"pending\", \"actions\": [{\"key\": \"reject\", \"type\": \"mutate\", \"style\": \"danger\"}]}"_s
            << u"Ждёт подтверждения вашей стороны"_s;
        // With no counterpart record, the author of the card decides whose books hold it: ours for
        // an own card, theirs in the next row.
        QTest::newRow("mine one-sided") << true << true << u"{\"their_record_state\": \"none\"}"_s
                                        << u"Только в ваших записях"_s;
        QTest::newRow("theirs one-sided")
            << false << true << u"{\"their_record_state\": \"none\"}"_s << u"Только в их записях"_s;
    }
    void chipByAgreement() {
        QFETCH(bool, mine);
        QFETCH(bool, client);
        QFETCH(QString, fields);
        QFETCH(QString, chip);
        const ChatMessage m = card("debt", mine, "100", Json::parse(fields.toStdString()));
        // The same row goes through the free function and then the widget, so the chip on screen
        // cannot drift from agreementChipLook().
        QCOMPARE(cardStatusChip(m, client), chip);
        ManualClock clock;
        AgreementChip view(clock, m, client);
        QCOMPARE(view.chipText(), chip);
        // With nothing to say the whole widget hides, not just its text. The check reads the
        // widget's own flag, so no window is needed.
        QCOMPARE(view.isHidden(), chip.isEmpty());
    }

    // The palette is passed in by hand, so both tones can be checked without switching the
    // application's theme.
    void chipTonesFollowTheTheme() {
        const ChatMessage agreed = card("debt", true, "1", Json{{"agreement", "agreed"}});
        QCOMPARE(agreementChipLook(agreed, true, ChatPalette(false))->textColor, QColor::fromRgba(0xFF0F6E56u));
        QCOMPARE(agreementChipLook(agreed, true, ChatPalette(true))->textColor, QColor::fromRgba(0xFF47CD89u));
        // A partner's pending record with the confirm action gives the look that calls for an
        // answer, which has its own fill and an explanation.
        const ChatMessage answer =
            card("debt", false, "1", Json{{"their_record_state", "pending"}, {"actions", cardStatusConfirm}});
        const auto look = agreementChipLook(answer, true, ChatPalette(true));
        QCOMPARE(look->fill, QColor::fromRgba(0xFF9747FFu));
        QCOMPARE(look->explanation, u"Эта запись ждёт вашего подтверждения"_s);
    }

    // Under a style sheet rule that gives the chip a palette of its own, showing the chip
    // polishes it and the palette arrives while it is being built: it is built once more
    // afterwards, never into content that already has its layout (which Qt refuses and leaks).
    void chipRebuildsWhenPolishedMidBuild() {
        // Qt reports a second layout on the same widget only as a warning, and the test would pass
        // without this line. It turns such a message into a failure.
        QTest::failOnWarning(QRegularExpression(u"QLayout|setLayout"_s));
        // The theme is global: start from a known one, and let the guard bring it back however the
        // test ends, since a failed QCOMPARE returns early.
        AppTheme::apply(Brightness::Light);
        const auto restore = qScopeGuard([] { AppTheme::apply(Brightness::Light); });
        // A disputed card with a reason yields both a chip and a note, so a doubled build would
        // show up in either count.
        const ChatMessage disputed =
            card("debt", true, "1", Json{{"agreement", "disputed"}, {"dispute_reason", "Summa xato"}});
        // Declared before the scroll area and so destroyed after it: the chip belongs to the
        // viewport and was given a reference to this clock.
        ManualClock clock;
        QScrollArea area;
        // Style sheet rules select on this property, so it is set before the area is shown and
        // polished.
        area.setProperty("role", u"clearScroll"_s);
        area.resize(320, 200);
        // The area is on screen before the chip exists, so showing the chip polishes it at once,
        // in the middle of its build, rather than later along with its parent.
        area.show();
        auto* chip = new AgreementChip(clock, disputed, true, area.viewport());
        // One chip, one note and one layout item: leftovers of an earlier build or a second build
        // on top of the first would raise one of these counts.
        const auto shown = [chip] {
            QCOMPARE(chip->findChildren<QWidget*>(u"agreementChip"_s).size(), 1);
            QCOMPARE(chip->findChildren<QLabel*>(u"agreementNote"_s).size(), 1);
            QCOMPARE(chip->layout()->count(), 1);
            QCOMPARE(chip->noteTexts(), QStringList{u"«Summa xato»"_s});
        };
        shown();
        // A failed QCOMPARE inside the lambda leaves only the lambda, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed()) return;
        // The theme change asks for a rebuild, and running the event loop lets work put off until
        // later finish before the content is counted again.
        AppTheme::apply(Brightness::Dark);
        QCoreApplication::processEvents();
        shown();
        QCOMPARE(chip->chipText(), u"Отклонено"_s);
    }

    // A group shows its worst member.
    void groupShowsTheWorstMember() {
        // The pending member comes second, after an agreed one, so the chip must be picked by how
        // bad the state is and not by position.
        const ChatMessage agreed = card("sale", true, "100", Json{{"id", 1}, {"agreement", "agreed"}});
        const ChatMessage pending = card("sale", true, "50", Json{{"id", 2}, {"their_record_state", "pending"}});
        QCOMPARE(cardStatusChip(chatkittest::group({agreed, pending})), u"Ждёт подтверждения клиента"_s);
        // Pending alone is not enough to answer, as neither member carries an action yet. Below,
        // one member with the action is enough for the group.
        QVERIFY(!AgreementChip::canAnswer(chatkittest::group({agreed, pending})));
        ChatMessage answering = pending;
        answering.actions = {ChatAction::fromJson(cardStatusConfirm[0])};
        QVERIFY(AgreementChip::canAnswer(chatkittest::group({answering, agreed})));
    }

    void notesUnderTheChip() {
        // Both books are present and theirs is cancelled, so its side reads «отменено» instead of
        // an amount. The amount is a string here and a number in the next card; both forms must be
        // read.
        const ChatMessage books = card("debt", true, "100",
                                       Json{{"id", 1},
                                            {"books",
                                             {{"mine", {{"status", "active"}, {"amount", "1500"}}},
                                              {"theirs", {{"status", "cancelled"}, {"amount", "1500"}}}}}});
        // Their book is missing altogether, which is worded just like a cancelled one.
        const ChatMessage oneSide =
            card("debt", true, "100", Json{{"id", 2}, {"books", {{"mine", {{"status", "active"}, {"amount", 7}}}}}});
        const ChatMessage disputed = card("debt", true, "100", Json{{"id", 3}, {"dispute_reason", "Summa xato"}});
        // The dispute reason goes in first and must come out last.
        const QList<AgreementNote> notes = agreementNotes(chatkittest::group({disputed, books, oneSide}));
        QCOMPARE(notes.size(), 3);
        // Books first, in member order, then the reasons.
        QCOMPARE(notes[0].text, u"У вас: 1 500 · У них: отменено"_s);
        QCOMPARE(notes[1].text, u"У вас: 7 · У них: отменено"_s);
        QCOMPARE(notes[2].text, u"«Summa xato»"_s);
        QVERIFY(notes[2].italic && !notes[0].italic);
        ManualClock clock;
        AgreementChip view(clock, chatkittest::group({disputed, books, oneSide}), true);
        QCOMPARE(view.noteTexts().size(), 3);
    }

    // The head depends on the sign and the counterparty together: -150 is their debt when they are
    // a client, but mine when they are a supplier, and +150 turns both round. The printed amount
    // is the magnitude behind a minus sign (U+2212) in either case.
    void debtAfter_data() {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("label");
        QTest::newRow("nearly zero above") << u"0.004"_s << true << u"Долгов нет"_s;
        QTest::newRow("nearly zero below") << u"-0.004"_s << false << u"Долгов нет"_s;
        // Text that is not a number counts as zero and so as no debt.
        QTest::newRow("unreadable") << u"abc"_s << true << u"Долгов нет"_s;
        QTest::newRow("client owes") << u"-150"_s << true << u"Их долг: \u2212150 UZS"_s;
        QTest::newRow("I owe a supplier") << u"-150"_s << false << u"Мой долг: \u2212150 UZS"_s;
        QTest::newRow("I owe a client") << u"150"_s << true << u"Мой долг: \u2212150 UZS"_s;
        QTest::newRow("supplier owes") << u"2500.5"_s << false << u"Их долг: \u22122 500.5 UZS"_s;
    }
    void debtAfter() {
        QFETCH(QString, balance);
        QFETCH(bool, client);
        QFETCH(QString, label);
        const ChatMessage m = card("debt", true, "1", Json{{"balance_after", {{"amount", balance.toStdString()}}}});
        QCOMPARE(debtAfterLabel(m, client), label);
    }

    void afterRecordLine() {
        const ChatMessage uzs = card("sale", true, "1200", Json{{"id", 1}, {"balance_after", {{"amount", "-1200"}}}});
        const ChatMessage usd =
            card("sale", true, "50", Json{{"id", 2}, {"balance_after", {{"amount", "-50"}}}}, "USD");
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it inside the class. Both balances are their debt, so the head appears once with
        // the two currencies after it.
        QCOMPARE(::afterRecordLine(chatkittest::group({uzs, usd}), true),
                 u"После продажи — Их долг: \u22121 200 UZS, \u221250 USD"_s);
        // Heads by first appearance, amounts in member order; a member without a balance adds nothing.
        const ChatMessage settled = card("sale", true, "10", Json{{"id", 3}, {"balance_after", {{"amount", "0"}}}});
        // For a client a positive balance is my debt, so together with the zero and the negative
        // one the group covers three different heads.
        const ChatMessage owed = card("sale", true, "10", Json{{"id", 4}, {"balance_after", {{"amount", "30"}}}});
        const ChatMessage bare = card("sale", true, "10", Json{{"id", 5}});
        QCOMPARE(::afterRecordLine(chatkittest::group({settled, uzs, owed, bare}), true),
                 u"После продажи — Долгов нет · Их долг: \u22121 200 UZS · Мой долг: \u221230 UZS"_s);
        // A partner's sale is my purchase; a debt reads "after this".
        QCOMPARE(::afterRecordLine(card("sale", false, "5", Json{{"balance_after", {{"amount", "-5"}}}}), false),
                 u"После покупки — Мой долг: \u22125 UZS"_s);
        QCOMPARE(::afterRecordLine(card("debt", true, "5", Json{{"balance_after", {{"amount", "-5"}}}}), true),
                 u"После этого — Их долг: \u22125 UZS"_s);
        // A partner's "supplier_income" that carries an invoice preview is worded as the viewer's
        // sale, unlike the partner's plain "sale" above, which is a purchase.
        QCOMPARE(::afterRecordLine(card("supplier_income", false, "5",
                                        Json{{"preview", {{"invoice_id", 9}}}, {"balance_after", {{"amount", "-5"}}}}),
                                   true),
                 u"После продажи — Их долг: \u22125 UZS"_s);
    }

    void answeredBy() {
        QWidget conversation;
        ChatShopNames* names = ChatShopNames::install(&conversation, u"Men"_s, u"Baraka"_s);
        const Json me{{"side", "mine"}, {"is_me", true}, {"name", "Ali"}};
        // The blanks around the name are deliberate; the expected phrase has it trimmed.
        const Json colleague{{"side", "mine"}, {"name", " Vali "}};
        const Json partner{{"side", "theirs"}, {"name", "Aziz"}};
        const ChatMessage mineCancelled =
            card("debt", true, "1", Json{{"id", 1}, {"status", "cancelled"}, {"cancelled_by", me}});
        const ChatMessage alsoMine =
            card("debt", true, "1", Json{{"id", 2}, {"status", "deleted"}, {"cancelled_by", me}});
        // "cancelled" and "deleted" both count as cancelled, and since the two members give the
        // same phrase it is said once.
        QCOMPARE(answeredByLine({mineCancelled, alsoMine}, names), u"Вы отменили"_s);
        // An active record with no cancelled side says nothing of its canceller.
        const ChatMessage active = card("debt", true, "1", Json{{"id", 3}, {"cancelled_by", me}});
        QCOMPARE(answeredByLine({active}, names), std::nullopt);
        // The card's own status says nothing here; one cancelled book is enough to name the
        // canceller. A colleague goes by their own name, whereas the partner below goes by the
        // shop name held in names.
        const ChatMessage cancelledInBooks =
            card("debt", true, "1",
                 Json{{"id", 4}, {"cancelled_by", colleague}, {"books", {{"theirs", {{"status", "cancelled"}}}}}});
        const ChatMessage rejected =
            card("debt", true, "1", Json{{"id", 5}, {"agreement", "disputed"}, {"rejected_by", partner}});
        QCOMPARE(answeredByLine({cancelledInBooks, rejected}, names), u"Vali отменил(а) · Baraka отклонил(а)"_s);
        // Without a holder the partner is named by the actor's own name.
        QCOMPARE(answeredByLine({rejected}, nullptr), u"Aziz отклонил(а)"_s);
        // A "rejected" record state puts a rejection in force just as a "disputed" agreement does.
        const ChatMessage rejectedByMe =
            card("debt", false, "1", Json{{"id", 6}, {"their_record_state", "rejected"}, {"rejected_by", me}});
        QCOMPARE(answeredByLine({rejectedByMe}, names), u"Вы отклонили"_s);
        // A rejection not in force says nothing.
        const ChatMessage stale =
            card("debt", true, "1", Json{{"id", 7}, {"agreement", "agreed"}, {"rejected_by", partner}});
        QCOMPARE(answeredByLine({stale}, names), std::nullopt);
        // Nobody known: nothing.
        const ChatMessage anonymous =
            card("debt", true, "1", Json{{"id", 8}, {"status", "cancelled"}, {"cancelled_by", {{"side", "theirs"}}}});
        QCOMPARE(answeredByLine({anonymous}, nullptr), std::nullopt);
    }
};

// The class is defined in a .cpp, so the include that follows must bring in its generated
// meta-object code, or it would not link.
BEXLORA_TEST(CardStatusTest)
#include "card_status_test.moc"
