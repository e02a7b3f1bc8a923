#pragma once
// The parameter panel: a numbered header, the colour-group list and the material panel under it.
// The list's report (the selected groups agree on one material) is kept and handed to the
// material panel at the next rebuild.
#include <QPointer>
#include <QWidget>

class _CuttingLayersWidget;
class _CuttingMaterialWidget;
class QVBoxLayout;

class _CuttingParameterWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingParameterWidget(QWidget* parent = nullptr);
    ~_CuttingParameterWidget() override;

    bool enable = true;
    _CuttingLayersWidget* layers() const;
    _CuttingMaterialWidget* material() const;
    QWidget* head() const { return _head; }

    void rebuild();
    void update();

private:
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _head;
    QPointer<_CuttingLayersWidget> _layers;
    QPointer<_CuttingMaterialWidget> _material;
};
