#pragma once
// The menu buttons of the design tool bars (COMBINE, ARRANGE, ALIGN, FLIP and the text bar's
// ALIGN): a glyph with a drop mark over its label; a click opens a popover of icon rows, each
// enabled by its own rule. Row lists are worked out at every opening, so they follow the selection.
#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/event/event_enums.h"
#include "widgets/popover/popover_button.h"

class PaintingBoard;

// One row of a menu: glyph, translated label, enabled flag; `divider` rows are the thin separator.
struct ToolBaseActionModel {
    char16_t icon = 0;
    QString label;
    bool enabled = true;
    bool divider = false;
};

template <class T>
struct ToolActionModelOf : ToolBaseActionModel {
    T action{};
};

using ToolBooleanActionModel = ToolActionModelOf<NVLayerBoolean>;
using ToolArrangeActionModel = ToolActionModelOf<NVLayerArrange>;
using ToolAlignActionModel = ToolActionModelOf<NVLayerAlignment>;
using ToolMirrorActionModel = ToolActionModelOf<NVLayerMirror>;
using TextAlignActionModel = ToolActionModelOf<TextLayerToolBarAction>;

namespace ToolMenus {
inline constexpr int kBaseWidth = 30;
inline constexpr int kRowHeight = 36;
inline constexpr int kDividerHeight = 20;
inline constexpr int kWidthExtra = 78;
inline constexpr int kLabelFontSize = 14;
// The widest label as one 14-px line, at least `baseWidth`, plus 78.
int popoverWidth(const QStringList& labels, int baseWidth = kBaseWidth);
}  // namespace ToolMenus

// One row control: icon, 10 px, the label cut with an ellipsis, 36 high, the text-button look.
class ToolActionRow : public QAbstractButton {
    Q_OBJECT
public:
    ToolActionRow(char16_t icon, const QString& label, bool enabled, int width, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    char16_t _icon;
    bool _hovered = false;
};

QWidget* _toolActionButtonWidget(const ToolBaseActionModel& model, std::function<void()> onPressed, bool enabled,
                                 int width);

// The button: glyph and drop mark over the label, opening the rows' popover while enabled.
class ToolMenuButton : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        QString labelKey;
        char16_t glyph = 0;
        int maxPopoverHeight = 0;
        int baseWidth = ToolMenus::kBaseWidth;
        bool alwaysBuildRows = false;  // the text bar's ALIGN keeps its rows while disabled
        QSize glyphBox{};              // empty: the glyph's own 20-px size
    };
    ToolMenuButton(Spec spec, bool enabled, QWidget* parent = nullptr);

    bool isMenuEnabled() const { return _enabled; }
    void setMenuEnabled(bool enabled);
    PopoverSelectedEffectButton* popoverButton() const { return _button; }
    // The row controls of the popover as it would open now.
    QList<QWidget*> _getPopupMenuList();
    // Opens the popover as a click would (nothing while disabled).
    void open();

protected:
    // The rows of the menu, each with the action it runs.
    struct Row {
        ToolBaseActionModel model;
        std::function<void()> run;
    };
    virtual std::vector<Row> rows() const = 0;
    // Rows of a list builder, each handing its value to the callback.
    template <class Model, class Fn>
    static std::vector<Row> rowsFrom(const std::vector<Model>& models, const Fn& onValue) {
        std::vector<Row> out;
        for (const Model& m : models) {
            std::function<void()> run;
            if (!m.divider) run = [onValue, value = m.action] { if (onValue) onValue(value); };
            out.push_back({m, std::move(run)});
        }
        return out;
    }

private:
    void relook();
    Spec _spec;
    bool _enabled;
    QPointer<PopoverSelectedEffectButton> _button;
    QWidget* _glyph = nullptr;
    QWidget* _label = nullptr;
};

class BooleanToolsWidget : public ToolMenuButton {
    Q_OBJECT
public:
    BooleanToolsWidget(bool enabled, std::function<void(NVLayerBoolean)> onValue, QWidget* parent = nullptr);
    static std::vector<ToolBooleanActionModel> _getBooleanToolActionList();
    // Rule A: no selected layer sits in a print-then-cut folder, and the selection can combine.
    static bool layerBooleanEnable();
    // Rule B: exactly two layers, both of the shape family.
    static bool layerBooleanSegmentation();
    // Rule C: exactly one layer, of the shape family or a text container.
    static bool layerBooleanCrossoverSplit();

protected:
    std::vector<Row> rows() const override;

private:
    std::function<void(NVLayerBoolean)> _onValue;
};

class ArrangeToolsWidget : public ToolMenuButton {
    Q_OBJECT
public:
    ArrangeToolsWidget(bool enabled, std::function<void(NVLayerArrange)> onValue, QWidget* parent = nullptr);
    static std::vector<ToolArrangeActionModel> _getArrangeToolActionList();

protected:
    std::vector<Row> rows() const override;

private:
    std::function<void(NVLayerArrange)> _onValue;
};

class AlignToolsWidget : public ToolMenuButton {
    Q_OBJECT
public:
    AlignToolsWidget(bool enabled, std::function<void(NVLayerAlignment)> onValue, QWidget* parent = nullptr);
    static std::vector<ToolAlignActionModel> _getAlignToolActionList();

protected:
    std::vector<Row> rows() const override;

private:
    std::function<void(NVLayerAlignment)> _onValue;
};

class MirrorToolsWidget : public ToolMenuButton {
    Q_OBJECT
public:
    MirrorToolsWidget(bool enabled, std::function<void(NVLayerMirror)> onValue, QWidget* parent = nullptr);
    static std::vector<ToolMirrorActionModel> _getMirrorToolActionList();

protected:
    std::vector<Row> rows() const override;

private:
    std::function<void(NVLayerMirror)> _onValue;
};

// The text bar's alignment menu: always the centred glyph, rows built even while disabled.
class AlignTextWidget : public ToolMenuButton {
    Q_OBJECT
public:
    AlignTextWidget(bool enabled, std::function<void(TextLayerToolBarAction)> onValue, QWidget* parent = nullptr);
    static std::vector<TextAlignActionModel> _getAlignToolActionList();

protected:
    std::vector<Row> rows() const override;

private:
    std::function<void(TextLayerToolBarAction)> _onValue;
};
