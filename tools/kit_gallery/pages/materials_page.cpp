// The material library against a running devcloud (DEVCLOUD_URL, default http://127.0.0.1:18480),
// until the library tab has its own pages: catalogue cards bound to the real home controller, the
// added-to-canvas notice, the detail dialog, and a main window whose design tab receives the adds.
#include <QDir>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"
#include "gallery.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/material/material_new_controller.h"
#include "platform/hardware_keyboard.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/network_image/network_image_view.h"

namespace {

// One catalogue card: the cover, the name and an add button; clicks go through the double-tap rule.
class GalleryCard : public QWidget {
public:
    GalleryCard(MaterialNewController* c, const MaterialListRecords& r, int row, QWidget* parent)
        : QWidget(parent), _controller(c), _id(r.id.value_or(QString())), _row(row) {
        // The object names come from the record's id, so a card and its button can be looked up
        // together: id "42" gives "card_42" and "add_42". A record without an id leaves just the
        // prefix.
        setObjectName(QStringLiteral("card_") + _id);
        setFixedSize(150, 200);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("GalleryCard{background:white;border-radius:8px;}"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(6, 6, 6, 6);
        // The cover is 138 wide because the card's 150 loses 6 to the margin on each side.
        col->addWidget(new NetworkImageView(r.coverPicPath.value_or(QString()), QString(), QSize(138, 140), this));
        auto* line = new QHBoxLayout();
        auto* name = new QLabel(r.name.value_or(QString()), this);
        line->addWidget(name, 1);
        auto* add = new QPushButton(QStringLiteral("+"), this);
        add->setObjectName(QStringLiteral("add_") + _id);
        add->setFixedSize(28, 28);
        // The slot keeps its own copy of the id and a guarded pointer, so a click after the
        // controller is gone does nothing. A click while a join is still running is dropped, which
        // stops quick repeated clicks from starting a second one.
        QObject::connect(add, &QPushButton::clicked, this, [c = QPointer(c), id = _id] {
            if (c && !c->isJoining.value()) c->joinDraw(id, [] {}, false);
        });
        line->addWidget(add);
        col->addLayout(line);
    }

protected:
    // QWidget's default double-click handler calls mousePressEvent, so both presses of a double
    // click arrive here and the controller tells single from double. Presses on the add button are
    // taken by the button and do not count as taps.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && _controller) _controller->handleTap(_id, _row);
    }

private:
    QPointer<MaterialNewController> _controller;
    QString _id;
    int _row;
};

class MaterialsPage : public QWidget {
public:
    MaterialsPage() { setObjectName(QStringLiteral("Materials")); }
    // Only a page that was built has registered an Application, so an unshown page must not clear
    // the slot. This body runs before the members are destroyed, so _keys, which the Application
    // points to, is still alive here.
    ~MaterialsPage() override {
        if (_built) Application::registerInstance(nullptr);
    }

protected:
    // The notice is in no layout and has to be centred again by hand whenever the page changes
    // size.
    void resizeEvent(QResizeEvent*) override { placeNotice(); }
    // Built when first shown: the other pages of the gallery need no server.
    void showEvent(QShowEvent*) override {
        if (!_built) build();
    }

private:
    // The order matters: paths and preferences first, then the HTTP setup, then the Application,
    // and last the controllers and widgets that rely on them.
    void build() {
        _built = true;
        auto& g = GlobalInstance::instance();
        g.paths = AppPaths::under(_data.path());
        g.setPreferences(std::make_unique<Preferences>(_data.filePath(QStringLiteral("prefs.json"))));
        // The default applies only when the variable is not set at all. The address is stored in
        // the preferences before HttpApi::reload() so that the reload comes after the new value.
        const QString cloud = qEnvironmentVariable("DEVCLOUD_URL", QStringLiteral("http://127.0.0.1:18480"));
        g.preferences()->setString(QString::fromLatin1(HttpApi::kApiRootKey), cloud);
        HttpApi::reload();
        CustomInterceptors::Environment env;
        env.toast = [](const QString& t) { EasyLoading::showError(t); };
        configureSharedHttpClient(HttpClient::instance(), env, QString(), false);

        auto app = std::make_unique<Application>(this, &_keys);
        // The raw pointer is taken before the move, which leaves app null. onInit() runs after
        // registration, so code it calls can already find the instance.
        Application* a = app.get();
        Application::registerInstance(std::move(app));
        a->onInit();

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* left = new QWidget(this);
        left->setFixedWidth(520);
        auto* leftCol = new QVBoxLayout(left);
        auto* hint = new QLabel(QStringLiteral("Catalogue of %1 (most liked row). \"+\" adds to the canvas; a double "
                                               "click opens the detail.").arg(cloud), left);
        hint->setWordWrap(true);
        leftCol->addWidget(hint);
        auto* scroll = new QScrollArea(left);
        scroll->setWidgetResizable(true);
        _cards = new QWidget(scroll);
        _cards->setObjectName(QStringLiteral("materialCards"));
        // Constructing the grid with _cards as parent installs it as the layout that buildCards()
        // fetches and casts.
        new QGridLayout(_cards);
        scroll->setWidget(_cards);
        leftCol->addWidget(scroll, 1);
        row->addWidget(left);

        _window = new MainWindowController(this);
        // Dialog bodies handed to this opener are deleted at once and never shown. It is set
        // before onInit() so that it is in place from the start.
        _window->dialogOpener = [](QWidget*, QWidget* body) { delete body; };
        _window->onInit();
        auto* view = new MainWindowWidget(_window, this);
        row->addWidget(view, 1);
        _window->selectTab(1);

        // The home controller is looked up, not created here. If none is registered, the page
        // keeps its hint and main window but has no cards and no notice.
        _home = ControllerRegistry::instance().find<MaterialNewController>();
        if (_home) {
            QObject::connect(&_home->mostLikedList, &RxBase::changed, this, [this] { buildCards(); });
            _notice = new MaterialJoinDrawSuccess([h = QPointer(_home)] { if (h) h->nextToCanvas(); }, this);
            _notice->setObjectName(QStringLiteral("joinNotice"));
            _notice->hide();
            QObject::connect(&_home->showJoinSuccess, &RxBase::changed, this, [this] { placeNotice(); });
            // Covers a list that was filled before the signal was connected; later changes arrive
            // through the connection.
            buildCards();
        }
    }
    // Rebuilds the whole grid from the current list. Taking item 0 until none is left empties it,
    // and the widget is deleted separately because a layout item does not own its widget. Callers
    // make sure _home is set.
    void buildCards() {
        auto* grid = static_cast<QGridLayout*>(_cards->layout());
        while (QLayoutItem* item = grid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto& list = _home->mostLikedList.value();
        // Three cards to a line: index 4 lands in grid row 1, column 1. The 0 is the row number
        // each card passes to handleTap().
        for (int i = 0; i < list.size(); ++i) grid->addWidget(new GalleryCard(_home, list[i], 0, _cards), i / 3, i % 3);
    }
    void placeNotice() {
        // Resize events can arrive before build() has made the notice, and the controller may be
        // gone later.
        if (!_notice || !_home) return;
        _notice->setVisible(_home->showJoinSuccess.value());
        // The size must be settled before the move, since the centring uses it: a notice 300 wide
        // on a page 1000 wide goes to x = 350. Raising keeps it above the sibling widgets.
        _notice->adjustSize();
        _notice->move((width() - _notice->width()) / 2, 40);
        _notice->raise();
    }

    bool _built = false;
    QTemporaryDir _data;
    HardwareKeyboard _keys;
    MainWindowController* _window = nullptr;
    // Guarded because the page does not own this controller; it turns null if the controller is
    // destroyed first.
    QPointer<MaterialNewController> _home;
    QWidget* _cards = nullptr;
    MaterialJoinDrawSuccess* _notice = nullptr;
};

const bool registered = KitGallery::addPage(QStringLiteral("Materials"), 80, [] { return new MaterialsPage; });

}  // namespace
