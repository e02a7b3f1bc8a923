// The form controls: the sign-in dialog, the stepper, the dropdowns, the country field, the
// slider, the tab shapes, the reorderable list, the page dots and the avatar.
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/manager/user_info.h"
#include "gallery.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/dropdown/countries_field.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/login_dialog/login_dialog_widget.h"
#include "widgets/num_set_button/num_set_button.h"
#include "widgets/pagination/pel_swiper_pagination_builder.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"
#include "widgets/round_shape/round_shapes.h"
#include "widgets/slider/custom_slider.h"

namespace {

// Paints the rounded background shape by itself, without any of the widgets that use it, so that
// its outline can be judged. The shape is 100 x 40 inside a 140 x 60 widget, which leaves 20 px of
// grey on the left and right, 8 above and 12 below.
class TabOutlineSample : public QWidget {
public:
    explicit TabOutlineSample(QWidget* parent) : QWidget(parent) { setFixedSize(140, 60); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(0xFFF2F3F5));
        RenderRoundedBackground(Qt::white).paint(p, QRectF(20, 8, 100, 40));
    }
};

// A number stepper with a label that logs each reported value. The control reports the new number
// and the callback writes it into the text controller, so without that line the field would not
// follow the report.
QWidget* stepper(QWidget* page) {
    // The controller is shared by the control and the callback. As a child of the page it outlives
    // this function and is deleted with the page.
    auto* text = new TextEditingController(QStringLiteral("0"), page);
    auto* log = new QLabel(page);
    auto* s = new NumSetButton(
        1, -5, 5,
        [text, log](double v) {
            // The cast drops any fraction, which costs nothing here: starting at 0 and moving in
            // steps of 1 gives whole numbers only. The log prints the unconverted value, so a
            // fraction would show up there.
            text->setText(QString::number(int(v)));
            log->setText(QStringLiteral("value %1").arg(v));
        },
        text, {}, page);
    s->setObjectName(QStringLiteral("formsStepper"));
    auto* box = new QWidget(page);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(s);
    row->addWidget(log);
    return box;
}

// Three menus side by side: one without a choice, one disabled and one with a long list. A pick
// arrives as an index through the picked signal, and the handlers here set it as the new value.
QWidget* dropdowns(QWidget* page) {
    std::vector<SelectValue> sizes;
    for (const char* v : {"12 x 12 in", "12 x 24 in", "A4", "Letter"}) {
        SelectValue s;
        s.value = QString::fromLatin1(v);
        sizes.push_back(s);
    }
    auto* box = new QWidget(page);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    using Menu = CustomDropdownMenu<SelectValue>;
    Menu::Options o;
    o.buttonWidth = 180;
    o.hint = QStringLiteral("Choose a size");
    // With nullopt as the value nothing is chosen yet, so the hint is what the button has to show.
    auto* withHint = new Menu(std::nullopt, sizes, {}, o, box);
    withHint->setObjectName(QStringLiteral("formsDropdown"));
    // The index refers to the menu's own items, so the value is looked up there and not in the
    // local vector, which no longer exists when the signal arrives.
    QObject::connect(withHint, &DropdownMenuButton::picked, withHint, [withHint](int i) {
        withHint->setValue(withHint->items()[size_t(i)]);
    });
    // A copy, so that the disabled flag does not touch the options of the first menu.
    Menu::Options off = o;
    off.disabled = true;
    // Opens on "12 x 24 in", to show how a chosen value looks when disabled. No handler is
    // connected, as nothing can be picked.
    auto* disabled = new Menu(sizes[1], sizes, {}, off, box);
    std::vector<QString> many;
    // Thirty entries, "Material 1" to "Material 30", make the list long enough to try out
    // scrolling.
    for (int i = 1; i <= 30; ++i) many.push_back(QStringLiteral("Material %1").arg(i));
    auto* generic = new GenericDropdownMenu<QString>(many[0], many, {}, 180, 8, box);
    QObject::connect(generic, &DropdownMenuButton::picked, generic, [generic](int i) {
        generic->setValue(generic->items()[size_t(i)]);
    });
    row->addWidget(withHint);
    row->addWidget(disabled);
    row->addWidget(generic);
    return box;
}

// A country field over eleven sample names. A pick is copied into the field's text by the callback
// given to it.
QWidget* countries(QWidget* page) {
    QList<CountryInfo> list;
    for (const char* n : {"United States", "Germany", "France", "Japan", "China", "Canada", "Brazil", "India",
                          "Italy", "Spain", "Mexico"}) {
        CountryInfo c;
        // The code is just the first two letters in capitals, so "Germany" becomes "GE" and
        // "United States" becomes "UN". These are sample values and not ISO codes; with the names
        // above they are all different, which a new name such as "Chile" (like "China") would
        // break.
        c.code = QString::fromLatin1(n).left(2).toUpper();
        c.name = QString::fromLatin1(n);
        list << c;
    }
    auto* text = new TextEditingController(QString(), page);
    // The name is optional, so a country without one clears the text.
    auto* field = new CountriesField(text, list, [text](const CountryInfo& c) { text->setText(c.name.value_or(QString())); },
                                     384, page);
    field->setObjectName(QStringLiteral("formsCountries"));
    return field;
}

// Both sliders share range and width, so the disabled look can be compared directly; the different
// values, 40 and 60, keep the handles apart.
QWidget* sliders(QWidget* page) {
    auto* box = new QWidget(page);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* on = new CustomSlider(box);
    on->setRange(0, 100);
    on->setValue(40);
    on->setFixedWidth(200);
    auto* off = new CustomSlider(box);
    off->setRange(0, 100);
    off->setValue(60);
    off->setFixedWidth(200);
    off->setEnabled(false);
    row->addWidget(on);
    row->addWidget(off);
    return box;
}

// Shows the two-part and three-part tab shapes, with buttons that move the selection of the
// three-part one, all on a grey ground that makes the white shapes stand out.
QWidget* switches(QWidget* page) {
    auto* box = new QWidget(page);
    auto* col = new QVBoxLayout(box);
    auto* two = new QHBoxLayout();
    two->setSpacing(-16);
    auto* left = new ItemRoundShape(Qt::white, 8, ItemRoundShape::RoundType::left, true, box);
    auto* right = new ItemRoundShape(QColor::fromRgba(0xFFF2F3F5), 8, ItemRoundShape::RoundType::right, true, box);
    for (auto* s : {left, right}) s->setFixedSize(136, 36);
    two->addWidget(left);
    two->addWidget(right);
    two->addStretch();
    auto* three = new QHBoxLayout();
    three->setSpacing(-16);
    QList<MoreItemRoundShape*> items;
    const MoreItemRoundShape::RoundType types[] = {MoreItemRoundShape::RoundType::left,
                                                   MoreItemRoundShape::RoundType::middle,
                                                   MoreItemRoundShape::RoundType::right};
    // The middle shape starts as the selected one: it alone is white, and all three are given
    // index 1.
    for (int i = 0; i < 3; ++i) {
        auto* s = new MoreItemRoundShape(i == 1 ? Qt::white : QColor::fromRgba(0xFFF2F3F5), 8, types[i], 1, box);
        s->setFixedSize(116, 36);
        items << s;
        three->addWidget(s);
    }
    three->addStretch();
    col->addLayout(two);
    col->addSpacing(8);
    col->addLayout(three);
    auto* pick = new QHBoxLayout();
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("Select %1").arg(i), box);
        // The shapes are captured as plain pointers. They are children of the box, and the box is
        // the connection's context, so the handler cannot run after they are gone.
        QObject::connect(b, &QPushButton::clicked, box, [items, i] {
            // Every shape gets the new index, not only the chosen one, because each holds its own
            // copy. "Select 2" sets index 2 on all three, turns the last one white and the first
            // two grey.
            for (int k = 0; k < items.size(); ++k) {
                items[k]->setIndex(i);
                items[k]->setColor(k == i ? Qt::white : QColor::fromRgba(0xFFF2F3F5));
            }
        });
        pick->addWidget(b);
    }
    pick->addStretch();
    col->addLayout(pick);
    auto* wrap = new QWidget(page);
    // A plain child widget does not fill itself with its palette colour unless this is on, so the
    // grey set below would not appear.
    wrap->setAutoFillBackground(true);
    QPalette gp = wrap->palette();
    gp.setColor(QPalette::Window, QColor::fromRgba(0xFFDDE1E6));
    wrap->setPalette(gp);
    auto* wl = new QHBoxLayout(wrap);
    wl->addWidget(new TabOutlineSample(wrap));
    wl->addWidget(box);
    return wrap;
}

// A list of six names that can be dragged into a new order. The names are the data, the widget
// only displays them, and a move changes the names first and then has the rows built again from
// them.
QWidget* reorderable(QWidget* page) {
    auto names = std::make_shared<QStringList>(QStringList{QStringLiteral("Circle"), QStringLiteral("Star"),
                                                           QStringLiteral("Text 'Hello'"), QStringLiteral("Heart"),
                                                           QStringLiteral("Square"), QStringLiteral("Group 1")});
    // Describes row i from the current names. The row's widget is made by a nested callback that
    // holds its own copy of the name, so it stays right even if the names are reordered before it
    // runs.
    auto build = [names](int i) {
        const QString name = (*names)[i];
        return ReorderableRow{name, [name] {
                                  auto* row = new QLabel(QStringLiteral("   ≡   ") + name);
                                  row->setFixedHeight(36);
                                  row->setAutoFillBackground(true);
                                  QPalette pal = row->palette();
                                  pal.setColor(QPalette::Window, Qt::white);
                                  row->setPalette(pal);
                                  return row;
                              }};
    };
    // Lets the move callback reach the list, which is only constructed after it. A QPointer does
    // not own its target, so the list does not end up keeping itself alive through its own
    // callback.
    auto self = std::make_shared<QPointer<CustomReorderAbleListView>>();
    // The owner moves its data, then rebuilds.
    auto onMove = [names, self, build](int from, int to) {
        // "to" is the gap the row is dropped into, counted while the row is still in its old
        // place, whereas QStringList::move wants the final index. Dragging Circle from 0 to gap 3
        // gives move(0, 2) and the order Star, Text 'Hello', Circle, Heart. Upward moves need no
        // correction: 4 to 1 stays move(4, 1).
        names->move(from, to > from ? to - 1 : to);
        QPointer<CustomReorderAbleListView> list = *self;
        // Queued so that the rows are replaced only after the list has returned from this
        // callback; rebuilding at once would swap them out while its own code is still at work on
        // the move.
        QMetaObject::invokeMethod(
            list, [list, names, build] { if (list) list->setRows(int(names->size()), build); }, Qt::QueuedConnection);
    };
    auto* list = new CustomReorderAbleListView(int(names->size()), build, onMove, page);
    *self = list;
    list->setObjectName(QStringLiteral("formsList"));
    list->setFixedSize(260, 160);
    return list;
}

QWidget* dots(QWidget* page) {
    auto* d = new PelSwiperPaginationBuilder(page);
    d->build(5, 2);
    d->setFixedSize(200, 20);
    return d;
}

QWidget* buildPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("formsPage"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 16, 24, 16);

    auto* signIn = new QPushButton(QStringLiteral("Open the sign-in dialog"), page);
    signIn->setObjectName(QStringLiteral("formsSignIn"));
    // The second argument runs on success and shows a toast, which makes the result visible
    // without any further state on the page.
    QObject::connect(signIn, &QPushButton::clicked, page, [] {
        LoginDialogWidget::open(true, [] { EasyLoading::showSuccess(QStringLiteral("Signed in")); });
    });
    col->addWidget(KitGallery::section(QStringLiteral("Sign-in dialog"), {signIn}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Number stepper (-5 to 5)"), {stepper(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Dropdowns: hint, disabled, 30 entries"), {dropdowns(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Country field"), {countries(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Slider: enabled, disabled"), {sliders(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Tab outline and switch entries"), {switches(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Reorderable list"), {reorderable(page)}, page));
    col->addWidget(KitGallery::section(QStringLiteral("Page dots (5 pages, page 2) and avatar"),
                                       {dots(page), userAvatar(QStringLiteral("default"), {}, 48, page)}, page));
    col->addStretch();
    return page;
}

// Order 30 puts this page between Dialogs (10) and Colour picker (60).
const bool registered = KitGallery::addPage(QStringLiteral("Forms"), 30, buildPage);

}  // namespace
