#pragma once
// The eraser page inside the edit page's picture box: for now the entry's picture; the brush and
// its painter come with the result pages' work and report through
// EditImageConversionController::updateImageBytes.
#include <QByteArray>
#include <QWidget>

class EraserPage : public QWidget {
    Q_OBJECT
public:
    EraserPage(const QByteArray& bytes, int displayWidth, int displayHeight, int historyIndex, double scale,
               bool scrollable, QWidget* parent = nullptr);
};
