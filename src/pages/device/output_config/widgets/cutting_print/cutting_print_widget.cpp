/*
 * Turns the artwork of the last layer on the output board into an A4 SVG page with corner marks,
 * previews it, prints it and marks the print step as done. The panel builds the page string once
 * per click, and that same string feeds the preview, the PDF step and the printer, so all three
 * show the same sheet. Printing goes through a replaceable print system that answers later through
 * a callback, which is why the callbacks hold guarded pointers to the panel. The panel redraws
 * from OutputProvider, which holds the printed flag, whenever the hub calls its registered
 * callback.
 */
#include "pages/device/output_config/widgets/cutting_print/cutting_print_widget.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/application/application.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/layer_data.h"
#include "platform/matrix4.h"
#include "core/painting_board/output_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/output_provider.h"
#include "foundation/log/log.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/widgets/common/output_common_widget.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/round_border_button.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace {

const QString kPrintTag = QStringLiteral("_CuttingPrintWidgetState");
QString printLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// The pieces from here to kPrintMarks are valid SVG only when joined in wrapDocument's order:
// kPrintPrologue starts by closing the quote that kPrintXlinkAttr opened, and kPrintMarks ends
// with the closing svg tag.
const char* const kPrintHead = "      <svg version=\"1.1\" xmlns=\"";
const char* const kPrintSvgNs = "http://www.w3.org/2000/svg";
const char* const kPrintXlinkAttr = "\" xmlns:xlink=\"";
const char* const kPrintXlinkNs = "http://www.w3.org/1999/xlink";
// The viewBox is A4 in points, the same proportions as the A4 pages set up for the printer and the
// PDF. A different ratio would leave empty bands, because the page is fitted with its proportions
// kept.
const char* const kPrintPrologue = "\" x=\"0px\" y=\"0px\"\n        viewBox=\"0 0 595.3 841.9\" style=\"enable-background:new 0 0 595.3 841.9;\" xml:space=\"preserve\">\n        <style type=\"text/css\">\n          .st0{fill:none;stroke:#000000;stroke-miterlimit:10;}\n        </style>\n        ";
// Eight bars, 2 units thick and 113.4 long, form four corner angles spanning 31.2 to 563 across
// (449.6 + 113.4) and 31.2 to 711.5 down (598.1 + 113.4). They are fixed in viewBox units and do
// not follow the artwork, so a change to the viewBox moves them on paper.
const char* const kPrintMarks = "\n        <path fill=\"none\" stroke=\"#000000\" stroke-miterlimit=\"10\" d=\"M-12.7-12.5\"/>\n        <g>\n          \t<rect x=\"31.2\" y=\"31.2\" width=\"2\" height=\"113.4\"/>\n\t          <rect x=\"31.2\" y=\"31.2\" width=\"113.4\" height=\"2\"/>\n\t          <rect x=\"31.2\" y=\"709.5\" width=\"113.4\" height=\"2\"/>\n\t          <rect x=\"31.2\" y=\"598.1\" width=\"2\" height=\"113.4\"/>\n        </g>\n        <g>\n\t\t        <rect x=\"561\" y=\"598.1\" width=\"2\" height=\"113.4\"/>\n\t\t        <rect x=\"449.6\" y=\"709.5\" width=\"113.4\" height=\"2\"/>\n\t        \t<rect x=\"449.6\" y=\"31.2\" width=\"113.4\" height=\"2\"/>\n\t        \t<rect x=\"561\" y=\"31.2\" width=\"2\" height=\"113.4\"/>\n        </g>\n      </svg>\n    ";

// The document fitted into `page` with its proportions kept, centred.
QRectF printFitted(const QSizeF& doc, const QRectF& page) {
    // A document without a usable size gets the whole page, as there are no proportions to keep.
    // Otherwise the tighter side decides: 595.3 x 841.9 into 200 x 200 gives about 141.4 x 200,
    // starting 29.3 from the left.
    if (doc.isEmpty()) return page;
    const QSizeF s = doc.scaled(page.size(), Qt::KeepAspectRatio);
    return QRectF(page.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

void printDocument(QPainter& painter, QSvgRenderer& renderer, const QRectF& page) {
    // QSvgRenderer stretches to the target rectangle by default. The mode matters when printFitted
    // hands back the whole page because the size was empty.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, printFitted(renderer.viewBoxF().size(), page));
}

// An underlined text that acts when pressed.
class _PrintLink : public QLabel {
public:
    _PrintLink(const QString& text, std::function<void()> onPressed, QWidget* parent)
        : QLabel(text, parent), _onPressed(std::move(onPressed)) {
        QFont f = _OutputCommonWidget::labelStyle().toFont();
        f.setUnderline(true);
        setFont(f);
        setStyleSheet(QStringLiteral("color:%1;").arg(kLightThemeData().primaryColor.name()));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release, and only inside the label, so dragging off before letting go cancels
        // the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed) _onPressed();
    }

private:
    std::function<void()> _onPressed;
};

// The preview picture, drawn fitted into its area.
class _PrintPicture : public QWidget {
public:
    // The SVG is parsed once here; each repaint only renders it again.
    _PrintPicture(const QString& document, QWidget* parent) : QWidget(parent), _renderer(document.toUtf8()) {
        setObjectName(QStringLiteral("printPicture"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A document that could not be parsed leaves the area blank, without the white sheet.
        if (!_renderer.isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(10, 10, -10, -10);
        // The same fit that printDocument computes from the same area, so the white sheet, its
        // border and the clip coincide with the drawing. In a 620 x 440 widget the area is 600 x
        // 420 and the sheet about 297 x 420, starting near x = 161.5.
        const QRectF fitted = printFitted(_renderer.viewBoxF().size(), area);
        p.fillRect(fitted, Qt::white);
        p.setPen(QPen(QColor(0xE5, 0xE6, 0xEB), 1));
        p.drawRect(fitted);
        // Artwork beyond the sheet does not reach the paper: the preview shows the sheet only.
        p.setClipRect(fitted);
        printDocument(p, _renderer, area);
    }

private:
    QSvgRenderer _renderer;
};

// One slot shared by all panels. It starts empty and is filled by printSystem on first use or by
// setPrintSystem.
std::shared_ptr<OutputPrintSystem>& printSystemSlot() {
    static std::shared_ptr<OutputPrintSystem> system;
    return system;
}

}  // namespace

// ---- Qt printing

void QtOutputPrintSystem::print(QWidget* context, const QString& document, std::function<QByteArray()> makePdf,
                                std::function<void(bool, std::optional<QString>)> done) {
    // Shared with the finished handler, because this method returns while the dialog is still open
    // and the dialog itself holds only a raw pointer to the printer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    // Full page and zero margins put the origin at the corner of the paper, so the marks land at
    // their distance from the sheet edge rather than from the printable area.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    auto* dialog = new QPrintDialog(printer.get(), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, document, makePdf, done](int result) {
        // Cancelling reports false with no error, which lets the caller tell it from a failure,
        // where a message comes along.
        if (result != QDialog::Accepted) {
            done(false, std::nullopt);
            return;
        }
        try {
            // The PDF is the page as produced; the printer gets the same page painted.
            const QByteArray pdf = makePdf();
            Q_UNUSED(pdf);
            QSvgRenderer renderer(document.toUtf8());
            QPainter painter;
            if (!painter.begin(printer.get())) throw std::runtime_error("the printer cannot be painted on");
            // Device pixels are the units of a painter on this printer; a rectangle in points
            // would come out far too small at high resolution.
            printDocument(painter, renderer, printer->paperRect(QPrinter::DevicePixel));
            painter.end();
            done(true, std::nullopt);
        } catch (const std::exception& e) {
            done(false, QString::fromUtf8(e.what()));
        }
    });
    // Returns at once; the outcome arrives through done when the dialog finishes.
    dialog->open();
}

// ---- the document and the page

std::optional<QString> _CuttingPrintWidgetState::buildDocument() {
    // Nothing is returned when there is no board, no pad layer, no material area with a positive
    // width, or no layer. beginPrint then opens no preview.
    Application* app = Application::instance();
    OutputBoard* board = app ? app->getTypeBoard<OutputBoard>() : nullptr;
    if (!board || !board->cutPadWorkLayer) return std::nullopt;
    const std::optional<QRectF> area = board->cutPadWorkLayer->materialAreaBounds();
    const LayerList layers = board->layerProvider->getLayers();
    if (!area || area->width() <= 0 || layers.empty()) return std::nullopt;
    const QRectF r = *area;
    // The transforms below go to a copy, so the layer on the board keeps its place and size.
    const LayerPtr p = layers.back()->copyWith();
    // Only the width sets the scale, and the height follows it: an area 200 wide gets kPageWidth /
    // 200 on both axes.
    const double s = kPageWidth / (r.right() - r.left());
    p->transform(LayerMixin::effectiveTransform(Matrix4::scaling(s, s), r.topLeft()));
    // Moves the area's top left corner to the page origin. The offset is in unscaled coordinates,
    // so it fits only because the scaling before it is anchored at that same corner; scaling about
    // the origin would need a scaled offset.
    p->transform(Matrix4::translation(-r.left(), -r.top()));
    LayerSvgOptions o;
    o.numChannels = 4;
    // A layer that yields no SVG still gives a page, with the marks alone.
    return wrapDocument(p->toSvgString(o).value_or(QString()));
}

QString _CuttingPrintWidgetState::wrapDocument(const QString& artwork) {
    // The artwork goes in as it is, so it must be an SVG fragment without its own prologue. It
    // stands before the marks, and since SVG paints in document order the marks stay visible on
    // top of it.
    return QString::fromUtf8(kPrintHead) + QString::fromUtf8(kPrintSvgNs) + QString::fromUtf8(kPrintXlinkAttr) +
           QString::fromUtf8(kPrintXlinkNs) + QString::fromUtf8(kPrintPrologue) + artwork + QString::fromUtf8(kPrintMarks);
}

QByteArray _CuttingPrintWidgetState::producePdf(const QString& document) {
    // Every failure here is thrown rather than returned as empty bytes, since makePdfWithRetry
    // relies on an exception to try again.
    QSvgRenderer renderer(document.toUtf8());
    if (!renderer.isValid()) throw std::runtime_error("the print document is not a readable SVG");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is finished with the buffer before the
        // bytes are checked and returned. The painter is declared after it and is therefore
        // destroyed first, also when an exception leaves the block.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Penwick"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("the PDF page cannot be painted");
        const QRectF page(0, 0, writer.width(), writer.height());
        printDocument(painter, renderer, page);
        painter.end();
    }
    if (bytes.isEmpty()) throw std::runtime_error("the PDF came out empty");
    return bytes;
}

std::function<QByteArray(const QString&)>& _CuttingPrintWidgetState::pdfProducer() {
    // Returned by reference, so assigning to the result replaces the producer for every later
    // call.
    static std::function<QByteArray(const QString&)> producer = &_CuttingPrintWidgetState::producePdf;
    return producer;
}

QByteArray _CuttingPrintWidgetState::makePdfWithRetry(const QString& document) {
    // Two attempts at most. A first failure is only logged; the second call stands outside the
    // try, so its exception reaches the caller, and in the Qt print system becomes done(false,
    // message).
    try {
        return pdfProducer()(document);
    } catch (const std::exception& e) {
        Log::e(kPrintTag, QStringLiteral("打印文件转换出错: ") + QString::fromUtf8(e.what()));
    }
    return pdfProducer()(document);
}

OutputPrintSystem& _CuttingPrintWidgetState::printSystem() {
    if (!printSystemSlot()) printSystemSlot() = std::make_shared<QtOutputPrintSystem>();
    return *printSystemSlot();
}

void _CuttingPrintWidgetState::setPrintSystem(std::shared_ptr<OutputPrintSystem> system) {
    // Setting a null system brings back the Qt one, as printSystem fills an empty slot on its next
    // call.
    printSystemSlot() = std::move(system);
}

// ---- the panel

_CuttingPrintWidget::_CuttingPrintWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cuttingPrint"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The id
    // selector below keeps the white rounded box from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cuttingPrint { background: white; border-radius: 8px; }"));
    if (OutputProvider* h = OutputPanels::hub()) {
        // The hub keeps the callback independently of this panel; the guarded pointer turns it
        // into a no-op once the panel is destroyed.
        const QPointer<_CuttingPrintWidget> self(this);
        h->removeUpdateCall(OutputType::cutPrint);
        h->addUpdateCallToCacheMap(
            [self] {
                if (self) self->update();
            },
            OutputType::cutPrint);
    }
    rebuild();
}

// Hides QWidget::update, so a call through this class rebuilds the contents instead of scheduling
// a repaint.
void _CuttingPrintWidget::update() { rebuild(); }

void _CuttingPrintWidget::rebuild() {
    const OutputProvider* h = OutputPanels::hub();
    QVBoxLayout* col = OutputPanels::freshColumn(this, _body);
    // These point into the previous contents. Afterwards either _start and _printed are set, or
    // _again alone, or none while the panel is hidden.
    _start = _printed = _again = nullptr;
    // The step is collapsed to zero height for ordinary cutting, outside cutting, or without a hub
    // or page.
    if (!h || h->isOrdinaryCutting() || !OutputPanels::page() || !OutputPanels::page()->isCutting()) {
        setFixedHeight(0);
        return;
    }
    // Undoes setFixedHeight(0) from an earlier build, which pinned both the minimum and the
    // maximum.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    QWidget* head = _OutputCommonWidget::cutHeadWidget(_body, _OutputCommonWidget::stepNumber(2), printLocal("PRINT"));
    if (auto* title = head->findChild<QLabel*>(QStringLiteral("cutHeadTitle"))) {
        auto* hint = new QLabel(QStringLiteral("(") + printLocal("DO_NOT_MOVE_THE_IMAGE_ON_CANVAS_AFTER_PRINTING") +
                                    QStringLiteral(")"),
                                head);
        hint->setObjectName(QStringLiteral("printHint"));
        TextStyle s = _OutputCommonWidget::labelStyle();
        s.fontSize = 12;
        s.color = ThemeDataExtension::primaryTextColor40();
        hint->setFont(s.toFont());
        hint->setStyleSheet(QStringLiteral("color:%1;").arg(s.color.name()));
        // The hint takes the spare width right after the title. The title is then taken out and
        // put back at index 1 with stretch 0, so that it keeps to its text: from number, title,
        // hint the order stays the same and only the stretch changes. The cast requires the head's
        // layout to be a QHBoxLayout.
        static_cast<QHBoxLayout*>(head->layout())->insertWidget(head->layout()->indexOf(title) + 1, hint, 1);
        head->layout()->removeWidget(title);
        static_cast<QHBoxLayout*>(head->layout())->insertWidget(1, title, 0);
    }
    col->addWidget(head);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(38, 14, 20, 14);
    row->setSpacing(12);
    const QPointer<_CuttingPrintWidget> self(this);
    if (!h->printComplete) {
        TextStyle white;
        white.color = Qt::white;
        white.fontSize = 12;
        auto* start = new RoundFillButton([self] {
            if (self) self->beginPrint();
        }, printLocal("START_PRINTING"), white, kLightThemeData().primaryColor, QSize(104, 32), _body);
        start->setObjectName(QStringLiteral("startPrinting"));
        start->setFixedSize(104, 32);
        _start = start;
        auto* printed = new RoundBorderButton([self] {
            if (self) self->printComplete();
        }, printLocal("PRINTED"), 38, _body);
        printed->setObjectName(QStringLiteral("printedButton"));
        // 80 wide; a longer label widens it and keeps 12 on each side.
        const int label = QFontMetrics(printed->font()).horizontalAdvance(printed->text());
        // The switch comes at a label of 56 pixels: 50 stays at 80, while 70 gives 94.
        printed->setFixedSize(std::max(80, label + 24), 32);
        _printed = printed;
        row->addWidget(start);
        row->addWidget(printed);
    } else {
        auto* check = new QLabel(IconFont::glyph(IconFont::checkedBox), _body);
        check->setObjectName(QStringLiteral("printedCheck"));
        check->setFont(IconFont::font(16));
        check->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeDataExtension::primaryGreen().name()));
        row->addWidget(check);
        auto* text = new QLabel(printLocal("PRINTED"), _body);
        text->setObjectName(QStringLiteral("printedText"));
        text->setFont(_OutputCommonWidget::labelStyle().toFont());
        row->addWidget(text);
        auto* again = new _PrintLink(printLocal("PRINT_AGAIN"), [self] {
            if (self) self->beginPrint();
        }, _body);
        again->setObjectName(QStringLiteral("printAgain"));
        _again = again;
        row->addWidget(again);
    }
    row->addStretch(1);
    col->addLayout(row);
    // Widgets added to a parent that is already on screen stay hidden until shown, which is the
    // case on each rebuild after the first display.
    _body->show();
}

void _CuttingPrintWidget::printComplete() {
    // Lets the user confirm the step without printing from here. Only the hub is changed; the
    // panel does not rebuild itself at this point.
    if (OutputProvider* h = OutputPanels::hub()) h->updatePrintComplete();
}

void _CuttingPrintWidget::beginPrint() {
    const std::optional<QString> doc = _CuttingPrintWidgetState::buildDocument();
    if (!doc) {
        Log::e(kPrintTag, QStringLiteral("no output board to print"));
        return;
    }
    _document = *doc;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(20, 10, 20, 30);
    col->setSpacing(16);
    col->addWidget(new _PrintPicture(_document, content), 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    buttons->addStretch(1);
    const QPointer<_CuttingPrintWidget> self(this);
    // Both buttons fill their 180 x 32: an outlined button would stay as wide as its text.
    auto* cancel = new RoundFillButton([self] {
        // _preview is assigned at the end of this method, after the button is made, so it is read
        // at click time and not captured.
        if (self && self->_preview) self->_preview->pop();
    }, printLocal("CANCEL"), std::nullopt, std::nullopt, QSize(180, 32), content);
    cancel->setObjectName(QStringLiteral("previewCancel"));
    cancel->setFixedSize(180, 32);
    TextStyle white;
    white.color = Qt::white;
    white.fontSize = 14;
    // The button keeps its own copy, so what gets printed is the page shown in this preview even
    // if _document is replaced later.
    const QString document = _document;
    auto* print = new RoundFillButton([self, document] {
        if (self) self->printLayer(document);
    }, printLocal("PRINT"), white, kLightThemeData().primaryColor, QSize(180, 32), content);
    print->setObjectName(QStringLiteral("previewPrint"));
    print->setFixedSize(180, 32);
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    buttons->addStretch(1);
    col->addLayout(buttons);
    _previewCancel = cancel;
    _previewPrint = print;
    auto* frame = new DialogCommonContentWidget(printLocal("PRINT_PREVIEW"), 640, 544, QStringLiteral("close"),
                                                [self] {
                                                    if (self && self->_preview) self->_preview->pop();
                                                },
                                                content);
    frame->setObjectName(QStringLiteral("printPreview"));
    ModalRouteOptions o = kitDialogOptions();
    // A click beside the dialog must not close it; it goes away through cancel, the close button
    // or a successful print.
    o.barrierDismissible = false;
    _preview = showKitDialog(this, frame, o);
}

void _CuttingPrintWidget::printLayer(const QString& document) {
    const QPointer<_CuttingPrintWidget> self(this);
    // Reads the hub when it runs, not when printing starts, so the serial number is that of the
    // device selected at the end; without one the field is sent as null.
    const auto record = [] {
        const OutputProvider* h = OutputPanels::hub();
        PublicUtil::Record r;
        r["behaviorCode"] = "PRINTING";
        r["behaviorType"] = 1;
        if (h && h->selectedDevice && h->selectedDevice->deviceSn) r["deviceSn"] = h->selectedDevice->deviceSn->toStdString();
        else r["deviceSn"] = nullptr;
        PublicUtil::deviceRecording(r);
    };
    try {
        _CuttingPrintWidgetState::printSystem().print(
            this, document, [document] { return _CuttingPrintWidgetState::makePdfWithRetry(document); },
            [self, record](bool printed, std::optional<QString> error) {
                // The callback may run after printLayer has left its outer try, so it needs its
                // own.
                try {
                    // Rethrown locally so that a reported error and an exception from the steps
                    // below share one log line.
                    if (error) throw std::runtime_error(error->toStdString());
                    if (printed) {
                        // The hub is updated even if the panel is gone by now. On a cancel or an
                        // error neither step runs, so the preview stays open for another attempt.
                        if (OutputProvider* h = OutputPanels::hub()) h->updatePrintComplete();
                        if (self && self->_preview) self->_preview->pop();
                    }
                } catch (const std::exception& e) {
                    Log::e(kPrintTag, QStringLiteral("打印系统出错: ") + QString::fromUtf8(e.what()));
                }
                // Reached after success, cancel and error alike, so each finished print dialog is
                // recorded.
                record();
            });
    } catch (const std::exception& e) {
        // Covers a print system that throws before it can report back, so that the attempt is
        // still recorded.
        Log::e(kPrintTag, QStringLiteral("打印系统出错: ") + QString::fromUtf8(e.what()));
        record();
    }
}
