#pragma once
// The crop page inside the edit page's picture box: for now the entry's picture as it will be
// cropped; the crop frame comes with the result pages' work and reports through
// EditImageConversionController::clipImageBytes.
#include <QByteArray>
#include <QWidget>

class ClipPage : public QWidget {
    Q_OBJECT
public:
    ClipPage(const QByteArray& bytes, double scale, bool scrollable, double displayWidth, QWidget* parent = nullptr);
};
