#include "features/shop/presentation/shop_form_dialog.h"

#include "router/placeholder_page.h"
#include "shared/l10n/l10n.h"

// The form itself comes with shop management; until then the dialog only says so.
QCoro::Task<void> showCreateShopDialog(QWidget* context) {
    co_await showPlaceholderDialog(context, l10n::tr(u"Мои бизнесы", u"Mening bizneslarim"));
}
