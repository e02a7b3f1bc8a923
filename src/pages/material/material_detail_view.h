#pragma once
// The material detail dialog: the cover, the name, five detail rows and "GO_DESIGN", which puts
// the material on the design board and closes the dialog once the add has been handled. Its state
// is a MaterialDetailController made with the dialog (an empty record at each opening) and
// registered while it is open.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/material/model/material_models.h"
#include "platform/screen_controller.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class ModalRoute;
class NetworkImageView;
class QVBoxLayout;
class RoundFillButton;

class MaterialDetailController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("MaterialDetail");
    using ScreenController::ScreenController;

    // GET the detail; a "200" reply replaces `info` and rebuilds "MaterialDetail".
    void getMaterialDetail(const QString& id);

    MaterialInfo info;
};

// A text cut with an ellipsis after `maxLines` lines.
class MaterialElidedText : public QWidget {
    Q_OBJECT
public:
    MaterialElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent = nullptr);
    const QString& text() const { return _text; }
    QColor color() const { return _color; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QStringList lines(int width) const;
    QString _text;
    QColor _color;
    int _maxLines;
};

class MaterialDetailView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 446;
    static constexpr QRgb kFreeColor = 0xFF3BB36B;
    static constexpr QRgb kPriceColor = 0xFFFD3F31;
    static constexpr int kLabelWidth = 85;
    static constexpr int kValueLines = 8;
    static inline const QString kAuthorFallback = QStringLiteral("Norvel");

    using GoDesign = std::function<void(bool goToCanvas, std::function<void()> onDone)>;

    MaterialDetailView(const QString& materialId, GoDesign onGoDesign, QWidget* parent = nullptr);
    ~MaterialDetailView() override;

    // Shows the dialog over the application window of `opener` (the main window when null); a
    // click outside does not close it.
    static ModalRoute* open(QWidget* opener, const QString& materialId, GoDesign onGoDesign);

    // One label and value row; `color` unset: primaryTextColor40.
    static QWidget* item(const QString& label, const std::optional<QString>& value,
                         std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    MaterialDetailController* controller() const { return _controller; }
    const QString& materialId() const { return _materialId; }
    QWidget* coverBox() const { return _coverBox; }
    NetworkImageView* cover() const { return _cover; }
    RoundFillButton* goDesignButton() const { return _goDesign; }
    // The details column (name and rows) as last built.
    QWidget* details() const { return _details; }

private:
    void build();
    void closeDialog();

    QString _materialId;
    GoDesign _onGoDesign;
    MaterialDetailController* _controller = nullptr;
    bool _requested = false;
    QVBoxLayout* _layout = nullptr;
    QWidget* _body = nullptr;
    QWidget* _coverBox = nullptr;
    NetworkImageView* _cover = nullptr;
    QWidget* _details = nullptr;
    RoundFillButton* _goDesign = nullptr;
};
