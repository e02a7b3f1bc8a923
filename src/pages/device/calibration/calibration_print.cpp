/*
 * Fits the calibration chart's SVG onto a borderless A4 page, written to a PDF in memory or sent
 * to a printer. Both outputs go through paintChart, which takes its rectangle from fittedRect, so
 * the chart is placed by the same rule in each. Failures go to the log, and chartPdf then also
 * returns an empty array.
 */
#include "pages/device/calibration/calibration_print.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgRenderer>

#include "foundation/log/log.h"

namespace {
const QString kCalibrationPrintTag = QStringLiteral("CalibrationController");
}

namespace CalibrationChartPrint {

// The smaller side ratio sets the scale: content of 100 x 50 on a 200 x 200 page becomes 200 x 100
// at (0, 50). An empty size or page gives a null rectangle.
QRectF fittedRect(const QSizeF& content, const QRectF& page) {
    if (content.isEmpty() || page.isEmpty()) return {};
    const QSizeF size = content.scaled(page.size(), Qt::KeepAspectRatio);
    return {page.center().x() - size.width() / 2, page.center().y() - size.height() / 2, size.width(), size.height()};
}

bool paintChart(QPainter& painter, const QRectF& page, const QByteArray& chartSvg) {
    QSvgRenderer renderer(chartSvg);
    if (!renderer.isValid()) return false;
    // Without a usable view box, the proportions come from the drawing's default size.
    const QRectF box = renderer.viewBoxF();
    const QSizeF size = box.isEmpty() ? QSizeF(renderer.defaultSize()) : box.size();
    renderer.render(&painter, fittedRect(size, page));
    return true;
}

QByteArray chartPdf(const QByteArray& chartSvg) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // This block destroys the writer before the buffer is read, so the returned bytes are a
        // finished PDF.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(300);
        QPainter painter;
        if (!painter.begin(&writer)) {
            Log::e(kCalibrationPrintTag, QStringLiteral("打印文件转换出错: ") + QStringLiteral("cannot start the PDF page"));
            return {};
        }
        const bool ok = paintChart(painter, QRectF(0, 0, writer.width(), writer.height()), chartSvg);
        painter.end();
        if (!ok) {
            Log::e(kCalibrationPrintTag, QStringLiteral("打印文件转换出错: ") + QStringLiteral("the chart drawing cannot be read"));
            return {};
        }
    }
    return buffer.data();
}

void printWithDialog(const QByteArray& chartSvg, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Moves the origin to the paper's corner, matching the full-sheet rectangle painted below.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Log::e(kCalibrationPrintTag, QStringLiteral("打印系统出错: ") + QStringLiteral("the printer cannot be started"));
        return;
    }
    // Read after the dialog, where the user may have changed the paper or resolution.
    const QRectF page = printer.pageLayout().fullRectPixels(printer.resolution());
    if (!paintChart(painter, QRectF(0, 0, page.width(), page.height()), chartSvg))
        Log::e(kCalibrationPrintTag, QStringLiteral("打印文件转换出错: ") + QStringLiteral("the chart drawing cannot be read"));
    painter.end();
}

}  // namespace CalibrationChartPrint
