/*
 * Turns a scanned or typed text into a client of the selected shop and opens that client's page.
 * Two parsers pull a token out of the text, the client form being tried before the business form.
 * The token is resolved to a phone number, and that phone is looked up in the shop or added to it.
 * Requests run in a coroutine of their own, while its caller shows the toasts, records the debt
 * request and navigates. The enter dialog only supplies a text and then joins the same path.
 */
#include "features/debtors/presentation/client_qr.h"

#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/data/debtors_repository.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_texts.h"
#include "router/navigator.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Where the service shows a business's own code; the hint of the field shows that form.
const QString qrShopLinkBase = u"https://bexlora.uz"_s;

// The decoded path segments of a text read as an address; none when it is not one.
std::optional<QStringList> qrPathSegments(const QString& text) {
    // Tolerant parsing also takes relative texts: "c/TOK" has no scheme or host and gives the path
    // "c/TOK", so it reads like a full link.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(u'/')) path.remove(0, 1);
    if (path.isEmpty()) return QStringList();
    // Split first, decode after: an encoded slash then stays inside its segment.
    // "c/..%2F..%2Fshops" gives "c" and "../../shops", which the token check refuses as a whole;
    // decoded first, it would fall apart into harmless-looking pieces.
    QStringList segments = path.split(u'/');
    for (QString& s : segments) s = QUrl::fromPercentEncoding(s.toUtf8());
    return segments;
}

// The segment after the last one equal to marker (any case), trimmed; none when empty.
std::optional<QString> qrSegmentAfter(const QStringList& segments, QStringView marker) {
    // Searched from the end, so "c/a/c/b" gives "b". The last marker decides alone: in "c/a/c"
    // nothing follows it, and the answer is none, not "a".
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (segments.at(i).compare(marker, Qt::CaseInsensitive) != 0) continue;
        if (i + 1 >= segments.size()) return std::nullopt;
        const QString token = segments.at(i + 1).trimmed();
        return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
    }
    return std::nullopt;
}

QString qrInvalidText() { return l10n::tr(u"QR-код недействителен", u"QR-kod yaroqsiz"); }

// Three endings: invalid is set when the code gave no phone number; clientId is set when the
// client was found or added; neither is set when the code was good but no client came of it.
struct QrScanOutcome {
    std::optional<qint64> clientId;
    bool invalid = false;
    QrResolved resolved;
};

// Resolves the code, then finds the client by phone in the shop or adds it. Touches no widget.
QCoro::Task<QrScanOutcome> resolveQrClient(ProviderContainer& container, QString token, bool clientCode,
                                           qint64 shopId) {
    // Both references are used across the awaits, so the container has to outlive the task. The
    // token is taken by value and lives in the coroutine's own frame.
    DebtorsRepository& debtors = container.read(debtorsRepositoryProvider);
    ClientsRepository& clients = container.read(clientsRepositoryProvider);
    QrScanOutcome outcome;
    auto resolving = clientCode ? debtors.resolveClientQr(token) : debtors.resolveShopQr(token);
    const ApiResult<QrResolved> resolved = co_await std::move(resolving);
    // The phone is the key for both the lookup and the creation, so an answer without one counts
    // as a bad code, just like a failed request.
    if (resolved.isFailure() || !resolved.data().phoneNumber || resolved.data().phoneNumber->isEmpty()) {
        outcome.invalid = true;
        co_return outcome;
    }
    outcome.resolved = resolved.data();
    const QrResolved& r = outcome.resolved;
    const QString phone = *r.phoneNumber;
    // Two shops take part: shopId is the one that gains the client, r.shopId the one the code came
    // from.
    const ApiResult<std::optional<ClientCheckData>> found = co_await clients.checkClient(phone, shopId, r.shopId);
    // A failed check and a check that found nobody go on alike to the creation below; only a found
    // client ends the flow here.
    if (found.isSuccess() && found.data()) {
        outcome.clientId = found.data()->id;
        co_return outcome;
    }
    // The phone stands in for a missing or empty name, so the new client is not created nameless.
    const QString name = r.name && !r.name->isEmpty() ? *r.name : phone;
    const ApiResult<std::optional<ClientCheckData>> added =
        co_await clients.addClient(name, phone, shopId, std::nullopt, r.address.value_or(QString()), r.shopId);
    if (added.isSuccess() && added.data()) outcome.clientId = added.data()->id;
    co_return outcome;
}

// Asks for the code's text. Apply and the Enter key close the dialog with the trimmed text; Cancel
// closes it with no answer, which the opener reads as an empty text.
class EnterQrContent final : public DialogContent {
public:
    EnterQrContent() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* titleRow = new QHBoxLayout();
        titleRow->setSpacing(10);
        titleRow->addWidget(new IconWidget(
            icons::qrScanner, 24, [] { return AppColors::primaryColor(); }, this));
        title_ = plainLabel(u"dialogTitle"_s, this);
        titleRow->addWidget(title_, 1);
        column->addLayout(titleRow);
        column->addSpacing(14);
        text_ = plainLabel(u"body"_s, this, true);
        column->addWidget(text_);
        column->addSpacing(6);
        hint_ = plainLabel(u"caption"_s, this, true);
        column->addWidget(hint_);
        column->addSpacing(14);
        field_ = new QLineEdit(this);
        field_->setObjectName(u"qrField"_s);
        field_->setPlaceholderText(qrShopLinkBase + u"/sh/…"_s);
        column->addWidget(field_);
        column->addSpacing(22);
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"qrCancel"_s);
        apply_ = new AppButton(AppButton::Variant::Filled, this);
        apply_->setObjectName(u"qrApply"_s);
        row->addWidget(cancel_);
        row->addWidget(apply_);
        column->addLayout(row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(apply_, &QPushButton::clicked, this, [this] { closeDialog(field_->text().trimmed()); });
        connect(field_, &QLineEdit::returnPressed, this, [this] { closeDialog(field_->text().trimmed()); });
        // Runs last, as it sets texts on the labels and buttons made above.
        retranslate();
    }

    QLineEdit* field() const { return field_; }

protected:
    void retranslate() override {
        title_->setText(debtors_texts::scanQr());
        text_->setText(l10n::tr(u"Отсканируйте код с экрана \"Мой QR-код\" другого бизнеса",
                                u"Boshqa biznesning \"Mening QR kodim\" ekranidagi kodni skanerlang"));
        hint_->setText(l10n::tr(u"Введите ссылку или токен кода. Можно сканировать USB-сканером прямо на странице.",
                                u"Kod havolasini yoki tokenini kiriting. USB skaner bilan sahifada to'g'ridan-to'g'ri "
                                u"skanerlash ham mumkin."));
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        apply_->setText(l10n::tr(u"Применить", u"Qo'llash"));
    }

private:
    QLabel* title_;
    QLabel* text_;
    QLabel* hint_;
    QLineEdit* field_;
    AppButton* cancel_;
    AppButton* apply_;
};

}  // namespace

std::optional<QString> clientQrToken(const QString& text) {
    // Fewer than two segments cannot hold a marker and a token, so a lone "c" is no client code;
    // shopQrToken() then takes it as a bare token.
    const std::optional<QStringList> segments = qrPathSegments(text.trimmed());
    if (!segments || segments->size() < 2) return std::nullopt;
    return qrSegmentAfter(*segments, u"c");
}

std::optional<QString> shopQrToken(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (const std::optional<QStringList> segments = qrPathSegments(trimmed))
        if (std::optional<QString> token = qrSegmentAfter(*segments, u"sh")) return token;
    // A bare token has neither a slash nor a colon. This keeps other links and texts such as
    // "tel:998" from being sent as a shop token.
    if (!trimmed.contains(u'/') && !trimmed.contains(u':')) return trimmed;
    return std::nullopt;
}

QCoro::Task<void> handleScannedQr(QWidget* context, ProviderContainer& container, QString scanned) {
    QPointer<QWidget> page(context);
    // The client form goes first, so a link holding both, "sh/S1/c/C1", is resolved as client code
    // C1.
    std::optional<QString> token = clientQrToken(scanned);
    const bool clientCode = token.has_value();
    if (!token) token = shopQrToken(scanned);
    // A token is a path segment of the request: anything but the safe set is refused unsent.
    if (!token || !isSafeQrToken(*token)) {
        showError(context, qrInvalidText());
        co_return;
    }
    // Read after the token check: a bad code gets its toast even with no shop selected, while a
    // good code without a shop ends silently.
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    if (!shopId) co_return;
    auto resolving = resolveQrClient(container, *token, clientCode, *shopId);
    const QrScanOutcome outcome = co_await withLoading(context, std::move(resolving));
    // The page can be destroyed while the requests run, so from here on only the guarded pointer
    // is used.
    if (!page) co_return;
    if (outcome.invalid) {
        showError(page, qrInvalidText());
        co_return;
    }
    if (!outcome.clientId) {
        showError(page, l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"));
        co_return;
    }
    const QrResolved& r = outcome.resolved;
    const QString phone = r.phoneNumber.value_or(QString());
    // The client may just have been added, so the loaded client lists are out of date.
    invalidateClientLists(container);
    // Recorded before the push, so the request is already waiting when the client's page opens. It
    // is kept under the client's id and carries the shop the code came from.
    container.notifier(pendingDebtDialogProvider).request(*outcome.clientId, r.shopId);
    const QVariantMap extra{{u"name"_s, r.name && !r.name->isEmpty() ? *r.name : phone}, {u"phone"_s, phone}};
    container.read(navigatorProvider).push(clientProfileLocation(*outcome.clientId), extra);
}

QCoro::Task<void> showEnterQrDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    QPointer<QWidget> page(context);
    // Created only once a host is known, since without one nobody would take the content over.
    auto* content = new EnterQrContent();
    DialogOptions options;
    options.width = 460;
    options.initialFocus = content->field();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant answer = co_await dialog->result();
    const QString text = answer.toString();
    // An empty text stands for both Cancel and an empty field; neither reaches the scan flow, so
    // no toast appears.
    if (text.isEmpty() || !page) co_return;
    co_await handleScannedQr(page, container, text);
}
