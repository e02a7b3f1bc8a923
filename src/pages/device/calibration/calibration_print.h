#pragma once
// Printing the calibration chart: one A4 page without margins holding the chart drawing, centred
// and fitted. The PDF form is what tests and previews read; the printer form asks through the
// system print dialog.
#include <QByteArray>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace CalibrationChartPrint {
// The largest rectangle of `content`'s proportions inside `page`, centred.
QRectF fittedRect(const QSizeF& content, const QRectF& page);
// Paints the chart fitted and centred into `page`; false when the drawing cannot be read.
bool paintChart(QPainter& painter, const QRectF& page, const QByteArray& chartSvg);
// A one-page A4 PDF (zero margins) of the chart; empty when the drawing cannot be read.
QByteArray chartPdf(const QByteArray& chartSvg);
// Opens the system print dialog and prints the chart on an A4 page; failures are only logged.
void printWithDialog(const QByteArray& chartSvg, QWidget* parent = nullptr);
}  // namespace CalibrationChartPrint
