// Every kind of bubble and card side by side, in the light and the dark theme and both
// languages, for review (build/screenshots/chat_bubbles_*.png).
#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_bubble.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a ledger card on top of a plain text message: the kind is swapped, the body key is
// removed rather than left empty, and the amount goes in as a string, not a number. The code
// defaults to UZS, so only a card in another currency has to pass one.
Json galleryCard(qint64 id, const char* kind, bool mine, const char* amount, const char* code = "UZS") {
    Json o = bubbletest::textJson(id, mine, "");
    o["kind"] = kind;
    o.erase("body");
    o["amount"] = amount;
    o["currency"] = Json{{"code", code}};
    return o;
}

// A null body removes the key altogether, so the message is photos without a caption; any other
// body becomes the caption. The visibility is written on each attachment, not on the message.
// Attachment ids restart at 100 for every message, so a count of 3 gives 100, 101 and 102, and two
// albums in the gallery share ids.
Json galleryPhotos(qint64 id, bool mine, int count, const char* body = nullptr, const char* visibility = "shared") {
    Json o = bubbletest::textJson(id, mine, body ? body : "");
    o["kind"] = "photo";
    if (!body) o.erase("body");
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json a = bubbletest::imageJson(100 + i, "storage/none.jpg", 800, 600);
        a["visibility"] = visibility;
        list.push_back(a);
    }
    o["attachments"] = list;
    return o;
}

// Message ids double as switches here: the loop further down picks out negative ids and id 11 for
// special treatment, so renumbering a sample can change its state. The order matters too, since
// the caller splits the list in half between two columns.
QList<ChatBubbleArgs> galleryBubbles(ChatMedia* media) {
    QList<Json> items;
    Json reply = bubbletest::textJson(2, true, "Va alaykum assalom, ertaga ertalab tayyorlab qo'yamiz.");
    // Quotes message 1, which is also in the gallery and comes from the other shop, hence the side
    // "theirs".
    reply["reply_to"] = Json{{"id", 1},
                             {"kind", "sale"},
                             {"author_shop_name", "Baraka Savdo"},
                             {"amount", "125000"},
                             {"currency_code", "UZS"},
                             {"body", "Un 50 kg"},
                             {"side", "theirs"}};
    reply["read_at"] = "2025-03-07T09:31:00";
    Json edited = bubbletest::textJson(3, false, "Narxlar ro'yxatini yubordim");
    edited["revision_count"] = 1;
    Json deleted = bubbletest::textJson(4, false, "x");
    deleted["status"] = "deleted";
    Json voice = bubbletest::textJson(5, false, "");
    voice["kind"] = "voice";
    voice["attachments"] =
        Json::array({Json{{"id", 9},
                          {"type", "voice"},
                          {"duration_ms", 65000},
                          {"waveform", Json::array({2, 6, 12, 20, 31, 18, 9, 4, 0, 7, 15, 22, 11, 5})}}});
    // A kind outside the text, photo, voice and ledger samples used here, still carrying both a
    // body and an amount.
    Json unknown = bubbletest::textJson(6, false, "Bonus ballari");
    unknown["kind"] = "loyalty";
    unknown["amount"] = "1500";
    Json debt = galleryCard(10, "debt", true, "1000");
    debt["actions"] = Json::array({bubbletest::actionJson("receipt", "navigate", "Chek")});
    Json pending = galleryCard(11, "repayment", false, "500");
    pending["their_record_state"] = "pending";
    pending["actions"] = Json::array({bubbletest::actionJson("accept", "mutate", "Tasdiqlash", 0, "primary"),
                                      bubbletest::actionJson("dispute", "mutate", "Rad etish", 0, "danger"),
                                      bubbletest::actionJson("open", "navigate", "Kirimni ochish", 1)});
    Json cancelled = galleryCard(12, "sale", true, "80000");
    cancelled["status"] = "cancelled";
    // Five images and one voice attachment on a single card: more than the three thumbnails a card
    // shows before the "+n" appears, with a non-image among the attachments.
    Json withPhotos = galleryCard(13, "supplier_income", true, "250000");
    Json images = Json::array();
    for (int i = 0; i < 5; ++i) images.push_back(bubbletest::imageJson(20 + i, "storage/none.jpg"));
    images.push_back(Json{{"id", 30}, {"type", "voice"}, {"duration_ms", 4000}});
    withPhotos["attachments"] = images;
    Json failed = bubbletest::textJson(-1, true, "Yuborilmagan xabar");
    items << bubbletest::textJson(1, false, "Salom! Bugun un bormi?") << reply << edited << deleted << voice << unknown
          << galleryPhotos(7, false, 1) << galleryPhotos(8, false, 3, "Yangi tovarlar") << galleryPhotos(9, true, 7)
          << galleryPhotos(14, true, 1, nullptr, "own_shop") << debt << pending << cancelled << withPhotos << failed;
    QList<ChatBubbleArgs> out;
    for (const Json& item : items) {
        ChatBubbleArgs a;
        a.message = bubbletest::chatMessage(item);
        a.media = media;
        // At this width a bubble may be at most 400 wide (1000 × 0.4), inside the 300 to 520
        // range.
        a.windowWidth = 1000;
        // The send state is set on the parsed message instead of in the JSON. Only the sample with
        // id -1 gets here.
        if (a.message.id < 0) {
            a.message.sendState = ChatSendState::failed;
            a.message.retryClientId = u"c"_s;
        }
        // Matches the "accept" action of the pending repayment, so one of its three actions is
        // drawn as running while the other two are not.
        if (a.message.id == 11) a.runningKeys = {u"accept"_s};
        out << a;
    }
    // A sale group in two currencies.
    ChatMessage first = bubbletest::chatMessage(galleryCard(40, "sale", true, "1200000"));
    ChatMessage second = bubbletest::chatMessage(galleryCard(41, "sale", true, "50", "USD"));
    // The group is carried by its second message, which also lists itself among the members. The
    // members differ in currency, 1200000 UZS and 50 USD, so their amounts can't be added into one
    // total.
    ChatBubbleArgs group;
    group.message = second;
    group.message.groupMembers = {first, second};
    group.media = media;
    out << group;
    return out;
}

// The conversation's backdrop, painted: a palette of its own would restyle every view under it.
class GalleryBackdrop : public QWidget {
public:
    explicit GalleryBackdrop(bool dark) : dark_(dark) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), dark_ ? QColor(0xFF0E1621) : QColor(0xFFE7EBF0));
    }

private:
    bool dark_;
};

}  // namespace

class ChatBubbleGalleryTest : public QObject {
    Q_OBJECT
private slots:
    // Each row name ends up in the screenshot's file name, so renaming a row renames its picture:
    // "light_uz" gives "chat_bubbles_light_uz".
    void gallery_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light_uz") << false << u"uz"_s;
        QTest::newRow("dark_ru") << true << u"ru"_s;
        QTest::newRow("dark_uz") << true << u"uz"_s;
        QTest::newRow("light_ru") << false << u"ru"_s;
    }
    void gallery() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        bubbletest::Rig rig;
        l10n::setLanguage(language);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        // Language and theme are global, so they are put back to Uzbek and light on every way out,
        // including the early return of a failed check. Being declared after the rig, the guard
        // runs before the rig is destroyed.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        rig.settle();  // the theme's own events, before anything is built under it
        auto* sheet = new GalleryBackdrop(dark);
        sheet->setObjectName(u"chatGallery"_s);
        auto* columns = new QHBoxLayout(sheet);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        columns->addLayout(left);
        columns->addLayout(right);
        const QList<ChatBubbleArgs> bubbles = galleryBubbles(rig.media);
        for (int i = 0; i < bubbles.size(); ++i) {
            // With 16 bubbles the first 8 go left, messages 1 to 8, and the other 8 go right, from
            // the seven-photo album to the sale group.
            auto* bubble = new ChatBubble(bubbles[i], sheet);
            (i < bubbles.size() / 2 ? left : right)->addWidget(bubble);
        }
        // The stretch takes up the spare height, so the shorter column keeps its bubbles packed at
        // the top instead of spread out.
        left->addStretch(1);
        right->addStretch(1);
        // The same 1000 the bubbles were given as window width. With the width fixed, the later
        // adjustSize can only change the height to fit the content.
        sheet->setFixedWidth(1000);
        rig.show(sheet);
        sheet->adjustSize();
        rig.settle();
        // An empty result counts as a failed save and fails the row.
        QVERIFY(!testkit::saveScreenshot(sheet, u"chat_bubbles_"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isEmpty());
        // Gone before the theme and language are put back.
        delete sheet;
        rig.settle();
    }
};

BEXLORA_TEST(ChatBubbleGalleryTest)
#include "chat_bubble_gallery_screenshot_test.moc"
