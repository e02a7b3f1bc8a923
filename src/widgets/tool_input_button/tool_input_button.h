#pragma once
// The numeric property input of the property bars: one or two small fields with step arrows (the
// W/H pair with its ratio lock, the X/Y pair, angle, font size and spacing, offset) or the
// view-mode chooser. A view only: the owner hands it the text controllers, filters and callbacks,
// does every conversion and step itself, and rebuilds it when its values change.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/graphic/layer/layer_data.h"
#include "foundation/extensions/text_editing_controller.h"
#include "foundation/extensions/text_input_formatter.h"
#include "widgets/tool_input_button/tool_input_button_entity.h"
#include "platform/pointer_route.h"
#include "widgets/tool_input_button/tool_input_types.h"

class QLineEdit;

class ToolInputButton : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kDisabledColor = 0xFFC9CDD4;
    static constexpr QRgb kFieldTextColor = 0xFF131A20;
    static constexpr QRgb kSubLabelColor = 0xFF92979E;

    struct Params {
        NVLayerProperty property = NVLayerProperty::width;
        QString title;
        QString firstLabel;
        QString secondLabel;
        // The current mode's label (view-mode layout only).
        QString value;
        std::optional<ToolInputButtonEntity> viewMode;
        bool enabled = true;
        std::function<void(const ToolInputButtonEntity&)> onViewModeChanged;
        std::function<void(TextEditingController*)> onSubmitted;
        std::function<void(const PointerPress&)> onTapOutside;
        // A field lost the focus to another control, to Enter or to Escape (not to a menu or another
        // window).
        std::function<void(TextEditingController*)> onLeft;
        // Escape in a field, before it leaves it: what was typed is dropped.
        std::function<void(TextEditingController*)> onAbandoned;
        // The arrow and the controller of its box (none for the angle).
        std::function<void(ModifyType, TextEditingController* ctl)> onStep;
        std::function<void()> onLock;
        double height = 50;
        double padding = 0;
        TextEditingController* first = nullptr;
        TextEditingController* second = nullptr;
        TextInputFormatters formatters;
    };

    explicit ToolInputButton(Params params, QWidget* parent = nullptr);

    const Params& params() const { return _p; }
    // The fields of the row, first then second; empty when a needed controller is missing.
    QList<QLineEdit*> fields() const { return _fields; }

private:
    QWidget* buildRow();
    QWidget* box(QWidget* content, int left, int right);
    QWidget* pairBox(const QString& label, TextEditingController* ctl);
    QLineEdit* field(TextEditingController* ctl);
    QWidget* arrows(TextEditingController* ctl);
    QWidget* lockButton();
    QWidget* image(const QString& path);
    void onPress(const PointerPress& press);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Params _p;
    QList<QLineEdit*> _fields;
    QHash<const QObject*, TextEditingController*> _controllers;  // of each field
    QPointer<QLineEdit> _focusLostByPress;
};
