#include "widgets/easy_loading/easy_loading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

enum class Kind { error, alarm, info, success, loading };

// The fading-circle spinner: twelve dots, one turn in 1200 ms.
class LoadingIndicator : public QWidget {
public:
    explicit LoadingIndicator(QWidget* parent) : QWidget(parent) {
        setFixedSize(40, 40);
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            _step = (_step + 1) % 12;
            update();
        });
        t->start(100);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF c(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            const int age = (i - _step + 12) % 12;
            p.setBrush(QColor(255, 255, 255, 255 - age * 18));
            p.drawEllipse(c + QPointF(std::sin(a) * 15, -std::cos(a) * 15), 3, 3);
        }
    }

private:
    int _step = 0;
};

QString iconOf(Kind k) {
    switch (k) {
        case Kind::error: return QStringLiteral(":/assets/images/loading/ic_error.png");
        case Kind::alarm: return QStringLiteral(":/assets/images/loading/ic_alarm.png");
        case Kind::info: return QStringLiteral(":/assets/images/loading/ic_info.png");
        case Kind::success: return QStringLiteral(":/assets/images/loading/ic_success.png");
        case Kind::loading: break;
    }
    return QString();
}

QWidget* buildToast(Kind kind, const QString& text, QWidget* parent) {
    // Frame box (black 90 %, radius 5) around the body (0xFF52585F, radius 4, padding 16 / 10).
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("EasyLoadingContainer"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#EasyLoadingContainer{background:rgba(0,0,0,230);border-radius:5px;}"));
    auto* outer = new QHBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(frame);
    body->setObjectName(QStringLiteral("EasyLoadingBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#EasyLoadingBody{background:#52585F;border-radius:4px;}"));
    outer->addWidget(body);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    const QPixmap icon(iconOf(kind));
    if (!icon.isNull()) {
        auto* i = new QLabel(body);
        i->setPixmap(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(i);
    }
    auto* label = new QLabel(text, body);
    label->setObjectName(QStringLiteral("EasyLoadingText"));
    label->setStyleSheet(QStringLiteral("color:white;font-size:14px;"));
    label->setMinimumWidth(50);
    row->addWidget(label);
    frame->adjustSize();
    return frame;
}

QWidget* buildLoading(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("EasyLoadingContainerOriginal"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#EasyLoadingContainerOriginal{background:rgba(0,0,0,230);border-radius:5px;}"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(20, 15, 20, 15);
    col->addWidget(new LoadingIndicator(box), 0, Qt::AlignCenter);
    box->adjustSize();
    return box;
}

struct State {
    QPointer<EasyLoadingRoot> root;
    QPointer<QWidget> content;
    bool shown = false;
    Kind kind = Kind::info;
    QString text;
    QPointer<QTimer> timer;
};

State& state() {
    static State* s = new State();  // lives until the process ends
    return *s;
}

void rebuild() {
    State& s = state();
    if (s.content) {
        s.content->hide();  // the old content vanishes at once
        s.content->deleteLater();
    }
    s.content = nullptr;
    if (!s.shown || !s.root) return;
    s.content = s.kind == Kind::loading ? buildLoading(s.root) : buildToast(s.kind, s.text, s.root);
    s.root->relayoutContent();
    s.content->show();
    s.content->raise();
}

void present(Kind kind, const QString& text, int durationMs) {
    State& s = state();
    if (s.timer) s.timer->deleteLater();
    s.timer = nullptr;
    s.shown = true;
    s.kind = kind;
    s.text = text;
    rebuild();
    if (durationMs > 0) {
        auto* t = new QTimer();
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, [t] {
            if (state().timer == t) EasyLoading::dismiss();
        });
        s.timer = t;
        t->start(durationMs);
    }
}

}  // namespace

void EasyLoading::show() { present(Kind::loading, QString(), 0); }
void EasyLoading::showToast(const QString& text, int durationMs) { present(Kind::info, text, durationMs); }
void EasyLoading::showError(const QString& text) { present(Kind::error, text, kDisplayDurationMs); }

void EasyLoading::dismiss(bool) {
    State& s = state();
    if (s.timer) s.timer->deleteLater();
    s.timer = nullptr;
    s.shown = false;
    s.text.clear();
    rebuild();
}

bool EasyLoading::isShow() { return state().shown; }

QString EasyLoading::currentText() { return state().shown ? state().text : QString(); }

EasyLoadingRoot::EasyLoadingRoot(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    if (_child) _child->setParent(this);
    state().root = this;
    // A show issued before the host existed is drawn now.
    rebuild();
}

EasyLoadingRoot::~EasyLoadingRoot() = default;

void EasyLoadingRoot::relayoutContent() {
    QWidget* c = state().content;
    if (!c || c->parentWidget() != this) return;
    c->adjustSize();
    const QSize s = c->sizeHint().expandedTo(c->size());
    if (state().kind == Kind::loading) {
        c->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    } else {
        c->setGeometry(QRect(QPoint((width() - s.width()) / 2, 90), s));
    }
    c->raise();
}

void EasyLoadingRoot::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (_child) _child->setGeometry(rect());
    relayoutContent();
}
