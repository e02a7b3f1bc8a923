/*
 * Declares a panel that remakes its child widgets on every rebuild and keeps one open flag for
 * each of its two lists.
 */
#pragma once
// The mat panel: the cutting mat and its size, each through a pop-up list.
#include <QPointer>
#include <QWidget>

#include "pages/device/output_config/widgets/common/output_common_widget.h"

class _CuttingPadWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingPadWidget(QWidget* parent = nullptr);

    bool isPopOpen = false;
    bool isPadSizePopOpen = false;
    bool built = false;
    // Changes with each rebuild, so fetch it anew instead of keeping it.
    _PopButton* padButton() const { return _pad; }
    _PopButton* sizeButton() const { return _size; }
    QWidget* head() const { return _head; }

    void rebuild();
    // Hides QWidget::update() and rebuilds.
    void update();
    void openButtonPop(bool isPadSize = false);
    void closeButtonPop(bool isPadSize = false);

private:
    QPointer<QWidget> _body;
    QPointer<QWidget> _head;
    QPointer<_PopButton> _pad, _size;
};
