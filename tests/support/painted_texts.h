#pragma once
// The texts a screen paints, read from its widgets' own painting: every visible widget is painted
// alone onto a device that keeps each text line with where it landed and how much room the widget
// gave it. Custom-painted buttons and labels count as much as QLabel; language and fit checks read
// what a user sees rather than what a property holds.
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace paintedtexts {

struct Line {
    QPointer<QWidget> widget;  // the widget that painted it
    QString text;              // one line as painted (runs of one baseline joined)
    QRectF box;                // its extent, in the widget's coordinates
    QRectF room;               // the widget's rect within the painter's clip at the time
};

// Every line painted by `roots` and their visible descendants, widget by widget.
QList<Line> paint(const QList<QWidget*>& roots);

// The lines' texts, sorted: what two screens are compared by.
QStringList texts(const QList<Line>& lines);

// A description of each line that does not show whole: wider or taller than its room, cut with
// "…", or a lone character that the wrap put on a line of its own. `mayElide` names the widgets
// meant to elide their text (a file name, a layer's name) and so exempt from the "…" check.
QStringList cutLines(const QList<Line>& lines, const std::function<bool(const QWidget*)>& mayElide = {});

// "Class#objectName < parent…", for messages.
QString describe(const QWidget* w);

}  // namespace paintedtexts
