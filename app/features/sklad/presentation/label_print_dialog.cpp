/*
 * Draws product codes as SVG pictures and PDF bars, and runs the dialog that prints price labels.
 * A barcode is first reduced to runs of black modules, which the SVG and the PDF page each scale
 * to their own width. In the dialog the copies field, the price box and the printer settings are
 * read once when printing starts; the job then goes out as a PDF for the system printer or through
 * printLabel for the other kinds. Printing suspends, so the content checks that it still exists
 * before touching its widgets again, and it closes itself after a successful print.
 */
#include "features/sklad/presentation/label_print_dialog.h"

#include "core/printer/label_bitmap.h"
#include "core/printer/pdf_kit.h"
#include "core/printer/printer_service.h"
#include "core/printer/printer_settings.h"
#include "core/printer/printer_settings_panel.h"
#include "core/printer/product_label_escpos_builder.h"
#include "core/printer/receipt_pdf_builder.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/display_text.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace labelprint {

// The black runs of a one-row barcode as (first module, modules), and the modules across.
struct Bars {
    // The divisor that turns a drawing width into the width of one module. bars() hands out no
    // value below 1, so callers divide by it without a check.
    int modules = 0;
    QList<QPair<int, int>> runs;
};

// The check digit decides, not the length alone: 478000000001 weighs 4 + 7·3 + 8 + 1·3 = 36, so 4
// completes it, and 4780000000014 is EAN-13 while 4780000000015 goes out as Code 128 with its
// digits unchanged. The SVG and the PDF page both ask here, so they agree on the symbology.
BarcodeSymbology symbologyOf(const QString& code) {
    return ProductLabelEscposBuilder::isValidEan13(code) ? BarcodeSymbology::ean13 : BarcodeSymbology::code128;
}

// Has the barcode drawn one dot per module and one dot high, then scans that row from left to
// right. None when the code cannot be encoded or the row holds nothing black, which callers take
// as "show the text without bars" or "no picture".
std::optional<Bars> bars(BarcodeSymbology symbology, const QString& code) {
    const std::optional<ModuleCount> count = LabelBitmap::moduleCount(symbology, code);
    const std::optional<LabelBitmap> bitmap = LabelBitmap::fromBarcode(symbology, code, 1, 1);
    if (!count || !bitmap || count->columns <= 0) return std::nullopt;
    Bars out;
    out.modules = count->columns;
    for (int x = 0; x < out.modules;) {
        if (!bitmap->isBlack(x, 0)) {
            ++x;
            continue;
        }
        // The run reaches up to the first white module or the right edge: black at 0, 2 and 3
        // gives (0, 1) and (2, 2). Joined modules become one rectangle, so no hairline can show
        // between them when the width of a module is a fraction.
        const int start = x;
        while (x < out.modules && bitmap->isBlack(x, 0)) ++x;
        out.runs << qMakePair(start, x - start);
    }
    if (out.runs.isEmpty()) return std::nullopt;
    return out;
}

// QString::number ignores the locale, so the decimal separator is the dot SVG requires. Seven
// significant digits are kept: 260 / 95 becomes 2.736842.
QString number(double v) { return QString::number(v, 'g', 7); }

// The viewBox repeats the size, so one drawing unit is one pixel at the nominal size and the
// renderer's default size is width × height. The element is left open: each caller appends its
// shapes and the closing tag.
QString svgOpen(int width, int height) {
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"_s.arg(width)
        .arg(height);
}

QString svgRect(double x, double y, double w, double h) {
    return u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#000000\"/>"_s.arg(number(x), number(y),
                                                                                          number(w), number(h));
}

// The description of the printer a label goes to.
QString printerLine(const PrinterSettings& s) {
    // The system printer needs no device data, so it is exempt from the configured check and gets
    // its own text below. Any other kind without its settings stops here, before an empty host,
    // port or name could be shown.
    if (!s.isConfigured() && s.kind != PrinterKind::system)
        return l10n::uzRu(u"Printer sozlanmagan", u"Принтер не настроен");
    QString device;
    switch (s.kind) {
    case PrinterKind::system: device = l10n::uzRu(u"Tizim printeri (PDF)", u"Системный принтер (PDF)"); break;
    case PrinterKind::network: device = s.host; break;
    case PrinterKind::serial: device = s.comPort; break;
    case PrinterKind::windows: device = s.printerName; break;
    }
    // The label width has its own setting; while that is unset, the general paper width stands in
    // for it.
    return device + u" · "_s + QString::number(s.labelPaperWidthMm.value_or(s.paperWidthMm)) + u" mm"_s;
}

// An SVG on a white rounded background, kept to its aspect ratio.
class SvgPicture : public QWidget {
public:
    // The SVG is parsed once here; painting merely scales the result.
    SvgPicture(const QString& svg, QSize size, QWidget* parent)
        : QWidget(parent), renderer_(svg.toUtf8()), size_(size) {
        // As wide as size where the row allows, narrower (and the picture smaller) where not.
        setFixedHeight(size.height());
        // A 260 × 72 barcode may shrink to 72 wide, while a square 84 × 84 code keeps its full
        // width, because there the smaller side equals the width.
        setMinimumWidth(std::min(size.width(), size.height()));
        setMaximumWidth(size.width());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Gives the picture its size even when no layout manages it, for example when it has no
        // parent and is grabbed into an image.
        resize(size);
    }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        QSizeF picture = renderer_.defaultSize();
        // Four pixels stay free on each side. A 260 × 72 picture in a box of its own size gets 252
        // × 64; the height is the tighter limit (64 / 72), so it is drawn about 231 × 64 and
        // centred.
        picture.scale(QSizeF(rect().adjusted(4, 4, -4, -4).size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - picture.width()) / 2, (height() - picture.height()) / 2), picture);
        renderer_.render(&p, target);
    }

private:
    QSvgRenderer renderer_;
    QSize size_;
};

// The label as it will come out: black on white whatever the theme, so it is painted here. Its
// accessible name holds the lines it shows.
class Preview : public QWidget {
public:
    // The bars are made from the code as passed in, while the text shown goes through displayText.
    // When no barcode can be drawn, barcode_ stays null and the code appears as a line of text in
    // its place.
    Preview(const QString& name, const QString& code, QWidget* parent)
        : QWidget(parent), name_(format::displayText(name)), code_(format::displayText(code)) {
        if (const std::optional<QString> svg = productBarcodeSvg(code))
            barcode_ = std::make_unique<QSvgRenderer>(svg->toUtf8());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setPrice(std::nullopt);
    }
    // The price adds a line to the height, so the layout has to ask for the size hint again and a
    // repaint alone would not do. The accessible name is rebuilt here too, since painted text is
    // otherwise invisible to assistive tools.
    void setPrice(std::optional<QString> price) {
        price_ = std::move(price);
        QStringList lines{name_, code_};
        if (price_) lines << *price_;
        setAccessibleName(lines.join(u'\n'));
        updateGeometry();
        update();
    }
    // Adds up the same blocks and gaps that paintEvent walks through with y; a change to one has
    // to be made in the other, or the last line is cut off. With a name 20 high and a barcode but
    // no price it is 14 + 20 + 8 + 72 + 14 = 128.
    QSize sizeHint() const override {
        int h = pad + nameHeight() + gap + (barcode_ ? 72 : QFontMetrics(codeFont()).height());
        if (price_) h += gap + QFontMetrics(priceFont()).height();
        return {400, h + pad};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFFD9D9D9), 1));
        p.setBrush(Qt::white);
        // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp
        // under antialiasing and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(Qt::black);
        const QRect inner = rect().adjusted(pad, pad, -pad, -pad);
        int y = inner.top();
        p.setFont(nameFont());
        p.drawText(QRect(inner.left(), y, inner.width(), nameHeight()),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name_);
        y += nameHeight() + gap;
        if (barcode_) {
            QSizeF picture = barcode_->defaultSize();
            // The height of 72 is the limit once the inner width is at least 260: at 372 the
            // picture stays 260 wide and starts 56 from the inner left edge.
            picture.scale(QSizeF(inner.width(), 72), Qt::KeepAspectRatio);
            barcode_->render(&p, QRectF(inner.left() + (inner.width() - picture.width()) / 2, y, picture.width(), 72));
            y += 72;
        } else {
            p.setFont(codeFont());
            const int h = QFontMetrics(codeFont()).height();
            p.drawText(QRect(inner.left(), y, inner.width(), h), Qt::AlignHCenter | Qt::AlignTop, code_);
            y += h;
        }
        if (price_) {
            p.setFont(priceFont());
            p.drawText(QRect(inner.left(), y + gap, inner.width(), QFontMetrics(priceFont()).height()),
                       Qt::AlignHCenter | Qt::AlignTop, *price_);
        }
    }

private:
    static constexpr int pad = 14;
    static constexpr int gap = 8;
    static QFont nameFont() { return theme::uiFont(14, QFont::DemiBold); }
    static QFont codeFont() { return theme::uiFont(14); }
    static QFont priceFont() { return theme::uiFont(16, QFont::Bold); }
    // At most two lines of the name.
    int nameHeight() const {
        const QFontMetrics fm(nameFont());
        // A width of 0 counts as the 400 of the size hint, which leaves 372 for the text; the
        // floor of 40 keeps the wrapping width positive in a very narrow widget.
        const int width = std::max(40, (this->width() > 0 ? this->width() : 400) - 2 * pad);
        const int wrapped = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, name_).height();
        // The tall rectangle above lets the name wrap freely to measure it, and this caps the
        // result at two lines. drawText clips to its rectangle, so further lines are not shown.
        return std::min(wrapped, fm.lineSpacing() * 2);
    }

    QString name_;
    QString code_;
    std::optional<QString> price_;
    std::unique_ptr<QSvgRenderer> barcode_;
};

// Fills the box from both ends: the name goes to the top, the price to the bottom, and the bars
// take the height left between them after the code's text is set aside. A two-line name or a price
// therefore shortens the bars and never pushes text off the page.
void drawLabelPage(QPainter& p, const QRectF& box, const PdfFontTheme& fonts, BarcodeSymbology symbology,
                   const QString& code, const QString& name, const std::optional<QString>& priceLine) {
    const pdfkit::TextBox title{name, pdfkit::sized(fonts.base, 8), Qt::black, Qt::AlignHCenter, 2};
    double top = box.top() + title.draw(p, box.left(), box.top(), box.width()) + 2;
    double bottom = box.bottom();
    if (priceLine) {
        const pdfkit::TextBox price{*priceLine, pdfkit::sized(fonts.bold, 10), Qt::black, Qt::AlignHCenter, 1};
        const double h = price.height(*p.device(), box.width());
        price.draw(p, box.left(), bottom - h, box.width());
        // Moves the lower limit above the price with a gap of 2, so the bar height below is worked
        // out without the price's space.
        bottom -= h + 2;
    }
    const pdfkit::TextBox human{code, pdfkit::sized(fonts.base, 7), Qt::black, Qt::AlignHCenter, 1};
    const double textHeight = human.height(*p.device(), box.width());
    const std::optional<Bars> pattern = bars(symbology, code);
    const double barHeight = bottom - top - textHeight - 1;
    // Without a pattern, or with 4 or less of height left, the bars are dropped and the code's
    // text follows the name directly, so the label still carries the code.
    if (pattern && barHeight > 4) {
        // The symbol is stretched over the full box width. On the 54 mm box, about 153 points, a
        // symbol of 95 modules gets roughly 1.61 points per module.
        const double unit = box.width() / pattern->modules;
        for (const QPair<int, int>& run : pattern->runs)
            p.fillRect(QRectF(box.left() + run.first * unit, top, run.second * unit, barHeight), Qt::black);
        top += barHeight + 1;
    }
    human.draw(p, box.left(), top, box.width());
}

}  // namespace labelprint
}  // namespace

// The code is HTML-escaped for the text element, so characters such as & or < cannot break the
// markup. It goes in through the one arg call with several arguments, which replaces in a single
// pass, so a code containing "%1" is not taken for a placeholder.
std::optional<QString> productBarcodeSvg(const QString& code) {
    const std::optional<labelprint::Bars> pattern = labelprint::bars(labelprint::symbologyOf(code), code);
    if (!pattern) return std::nullopt;
    constexpr double width = 260;
    constexpr double height = 72;
    // Of the 72 units the text takes 14.4 and the gap 3.6, which leaves 54 for the bars. The
    // text's baseline then lies at 72 - 2.88 = 69.12.
    constexpr double textHeight = height * 0.2;
    constexpr double barHeight = height - textHeight - height * 0.05;
    const double unit = width / pattern->modules;
    QString svg = labelprint::svgOpen(int(width), int(height));
    for (const QPair<int, int>& run : pattern->runs)
        svg += labelprint::svgRect(run.first * unit, 0, run.second * unit, barHeight);
    // The baseline leaves the descenders inside the drawing.
    svg +=
        u"<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" font-size=\"%3\" text-anchor=\"middle\" "
        u"fill=\"#000000\">%4</text></svg>"_s.arg(labelprint::number(width / 2),
                                                  labelprint::number(height - textHeight * 0.2),
                                                  labelprint::number(textHeight), code.toHtmlEscaped());
    return svg;
}

std::optional<QString> productQrSvg(const QString& code) {
    const std::optional<ModuleCount> count = LabelBitmap::moduleCount(BarcodeSymbology::qr, code);
    const std::optional<LabelBitmap> bitmap = LabelBitmap::fromBarcode(BarcodeSymbology::qr, code, 1);
    if (!count || !bitmap || count->columns <= 0) return std::nullopt;
    const int n = count->columns;
    // A QR code is square, so the column count serves for the rows as well. The smallest one has
    // 21 modules a side, which makes each module 4 units.
    const double unit = 84.0 / n;
    QString svg = labelprint::svgOpen(84, 84);
    // Works row by row as bars() does for its single row, with one rectangle for each horizontal
    // run. At 4 units a module, black at 0 to 6 becomes one rectangle 28 wide and 4 high.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n;) {
            if (!bitmap->isBlack(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < n && bitmap->isBlack(x, y)) ++x;
            svg += labelprint::svgRect(start * unit, y * unit, (x - start) * unit, unit);
        }
    return svg + u"</svg>"_s;
}

// The parent owns the widget as usual in Qt; with a null parent the caller has to delete it.
QWidget* productCodePicture(const QString& svg, QSize size, QWidget* parent) {
    return new labelprint::SvgPicture(svg, size, parent);
}

// Parsing in 64 bits and clamping before the cast keeps large input from wrapping: "3000000000"
// gives 100 and "0" gives 1. A number too long even for 64 bits fails to parse and counts as 1.
int labelCopyCount(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qint64>(n, 1, 100)) : 1;
}

std::optional<PdfDocument> productLabelPdf(const QString& code, const QString& name,
                                           const std::optional<QString>& priceLine, int copies) {
    const std::optional<PdfFontTheme> fonts = ReceiptPdfBuilder::pdfGilroyTheme();
    if (!fonts) return std::nullopt;
    constexpr double pointsPerMm = 72.0 / 25.4;
    // ExactMatch keeps the 58 × 40 mm size from being swapped for a similar standard one. The 2 mm
    // margins leave the 54 × 36 mm that box below describes in points, so the two have to change
    // together.
    const QPageLayout layout(QPageSize(QSizeF(58, 40), QPageSize::Millimeter, u"label"_s, QPageSize::ExactMatch),
                             QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    pdfkit::Sheet sheet(layout);
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    const BarcodeSymbology symbology = labelprint::symbologyOf(code);
    const QRectF box(2 * pointsPerMm, 2 * pointsPerMm, 54 * pointsPerMm, 36 * pointsPerMm);
    // The painter opens on the first page, so a new one is needed just between copies: 3 copies
    // make 2 newPage calls. Expects at least 1, which labelCopyCount guarantees.
    for (int i = 0; i < copies; ++i) {
        if (i > 0) sheet.writer().newPage();
        labelprint::drawLabelPage(painter, box, *fonts, symbology, code, name, priceLine);
    }
    return sheet.finish(painter);
}

namespace {

class LabelPrintContent : public DialogContent {
public:
    LabelPrintContent(ProviderContainer& container, QString code, QString name, std::optional<QString> price)
        : container_(container), code_(std::move(code)), name_(std::move(name)), price_(std::move(price)) {
        setObjectName(u"labelPrintDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);

        preview_ = new labelprint::Preview(name_, code_, this);
        preview_->setObjectName(u"labelPreview"_s);
        column->addWidget(preview_);

        auto* options = new QHBoxLayout();
        options->setSpacing(16);
        copies_ = new TextField(this);
        copies_->setObjectName(u"labelCopies"_s);
        copies_->setFixedWidth(120);
        copies_->edit()->setText(u"1"_s);
        // Lets in digits or nothing. An empty field, 0 and numbers above the bound can still be
        // typed, and labelCopyCount settles those when printing starts.
        copies_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), copies_));
        options->addWidget(copies_, 0, Qt::AlignBottom);
        // Without a price there is nothing to choose, so the box is not created and withPriceBox_
        // stays null; priceLine() and retranslate() test for that.
        if (price_) {
            withPriceBox_ = new QCheckBox(this);
            withPriceBox_->setObjectName(u"labelWithPrice"_s);
            withPriceBox_->setChecked(true);
            connect(withPriceBox_, &QCheckBox::toggled, this, [this] { showPreview(); });
            options->addWidget(withPriceBox_, 0, Qt::AlignBottom);
        }
        options->addStretch(1);
        column->addLayout(options);

        auto* printer = new QHBoxLayout();
        printer->setSpacing(10);
        printer->addWidget(new IconWidget(
            icons::print, 20, [] { return AppTheme::colors().secondaryText; }, this));
        // The printer's name wraps: a long one never pushes the settings button out.
        printerText_ = plainLabel(u"secondary"_s, this, true);
        printerText_->setObjectName(u"labelPrinter"_s);
        printer->addWidget(printerText_, 1);
        settings_ = new AppButton(AppButton::Variant::Text, this);
        settings_->setObjectName(u"labelPrinterSettings"_s);
        connect(settings_, &QPushButton::clicked, this, [this] { showPrinterSettingsDialog(container_, this); });
        printer->addWidget(settings_);
        column->addLayout(printer);

        DialogActionRow actions = dialogActionRow(this, u"labelPrint"_s);
        cancel_ = actions.cancel;
        print_ = actions.primary;
        print_->setIcon(glyphIcon(icons::print, Qt::white, 18));
        column->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(print_, &QPushButton::clicked, this, [this] { spawn(print(), this); });

        // A change made in the settings dialog comes back through this listener, so the printer
        // row updates while the label dialog stays open.
        subs_ += container_.listen(printerSettingsProvider, [this] { showPrinter(); });
        // Comes after all widgets exist, because it sets a text on each of them without a null
        // check, the price box excepted. The preview starts without a price, so showPreview() then
        // adds it.
        retranslate();
        showPreview();
    }
    // The listener uses printerText_, so it is dropped before the members and child widgets go.
    ~LabelPrintContent() override { subs_.clear(); }

    QWidget* initialFocus() const { return copies_->edit(); }

protected:
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Yorliq chop etish", u"Печать этикетки"), name_);
        copies_->setLabel(l10n::uzRu(u"Nusxalar soni", u"Количество копий"));
        if (withPriceBox_) withPriceBox_->setText(l10n::uzRu(u"Narxi bilan", u"С ценой"));
        settings_->setText(l10n::uzRu(u"Printer sozlamalari", u"Настройки принтера"));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        print_->setText(l10n::uzRu(u"Chop etish", u"Печать"));
        // The printer row holds translated text as well, so a language change has to rebuild it.
        showPrinter();
    }

private:
    // The price line the label carries: the price when there is one and it is ticked.
    std::optional<QString> priceLine() const {
        return withPriceBox_ && withPriceBox_->isChecked() ? price_ : std::nullopt;
    }
    void showPreview() { preview_->setPrice(priceLine()); }
    void showPrinter() { printerText_->setText(labelprint::printerLine(container_.read(printerSettingsProvider))); }

    void setBusy(bool busy) {
        busy_ = busy;
        print_->setBusy(busy);
        cancel_->setEnabled(!busy);
    }

    QCoro::Task<> print() {
        // A second click while a job is running ends here, so it cannot send the labels twice.
        if (busy_) co_return;
        setBusy(true);
        // The price line, the count and the settings are taken before the first suspension, so
        // edits made while the job runs do not alter it.
        const std::optional<QString> line = priceLine();
        const int count = labelCopyCount(copies_->text());
        const PrinterSettings settings = container_.read(printerSettingsProvider);
        QPointer<LabelPrintContent> self(this);
        bool printed = false;
        if (settings.kind == PrinterKind::system) {
            QCoro::Task<bool> printing = printPdf(line, count);
            printed = co_await std::move(printing);
        } else {
            QCoro::Task<bool> printing = printLabel(container_, this, code_, count, name_, line);
            printed = co_await std::move(printing);
        }
        // The dialog may have been destroyed during the await. Nothing of this object may be used
        // before this check, and setBusy() would touch its buttons.
        if (!self) co_return;
        setBusy(false);
        // After a failed or cancelled job the dialog stays open with its inputs, ready for another
        // try.
        if (printed) closeDialog();
    }

    // Returns false when the fonts are missing, after showing an error, and also when the print
    // dialog reports false, then without a message.
    QCoro::Task<bool> printPdf(std::optional<QString> line, int count) {
        QPointer<LabelPrintContent> self(this);
        std::optional<PdfDocument> document = productLabelPdf(code_, name_, line, count);
        if (!document) {
            qDebug().noquote() << u"Label PDF failed: the fonts could not be loaded"_s;
            showError(this, printerErrorText(u""));
            co_return false;
        }
        PdfPrinter& printer = container_.read(pdfPrinterProvider);
        QCoro::Task<bool> printing = printer.print(std::move(*document), u"label-"_s + code_);
        const bool printed = co_await std::move(printing);
        // Uses locals alone, since the members may be gone after the await.
        co_return printed&& self;
    }

    ProviderContainer& container_;
    QString code_;
    QString name_;
    std::optional<QString> price_;
    bool busy_ = false;
    SkladDialogTitle* title_;
    labelprint::Preview* preview_;
    TextField* copies_;
    QCheckBox* withPriceBox_ = nullptr;
    QLabel* printerText_;
    AppButton* settings_;
    AppButton* cancel_;
    AppButton* print_;
    Subscriptions subs_;
};

}  // namespace

// Completes at once when context has no overlay host, otherwise when the dialog closes. The
// content keeps a reference to the container, which therefore has to outlive the dialog.
QCoro::Task<> showProductLabelPrintDialog(ProviderContainer& container, QWidget* context, QString code, QString name,
                                          std::optional<QString> price) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    auto* content = new LabelPrintContent(container, std::move(code), std::move(name), std::move(price));
    OverlayDialog* dialog =
        host->open(content, {.width = 440, .maxWidth = 440, .initialFocus = content->initialFocus()});
    co_await dialog->result();
}
