/*
 * Holds the pages that page files add during static initialisation, hands them out as a sorted
 * copy, and builds the captioned sample rows those pages consist of.
 */
#include "gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A function-local static is built on first use, so a page registering from another file's
// initialiser finds it ready whatever the start-up order.
std::vector<KitGallery::Page>& registry() {
    static std::vector<KitGallery::Page> list;
    return list;
}
}  // namespace

bool KitGallery::addPage(const QString& name, int order, std::function<QWidget*()> build) {
    registry().push_back({name, order, std::move(build)});
    return true;
}

std::vector<KitGallery::Page> KitGallery::pages() {
    auto list = registry();
    std::stable_sort(list.begin(), list.end(), [](const Page& a, const Page& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return list;
}

QWidget* KitGallery::section(const QString& caption, const QList<QWidget*>& samples, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 8);
    auto* title = new QLabel(caption, box);
    title->setStyleSheet(QStringLiteral("color:#5C636A;font-size:12px;"));
    col->addWidget(title);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    // Samples may arrive without a parent; adding the row to the box's layout makes them children
    // of the box.
    for (QWidget* s : samples) row->addWidget(s, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch();
    col->addLayout(row);
    return box;
}
