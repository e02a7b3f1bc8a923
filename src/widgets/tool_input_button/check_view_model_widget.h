#pragma once
// The view-mode chooser of the top tool bar: the current mode in a small box with a drop glyph;
// a tap lists the two modes and reports the pick.
#include <QWidget>
#include <functional>

#include "widgets/tool_input_button/tool_input_button_entity.h"

class PopoverButton;

class CheckViewModelWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 82;
    static constexpr int kHeight = 20;
    static constexpr int kRowHeight = 34;
    static constexpr double kMaxPopoverHeight = 148;

    CheckViewModelWidget(std::function<void(const ToolInputButtonEntity&)> onChanged, const QString& label,
                         bool enabled, const ToolInputButtonEntity& current, QWidget* parent = nullptr);

    // The translated text of the current mode.
    QString modeText() const;
    PopoverButton* button() const { return _button; }

private:
    std::function<void(const ToolInputButtonEntity&)> _onChanged;
    ToolInputButtonEntity _current;
    bool _enabled;
    PopoverButton* _button = nullptr;
};
