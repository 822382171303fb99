/*
 * Loads the list of payment providers and acts on the service's answer to an order. The list comes
 * through the repository, which is built on the shared API client. An order's answer goes to
 * handlePaymentResult, which reports a failure, passes a link on to openPaymentLink, or shows a
 * success text.
 */
#include "features/subscriptions/subscriptions_controller.h"

#include "core/desktop/url_opener.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace subscriptions {

const ServiceProvider<SubscriptionsRepository> subscriptionsRepositoryProvider([](Ref ref) {
    return std::make_unique<SubscriptionsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<QList<PaymentProvider>> paymentProvidersProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<PaymentProvider>>> {
        SubscriptionsRepository& repository = ref.read(subscriptionsRepositoryProvider);
        const ApiResult<QList<PaymentProvider>> answer = co_await repository.getPaymentProviders();
        QList<PaymentProvider> usable;
        if (answer.isSuccess())
            for (const PaymentProvider& p : answer.data())
                if (p.isEnabled && !p.code.isEmpty()) usable.push_back(p);
        // Covers a failed request, an empty list and a list whose entries are all disabled or
        // without a code.
        if (usable.isEmpty()) usable = builtInPaymentProviders();
        co_return usable;
    });

bool openPaymentLink(ProviderContainer& container, const QString& link) {
    // Strict mode rejects a malformed link instead of repairing it.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return false;
    // The link comes from the service: only a web page is handed to the system, never a file
    // or another program's scheme.
    if (!isWebAddress(link)) return false;
    // An exception from the opener becomes false, so the caller can still show the link in an
    // error message.
    try {
        return container.read(urlOpenerProvider)(url);
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> handlePaymentResult(QWidget* context, ProviderContainer& container,
                                      ApiResult<settings::PaymentLink> result, QString paysys,
                                      std::optional<QString> successMessage) {
    // Turns null when the widget is destroyed, so toasts are skipped while the result is still
    // returned.
    QPointer<QWidget> view(context);
    if (result.isFailure()) {
        if (view) showError(view, localizedMessage(result.failure()));
        co_return false;
    }
    const settings::PaymentLink& answer = result.data();
    // An empty link counts as none and leads to the success text below.
    if (answer.link && !answer.link->isEmpty()) {
        const bool opened = openPaymentLink(container, *answer.link);
        if (!view) co_return opened;
        if (opened)
            showSuccess(view, l10n::tr(u"Страница оплаты открыта в браузере. После оплаты обновите данные.",
                                       u"To'lov sahifasi brauzerda ochildi. To'lovdan so'ng ma'lumotlarni yangilang."));
        else
            showError(view, l10n::tr(u"Не удалось открыть ссылку: ", u"Havolani ochib bo'lmadi: ") + *answer.link);
        co_return opened;
    }
    QString text;
    // The service's message comes first, then the caller's text; the default says "paid" only for
    // an internal paysys.
    if (answer.message)
        text = *answer.message;
    else if (successMessage)
        text = *successMessage;
    else if (PaySys::isInternal(paysys))
        text = l10n::tr(u"Успешно оплачено", u"Muvaffaqiyatli to'landi");
    else
        text = l10n::tr(u"Запрос успешно выполнен", u"So'rov muvaffaqiyatli bajarildi");
    if (view) showSuccess(view, text);
    co_return true;
}

}  // namespace subscriptions
