/*
 * Shows the form that edits the printer settings, alone in a settings section or inside a dialog.
 * The panel works on a draft, s_, copied from the provider when it is built; choices change the
 * draft and showState then repaints the widgets from it. Host and port are the exception: they
 * live in their line edits until current() merges them into a copy of the draft for saving or
 * testing. Refreshing, saving and testing run as coroutines that may outlive the panel, so each
 * checks its QPointer after an await before touching the panel again.
 */
#include "core/printer/printer_settings_panel.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/printer/printer_service.h"
#include "core/printer/transport/printer_transport.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Code points handed to glyphIcon; retranslate pairs the first four with the kind chips.
constexpr char16_t usbGlyph = 0xe1e0;
constexpr char16_t networkGlyph = 0xe8be;
constexpr char16_t cableGlyph = 0xe336;
constexpr char16_t pdfGlyph = 0xe415;
constexpr char16_t saveGlyph = 0xe161;

// The rates on offer. A stored rate outside this list, such as 4800, shows as no selection but
// stays in the draft until another is picked.
constexpr int panelBaudRates[] = {9600, 19200, 38400, 57600, 115200};
// The position in this array is the chip id, the page index in kindPages_ and the index of the
// texts and glyphs in retranslate. A change of order or length has to be made in all of them, and
// in the literal counts of 4.
constexpr PrinterKind panelKinds[] = {PrinterKind::windows, PrinterKind::network, PrinterKind::serial,
                                      PrinterKind::system};

// Made without text: retranslate fills it in, so a language switch goes through the same path as
// the first display.
QLabel* panelHeading(QWidget* parent) {
    QLabel* l = plainLabel(QString(), parent);
    l->setFont(theme::uiFont(14, QFont::DemiBold));
    return l;
}

QLabel* panelHint(QWidget* parent) { return plainLabel(u"hint"_s, parent, true); }

// A single choice of chips; a chip's id is its index.
QButtonGroup* panelSegments(QWidget* parent, QBoxLayout* column, int count) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    auto* row = new FlowLayout(nullptr, 6, 6);
    for (int i = 0; i < count; ++i) {
        auto* chip = new AppButton(AppButton::Variant::Chip, parent);
        chip->setCheckable(true);
        // The id is given explicitly because QButtonGroup would otherwise hand out negative ids,
        // and the click handlers use the id as an index.
        group->addButton(chip, i);
        row->addWidget(chip);
    }
    column->addLayout(row);
    return group;
}

int kindIndex(PrinterKind kind) {
    for (int i = 0; i < 4; ++i)
        if (panelKinds[i] == kind) return i;
    // A kind not found in the list falls back to the last position, which is the system kind.
    return 3;
}
}  // namespace

const ServiceProvider<PrinterDevices> printerDevicesProvider([](Ref) { return std::make_unique<PrinterDevices>(); });

PrinterDevices::~PrinterDevices() = default;

QCoro::Task<QStringList> PrinterDevices::printers(Clock& clock) {
    QStringList names = co_await SpoolerTransport::listPrinters(clock);
    co_return names;
}

QCoro::Task<std::optional<QString>> PrinterDevices::defaultPrinter(Clock& clock) {
    std::optional<QString> name = co_await SpoolerTransport::defaultPrinter(clock);
    co_return name;
}

QCoro::Task<QStringList> PrinterDevices::ports(Clock& clock) {
    QStringList names = co_await SerialPortTransport::listPorts(clock);
    co_return names;
}

// The provider is read once, so later changes to it do not reach an open panel. The signals are
// connected after the fields have their first texts, so filling them does not run the handlers on
// a half-built panel.
PrinterSettingsPanel::PrinterSettingsPanel(ProviderContainer& container, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent),
      container_(container),
      onSaved_(std::move(onSaved)),
      s_(container.read(printerSettingsProvider)) {
    setObjectName(u"printerSettingsPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    kindTitle_ = panelHeading(this);
    column->addWidget(kindTitle_);
    kind_ = panelSegments(this, column, 4);

    // The fields of each kind, one page per kind; a hidden page takes no room.
    auto* kindFields = new QWidget(this);
    auto* kindColumn = new QVBoxLayout(kindFields);
    kindColumn->setContentsMargins(0, 0, 0, 0);
    {
        auto* page = new QWidget(kindFields);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 4, 0, 0);
        auto* row = new QHBoxLayout();
        printerBox_ = new QComboBox(page);
        printerBox_->setObjectName(u"printerBox"_s);
        // The box is sized for 12 characters rather than for its longest entry, so a long printer
        // name cannot stretch the panel.
        printerBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        printerBox_->setMinimumContentsLength(12);
        printerRefresh_ = iconButton(icons::refresh, u"printerRefresh"_s, page);
        row->addWidget(printerBox_, 1);
        row->addWidget(printerRefresh_);
        v->addLayout(row);
        windowsHint_ = panelHint(page);
        v->addWidget(windowsHint_);
        kindColumn->addWidget(page);
        // Pages must be appended in the order of panelKinds, as showState picks the visible one by
        // index.
        kindPages_ << page;
    }
    {
        auto* page = new QWidget(kindFields);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 4, 0, 0);
        auto* row = new QHBoxLayout();
        host_ = new QLineEdit(page);
        host_->setObjectName(u"printerHost"_s);
        // The saved host is put in once. From here on the line edit holds the live value, and
        // s_.host keeps the old one.
        host_->setText(s_.host);
        port_ = new QLineEdit(page);
        port_->setObjectName(u"printerPort"_s);
        port_->setFixedWidth(110);
        port_->setText(QString::number(s_.port));
        // Only digits can be typed, but the validator knows no range: an empty field and 99999
        // both pass, and current() deals with them.
        port_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), port_));
        port_->setInputMethodHints(Qt::ImhDigitsOnly);
        row->addWidget(host_, 1);
        row->addWidget(port_);
        v->addLayout(row);
        networkHint_ = panelHint(page);
        v->addWidget(networkHint_);
        kindColumn->addWidget(page);
        kindPages_ << page;
    }
    {
        auto* page = new QWidget(kindFields);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 4, 0, 0);
        auto* row = new QHBoxLayout();
        portBox_ = new QComboBox(page);
        portBox_->setObjectName(u"comPortBox"_s);
        portBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        portBox_->setMinimumContentsLength(8);
        baudBox_ = new QComboBox(page);
        baudBox_->setObjectName(u"baudBox"_s);
        baudBox_->setFixedWidth(140);
        // The rate is also stored as item data, so selecting and reading it back work on the
        // number rather than on the displayed text.
        for (int rate : panelBaudRates) baudBox_->addItem(QString::number(rate), rate);
        portRefresh_ = iconButton(icons::refresh, u"comPortRefresh"_s, page);
        row->addWidget(portBox_, 1);
        row->addWidget(baudBox_);
        row->addWidget(portRefresh_);
        v->addLayout(row);
        noPorts_ = panelHint(page);
        v->addWidget(noPorts_);
        kindColumn->addWidget(page);
        kindPages_ << page;
    }
    {
        auto* page = new QWidget(kindFields);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 4, 0, 0);
        systemHint_ = panelHint(page);
        v->addWidget(systemHint_);
        kindColumn->addWidget(page);
        kindPages_ << page;
    }
    column->addWidget(kindFields);

    // Everything that matters for receipt paper sits in one widget, so showState can hide it in
    // one step for the system kind.
    thermal_ = new QWidget(this);
    {
        auto* v = new QVBoxLayout(thermal_);
        v->setContentsMargins(0, 8, 0, 0);
        v->setSpacing(8);
        widthTitle_ = panelHeading(thermal_);
        v->addWidget(widthTitle_);
        width_ = panelSegments(thermal_, v, 2);
        // These two labels are the same in both languages and are therefore set here, not in
        // retranslate.
        width_->button(0)->setText(u"58 mm"_s);
        width_->button(1)->setText(u"80 mm"_s);
        v->addSpacing(4);
        layoutTitle_ = panelHeading(thermal_);
        v->addWidget(layoutTitle_);
        layout_ = panelSegments(thermal_, v, 2);
        layoutHint_ = panelHint(thermal_);
        v->addWidget(layoutHint_);
        v->addSpacing(4);
        raster_ = new QCheckBox(thermal_);
        raster_->setObjectName(u"rasterSwitch"_s);
        raster_->setFont(theme::uiFont(14, QFont::DemiBold));
        v->addWidget(raster_);
        rasterLine_ = panelHint(thermal_);
        rasterLine_->setContentsMargins(24, 0, 0, 0);
        v->addWidget(rasterLine_);
    }
    column->addWidget(thermal_);

    column->addSpacing(8);
    auto* buttons = new FlowLayout(nullptr, 8, 8);
    save_ = new AppButton(AppButton::Variant::Filled, this);
    save_->setObjectName(u"printerSave"_s);
    save_->setMinimumHeight(44);
    test_ = new AppButton(AppButton::Variant::Outlined, this);
    test_->setObjectName(u"printerTest"_s);
    test_->setMinimumHeight(44);
    buttons->addWidget(save_);
    buttons->addWidget(test_);
    column->addLayout(buttons);
    column->addStretch(1);

    // idClicked reports the user's clicks and not setChecked, so showState can check chips without
    // coming back here.
    connect(kind_, &QButtonGroup::idClicked, this, [this](int id) { change({.kind = panelKinds[id]}); });
    connect(width_, &QButtonGroup::idClicked, this, [this](int id) { change({.paperWidthMm = id == 1 ? 80 : 58}); });
    connect(layout_, &QButtonGroup::idClicked, this,
            [this](int id) { change({.receiptLayout = id == 1 ? ReceiptLayout::table : ReceiptLayout::list}); });
    // Unlike idClicked, toggled also fires when code changes the box, which is why showState
    // blocks this widget's signals.
    connect(raster_, &QCheckBox::toggled, this, [this](bool on) { change({.rasterReceipt = on}); });
    // The name goes into the draft first, then the paper width the shop remembers for that
    // printer, and the form is repainted once with both.
    connect(printerBox_, &QComboBox::activated, this, [this](int index) {
        const QString name = printerBox_->itemText(index);
        s_ = s_.copyWith({.printerName = name});
        applyRemembered(name);
        showState();
    });
    connect(portBox_, &QComboBox::activated, this, [this](int index) {
        const QString name = portBox_->itemText(index);
        s_ = s_.copyWith({.comPort = name});
        applyRemembered(name);
        showState();
    });
    // The rate comes from the item data set when the box was filled.
    connect(baudBox_, &QComboBox::activated, this,
            [this](int index) { change({.baudRate = baudBox_->itemData(index).toInt()}); });
    // The test button follows what is typed.
    connect(host_, &QLineEdit::textChanged, this, [this] { showState(); });
    connect(port_, &QLineEdit::textChanged, this, [this] { showState(); });
    connect(printerRefresh_, &QToolButton::clicked, this, [this] { refresh(); });
    connect(portRefresh_, &QToolButton::clicked, this, [this] { refresh(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(test_, &QPushButton::clicked, this, [this] { runTest(); });

    // This has to wait until all widgets exist, since retranslate and showState reach into nearly
    // all of them. refresh comes last and starts filling the still empty printer and port lists.
    retranslate();
    showState();
    refresh();
}

PrinterSettingsPanel::~PrinterSettingsPanel() = default;

// Gives the draft with the typed host and port merged in and leaves s_ untouched. An empty field,
// 0, 70000 or a number too long for int all become the default port 9100, so for the network kind
// isConfigured on this result depends on the host alone.
PrinterSettings PrinterSettingsPanel::current() const {
    bool ok = false;
    const int port = port_->text().trimmed().toInt(&ok);
    // Out of range either way: below 1, or above 65535 where the socket would cut it to 16 bits.
    const bool usable = ok && port >= 1 && port <= 65535;
    return s_.copyWith({.host = host_->text().trimmed(), .port = usable ? port : PrinterSettings::defaultPort});
}

// The common path for a choice that needs no lookup: update the draft, then repaint. Nothing is
// stored until save.
void PrinterSettingsPanel::change(const PrinterSettingsPatch& patch) {
    s_ = s_.copyWith(patch);
    showState();
}

// Takes over the width the shop recorded under this name. An unknown name or another paper size,
// such as "A4", leaves the width alone. It runs when the user picks a device and not when refresh
// brings new records, so opening the panel does not override the saved width.
void PrinterSettingsPanel::applyRemembered(const QString& name) {
    const auto it = remembered_.constFind(name);
    if (it == remembered_.constEnd()) return;
    if (it->paperSize == u"80mm")
        s_ = s_.copyWith({.paperWidthMm = 80});
    else if (it->paperSize == u"58mm")
        s_ = s_.copyWith({.paperWidthMm = 58});
}

void PrinterSettingsPanel::refresh() {
    // One refresh at a time: a second click is dropped until the running one has delivered its
    // lists.
    if (refreshing_) return;
    refreshing_ = true;
    showState();
    // The lambda captures nothing on purpose. It is destroyed when refresh returns, while the
    // coroutine may still be waiting; parameters are kept in the coroutine's own frame, captures
    // would be lost with the lambda.
    auto run = [](QPointer<PrinterSettingsPanel> self, ProviderContainer& c) -> QCoro::Task<void> {
        Clock& clock = c.clock();
        PrinterDevices& devices = c.read(printerDevicesProvider);
        // Each list comes from a worker: the page (and the container with it) may be gone when
        // it lands, so nothing of either is touched before the page is known to be there.
        const QStringList printers = co_await devices.printers(clock);
        if (!self) co_return;
        const QStringList ports = co_await devices.ports(clock);
        if (!self) co_return;
        const std::optional<QString> fallback = co_await devices.defaultPrinter(clock);
        if (!self) co_return;
        // The container is used again only after the check above, because it may have gone
        // together with the panel.
        const qint64 shopId = c.read(localStorageProvider).getSelectedShopId();
        RequestClient& client = c.read(apiClientProvider).client();
        const QHash<QString, ShopPrinterInfo> remembered = co_await ShopPrinterApi::fetch(client, shopId);
        if (!self) co_return;
        // The results are held in locals and handed over together, so the old lists stay on show
        // until everything has arrived. Choices the user made meanwhile are in s_ and are kept.
        self->refreshing_ = false;
        self->printers_ = printers;
        self->comPorts_ = ports;
        self->remembered_ = remembered;
        // The system's default printer is suggested only if the windows kind is chosen, no name is
        // set yet and the list contains it. A name that is already set is left alone even if its
        // printer is not listed now.
        if (self->s_.kind == PrinterKind::windows && self->s_.printerName.isEmpty() && fallback &&
            printers.contains(*fallback))
            self->s_ = self->s_.copyWith({.printerName = *fallback});
        self->showState();
    };
    spawn(run(this, container_), this);
}

void PrinterSettingsPanel::save() {
    auto run = [](QPointer<PrinterSettingsPanel> self, ProviderContainer& c, PrinterSettings s) -> QCoro::Task<void> {
        // The shop hears of the printer as the write starts: once it lands, the page (and the
        // container with it) may be gone.
        QCoro::Task<bool> storing = c.notifier(printerSettingsProvider).save(s);
        PrinterService::rememberOnShop(c, s);
        const bool stored = co_await std::move(storing);
        if (!stored) qDebug().noquote() << u"Printer settings were not stored"_s;
        if (!self) co_return;
        showSuccess(self, l10n::tr(u"Сохранено", u"Saqlandi"));
        // The callback is empty in the settings section, and calling an empty std::function
        // throws. It comes last because the dialog's callback closes the dialog that holds this
        // panel.
        if (self->onSaved_) self->onSaved_();
    };
    // current() is evaluated at the click, so edits made while the write is running do not change
    // what is stored.
    spawn(run(this, container_, current()), this);
}

// Prints with the values in the form, saved or not, so a printer can be tried before it is stored.
// testing_ blocks a second run until the first is done.
void PrinterSettingsPanel::runTest() {
    if (testing_) return;
    testing_ = true;
    showState();
    auto run = [](QPointer<PrinterSettingsPanel> self, ProviderContainer& c, PrinterSettings s) -> QCoro::Task<void> {
        co_await printTestPage(c, self, s);
        // The panel may have been closed during printing; then there is no flag to reset and no
        // button to wake.
        if (!self) co_return;
        self->testing_ = false;
        self->showState();
    };
    spawn(run(this, container_, current()), this);
}

// Paints the form from s_, the device lists and the two busy flags. It leaves the host and port
// fields alone: it runs on each change of their text, and writing to them here would disturb the
// typing.
void PrinterSettingsPanel::showState() {
    // Without the blocker, setChecked below could emit toggled, and change would call showState
    // again from inside itself.
    const QSignalBlocker b1(raster_);
    kind_->button(kindIndex(s_.kind))->setChecked(true);
    for (int i = 0; i < kindPages_.size(); ++i) kindPages_[i]->setVisible(i == kindIndex(s_.kind));

    // The box is refilled only if the list differs, since this runs on each keystroke in the
    // network fields. Names are compared only when the counts match, so itemText(i) and
    // printers_[i] are both in range.
    if (printerBox_->count() != printers_.size() || [&] {
            for (int i = 0; i < printers_.size(); ++i)
                if (printerBox_->itemText(i) != printers_[i]) return true;
            return false;
        }()) {
        printerBox_->clear();
        printerBox_->addItems(printers_);
    }
    // A saved printer that is not in the list gives -1: the box shows its placeholder, and the
    // draft still holds the name.
    printerBox_->setCurrentIndex(printers_.indexOf(s_.printerName));
    if (portBox_->count() != comPorts_.size()) {
        portBox_->clear();
        portBox_->addItems(comPorts_);
    }
    portBox_->setCurrentIndex(comPorts_.indexOf(s_.comPort));
    // It stays -1 for a rate the box does not offer, which clears the selection instead of showing
    // a wrong rate.
    int baudIndex = -1;
    for (int i = 0; i < baudBox_->count(); ++i)
        if (baudBox_->itemData(i).toInt() == s_.baudRate) baudIndex = i;
    baudBox_->setCurrentIndex(baudIndex);
    // While a refresh is running an empty list proves nothing yet, so the message waits until it
    // ends.
    noPorts_->setVisible(comPorts_.isEmpty() && !refreshing_);
    const QColor ink = AppTheme::colors().onSurface;
    for (QToolButton* b : {printerRefresh_, portRefresh_}) {
        b->setEnabled(!refreshing_);
        b->setIcon(glyphIcon(refreshing_ ? icons::hourglass : icons::refresh, ink, 22));
    }

    // The system kind prints on A4 through the print dialog, where roll width, receipt layout and
    // raster mode have no use.
    thermal_->setVisible(s_.kind != PrinterKind::system);
    width_->button(s_.paperWidthMm == 80 ? 1 : 0)->setChecked(true);
    layout_->button(s_.receiptLayout == ReceiptLayout::table ? 1 : 0)->setChecked(true);
    // The layout applies to raster receipts. With raster off the chips are disabled but the choice
    // stays checked and in the draft, so it returns when raster is switched on.
    for (QAbstractButton* b : layout_->buttons()) b->setEnabled(s_.rasterReceipt);
    raster_->setChecked(s_.rasterReceipt);
    layoutHint_->setText(
        s_.rasterReceipt
            ? l10n::tr(
                  u"Список: каждый товар отдельной строкой. Таблица: количество, цена и сумма в отдельных столбцах.",
                  u"Ro'yxat: har mahsulot alohida qatorda. Jadval: Soni, Narx va Summa alohida ustunlarda.")
            : l10n::tr(u"Таблица доступна только при печати чека картинкой.",
                       u"Jadval faqat chekni rasm sifatida chop etishda ishlaydi."));

    // Saving needs no usable target: with none configured, receiptOnA4() sends receipts to the A4
    // dialog.
    save_->setEnabled(true);
    test_->setBusy(testing_);
    // This asks current() and not s_, since a host being typed is not in the draft yet.
    test_->setEnabled(!testing_ && current().isConfigured());
}

// Sets the texts that depend on the language and the icons that depend on the theme. The icons are
// drawn in a fixed colour, so they have to be made anew when the theme changes.
void PrinterSettingsPanel::retranslate() {
    const QColor ink = AppTheme::colors().onSurface;
    kindTitle_->setText(l10n::tr(u"Тип подключения", u"Ulanish turi"));
#if defined(Q_OS_WIN)
    const QString spooler = u"USB / Windows"_s;
#else
    // The spooler's printers here are the print system's queues.
    const QString spooler = u"USB / CUPS"_s;
#endif
    // Both arrays follow the order of panelKinds.
    const QString kindTexts[] = {spooler, l10n::tr(u"Сеть (IP)", u"Tarmoq (IP)"), u"COM"_s, u"A4 / PDF"_s};
    const char16_t kindGlyphs[] = {usbGlyph, networkGlyph, cableGlyph, pdfGlyph};
    for (int i = 0; i < 4; ++i) {
        kind_->button(i)->setText(kindTexts[i]);
        kind_->button(i)->setIcon(glyphIcon(kindGlyphs[i], ink, 18));
    }
    printerBox_->setPlaceholderText(l10n::tr(u"Принтер", u"Printer"));
    printerBox_->setToolTip(l10n::tr(u"Принтер", u"Printer"));
    printerRefresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    windowsHint_->setText(l10n::tr(
        u"Должен быть установлен драйвер термопринтера (или \"Generic / Text Only\"). Чек отправляется в RAW ESC/POS.",
        u"Termal printer drayveri (yoki \"Generic / Text Only\") o'rnatilgan bo'lishi kerak. Chek RAW ESC/POS bilan "
        u"yuboriladi."));
    host_->setPlaceholderText(l10n::tr(u"IP-адрес", u"IP manzil") + u" (192.168.1.100)"_s);
    host_->setToolTip(l10n::tr(u"IP-адрес", u"IP manzil"));
    port_->setPlaceholderText(l10n::tr(u"Порт", u"Port"));
    port_->setToolTip(l10n::tr(u"Порт", u"Port"));
    networkHint_->setText(l10n::tr(u"Обычно порт 9100 (RAW).", u"Odatda port 9100 (RAW)."));
    portBox_->setPlaceholderText(l10n::tr(u"COM-порт", u"COM port"));
    portBox_->setToolTip(l10n::tr(u"COM-порт", u"COM port"));
    baudBox_->setPlaceholderText(l10n::tr(u"Скорость (baud)", u"Tezlik (baud)"));
    baudBox_->setToolTip(l10n::tr(u"Скорость (baud)", u"Tezlik (baud)"));
    portRefresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    noPorts_->setText(l10n::tr(u"COM-порты не найдены", u"COM port topilmadi"));
#if defined(Q_OS_WIN)
    systemHint_->setText(l10n::tr(
        u"Чек печатается на A4 в двух экземплярах (магазин + клиент). Принтер выбирается в окне печати Windows.",
        u"Chek A4 varag'iga ikki nusxada (do'kon + mijoz) chiqadi. Printer Windows chop etish oynasida tanlanadi."));
#else
    // The system's printers are the print system's (CUPS) queues, picked in the print dialog.
    systemHint_->setText(
        l10n::tr(u"Чек печатается на A4 в двух экземплярах (магазин + клиент). Принтер выбирается в окне печати.",
                 u"Chek A4 varag'iga ikki nusxada (do'kon + mijoz) chiqadi. Printer chop etish oynasida tanlanadi."));
#endif
    widthTitle_->setText(l10n::tr(u"Ширина бумаги", u"Qog'oz eni"));
    layoutTitle_->setText(l10n::tr(u"Вид чека покупки", u"Xarid cheki shakli"));
    layout_->button(0)->setText(l10n::tr(u"Список", u"Ro'yxat"));
    layout_->button(0)->setIcon(glyphIcon(icons::list, ink, 18));
    layout_->button(1)->setText(l10n::tr(u"Таблица", u"Jadval"));
    layout_->button(1)->setIcon(glyphIcon(icons::table, ink, 18));
    raster_->setText(l10n::tr(u"Печатать чек картинкой", u"Chekni rasm sifatida chop etish"));
    rasterLine_->setText(l10n::tr(
        u"Шрифтом приложения, со всеми буквами. Если выключить — текстовый режим принтера (быстрее, для старых "
        u"принтеров).",
        u"Ilova shriftida, barcha harflar bilan. O'chirilsa — printerning matn rejimi (tezroq, eski printerlar "
        u"uchun)."));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    save_->setIcon(glyphIcon(saveGlyph, Qt::white, 18));
    test_->setText(l10n::tr(u"Тестовый чек", u"Sinov cheki"));
    test_->setIcon(glyphIcon(icons::receipt, AppColors::primaryColor(), 18));
    // The layout hint and the refresh icons depend on the state as well, so they are set in
    // showState, which has to run after a change of language or theme too.
    showState();
}

void PrinterSettingsPanel::changeEvent(QEvent* event) {
    // StyleChange is handled along with the language because the icon colours come from AppTheme.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) retranslate();
    QWidget::changeEvent(event);
}

// ---- the dialog and the settings section ----

namespace {
// Puts the panel in a scroll area with a title above and a close button below. A save closes the
// dialog with true, while the close button passes no result.
class PrinterDialogContent final : public DialogContent {
public:
    explicit PrinterDialogContent(ProviderContainer& container) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The panel is made without a parent; setWidget below hands it to the scroll area, which
        // then owns it.
        panel = new PrinterSettingsPanel(container, [this] { closeDialog(true); });
        scroll->setWidget(panel);
        scroll->viewport()->setAutoFillBackground(false);
        // This must follow setWidget, which switches the widget's background filling on.
        panel->setAutoFillBackground(false);
        scroll->setMinimumWidth(460);
        // The height follows the panel up to 560: a panel of 420 gets 420, one of 700 gets 560 and
        // scrolls.
        scroll->setMinimumHeight(std::min(560, panel->sizeHint().height()));
        column->addWidget(scroll, 1);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        close = new AppButton(AppButton::Variant::Text, this);
        close->setObjectName(u"printerDialogClose"_s);
        row->addWidget(close);
        column->addLayout(row);
        connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
        // The class is final, so this call from the constructor reaches the override below.
        retranslate();
    }
    PrinterSettingsPanel* panel;
    AppButton* close;

protected:
    void retranslate() override {
        title_->setText(l10n::tr(u"Принтер", u"Printer"));
        close->setText(l10n::tr(u"Закрыть", u"Yopish"));
    }

private:
    QLabel* title_;
};

// The same panel inside a card, for a settings page.
class PrinterSettingsSection final : public CardFrame {
public:
    explicit PrinterSettingsSection(ProviderContainer& container) {
        setObjectName(u"printerSettingsSection"_s);
        title_ = plainLabel(u"heading"_s, this);
        body()->addWidget(title_);
        // The empty callback means that a save leaves the section open and just shows its message.
        body()->addWidget(new PrinterSettingsPanel(container, {}, this));
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override {
        // The title has no icon, so a change of style needs nothing here; the panel handles its
        // own change events.
        if (event->type() == QEvent::LanguageChange) retranslate();
        CardFrame::changeEvent(event);
    }

private:
    void retranslate() { title_->setText(l10n::tr(u"Принтер", u"Printer")); }
    QLabel* title_;
};
}  // namespace

// Returns null if no overlay host is found for context or if the host does not open the dialog, so
// callers have to check.
OverlayDialog* showPrinterSettingsDialog(ProviderContainer& container, QWidget* context) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    // The content is made after the host check, so the early return leaves no widget without an
    // owner.
    auto* content = new PrinterDialogContent(container);
    DialogOptions options;
    options.dismissible = true;
    // The padding is added on both sides to keep 560 for the content: a padding of 24 would give
    // 608.
    options.maxWidth = 560 + 2 * options.padding;
    options.width = 560 + 2 * options.padding;
    OverlayDialog* dialog = host->open(content, options);
    if (dialog) dialog->setObjectName(u"printerSettingsDialog"_s);
    return dialog;
}

// The section has no parent yet: the caller has to place it in a layout or otherwise take
// ownership.
QWidget* makePrinterSettingsSection(ProviderContainer& container) { return new PrinterSettingsSection(container); }
